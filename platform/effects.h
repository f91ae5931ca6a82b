// SPDX-License-Identifier: GPL-3.0-or-later
// The model of the effects that answer the player: particle clouds (flames,
// sparkles, dust, sparks, confetti), skid marks laid on the road and the
// speed streaks over the screen. Pure data and simulation; the device layer
// draws them (device/effects_renderer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/class_info.h"

namespace sky {

struct Particle {
  glm::vec3 position;
  glm::vec3 velocity;
  glm::vec4 color0, color1;  // at birth and at death
  float size0, size1;        // metres across
  float age, life;           // seconds
};

// How a particle system's sprites look and move, given by name where a
// system is set up (ParticleSystem::Configure).
struct ParticleSettings {
  enum class Look : uint8_t { Glow, Puff, Flake };
  // Glow: soft round, added to what is behind (flames, sparkles, sparks);
  // Puff: soft round, blended (dust); Flake: a solid square that tumbles (confetti).
  Look look = Look::Glow;
  glm::vec4 colorStart{1.0f};
  glm::vec4 colorEnd{1.0f, 1.0f, 1.0f, 0.0f};
  // When set, each new particle takes one of these (confetti) and fades to its alpha at colorEnd.
  std::vector<glm::vec4> palette = {};
  float sizeStart = 0.3f;
  float sizeEnd = 0.1f;
  float lifetime = 0.5f;
  float lifetimeJitter = 0.3f;  // share of the lifetime taken off at random
  float spread = 1.0f;          // m/s of random velocity added, in a ball
  float gravity = 0.0f;         // m/s² downwards
  float drag = 0.0f;            // share of the velocity lost per second
  int maxParticles = 256;
  bool unscaledTime = false;
};

// Short-lived sprites in world space: bursts on events and a steady stream
// while `emitting`. Moves on scaled time (a paused game holds its sparks)
// unless `unscaledTime`.
class ParticleSystem : public Behaviour, public ParticleSettings {
 public:
  void Configure(const ParticleSettings& settings) {
    static_cast<ParticleSettings&>(*this) = settings;
  }

  // Counts of every burst and stream are multiplied by this (the quality level's share).
  float density = 1.0f;

  // The stream: `rate` particles a second from `source`, starting at `sourceVelocity`.
  bool emitting = false;
  float rate = 60.0f;
  glm::vec3 source{0.0f}, sourceVelocity{0.0f};

  // `count` particles (times the density, at least one when count > 0) at once.
  void Burst(const glm::vec3& at, const glm::vec3& velocity, int count);
  // Exactly `count` (a caller that already counted in the density).
  void Emit(const glm::vec3& at, const glm::vec3& velocity, int count);
  void Clear() { particles_.clear(); }
  const std::vector<Particle>& particles() const { return particles_; }
  size_t count() const { return particles_.size(); }

  void Update() override;
  // Ages and moves the particles, then streams; `dt` in seconds.
  void Step(float dt);

  static void Describe(ClassInfo<ParticleSystem>& c);

 private:
  void Spawn(const glm::vec3& at, const glm::vec3& velocity);
  float Random();  // 0..1
  std::vector<Particle> particles_;
  float carry_ = 0.0f;  // the fraction of a particle the stream owes
  uint32_t seed_ = 0x9E3779B9u;
};

// Dark strips laid behind the tyres that slide. A fixed number of pieces
// kept in a ring: the oldest goes when a new one is laid.
class SkidMarks : public Component {
 public:
  struct Piece {
    glm::vec3 corner[4];  // a quad on the road, a few millimetres above it
    float alpha;
  };
  static constexpr int kTracks = 4;  // one per wheel
  int capacity = 384;
  float width = 0.24f;
  float minStep = 0.35f;  // metres a tyre travels between two pieces

  // The tyre `track` slides at `point` on a road facing `normal`; `strength`
  // 0..1 darkens the mark. A piece is laid once the tyre is `minStep` on.
  void Mark(int track, const glm::vec3& point, const glm::vec3& normal, float strength);
  // The tyre stopped sliding or left the ground: its next mark starts a new strip.
  void Lift(int track);
  void Clear();
  const std::vector<Piece>& pieces() const { return pieces_; }
  uint64_t version() const { return version_; }  // bumped on every change

  static void Describe(ClassInfo<SkidMarks>& c);

 private:
  struct Track {
    bool down = false;
    bool joined = false;  // the next piece starts at the last one's far edge
    glm::vec3 last{0.0f};
    glm::vec3 edge[2]{};
  };
  std::vector<Piece> pieces_;
  size_t next_ = 0;  // where the next piece goes once the ring is full
  Track tracks_[kTracks];
  uint64_t version_ = 0;
};

// Streaks from the edges of the screen toward its centre while the car flies
// on nitro. `target` is what the game asks for (0..1); `strength` eases to it.
class SpeedLines : public Behaviour {
 public:
  static constexpr int kLines = 28;
  float target = 0.0f;
  float strength() const { return strength_; }
  float phase() const { return phase_; }  // seconds the streaks have run (unscaled)
  void Update() override;
  static void Describe(ClassInfo<SpeedLines>& c);

 private:
  float strength_ = 0.0f;
  float phase_ = 0.0f;
};

}  // namespace sky
