/*
 * Keeps the changing state behind three effects: a pool of short-lived particles, strips of skid
 * marks and the strength of speed lines. Particles and speed lines advance in Update from the
 * world's time, while skid marks grow only through Mark calls, where each track continues from its
 * last point until Lift ends it. The particle pool and the mark list are limited in size and, once
 * full, overwrite old entries.
 */
#include "platform/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace sky {

// --- particles -----------------------------------------------------------------

float ParticleSystem::Random() {
  // xorshift: cheap, and the same sparks come out of the same run.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // With a 32-bit seed_, the shift leaves 24 bits, which a float holds exactly; divided by 2^24,
  // the result runs from 0 to just below 1.
  return static_cast<float>(seed_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Spawn(const glm::vec3& at, const glm::vec3& velocity) {
  // Also ensures that a full pool has at least one particle for max_element to find below.
  if (maxParticles <= 0) return;
  Particle p;
  p.position = at;
  // A point in the unit ball, by rejection (a few tries at most on average).
  glm::vec3 r(0.0f);
  // After eight misses the last point is used even though it lies outside the ball.
  for (int i = 0; i < 8; ++i) {
    r = glm::vec3(Random(), Random(), Random()) * 2.0f - 1.0f;
    if (glm::dot(r, r) <= 1.0f) break;
  }
  p.velocity = velocity + r * spread;
  p.color0 = colorStart;
  p.color1 = colorEnd;
  if (!palette.empty()) {
    const size_t k = std::min(palette.size() - 1,
                              static_cast<size_t>(Random() * static_cast<float>(palette.size())));
    p.color0 = palette[k];
    p.color1 = glm::vec4(glm::vec3(palette[k]), colorEnd.a);
  }
  p.size0 = sizeStart;
  p.size1 = sizeEnd;
  p.age = 0.0f;
  // A lifetime of 1 with jitter 0.4 and a draw of 0.5 gives 0.8. The floor keeps age / life from
  // dividing by zero.
  p.life = std::max(0.01f, lifetime * (1.0f - std::clamp(lifetimeJitter, 0.0f, 1.0f) * Random()));
  // Age is judged by the share of life used: 0.4 of 0.5 s (80%) gives way before 0.6 of 1 s (60%).
  if (particles_.size() < static_cast<size_t>(maxParticles)) {
    particles_.push_back(p);
  } else {
    // Full: the oldest gives way, so a new burst always shows.
    auto oldest = std::max_element(
        particles_.begin(), particles_.end(),
        [](const Particle& a, const Particle& b) { return a.age / a.life < b.age / b.life; });
    *oldest = p;
  }
}

void ParticleSystem::Burst(const glm::vec3& at, const glm::vec3& velocity, int count) {
  if (count <= 0) return;
  // Density thins a burst but never removes it: 10 at density 0.25 is 2.5, rounded to 3, and
  // density 0 still gives 1. Emit ignores density.
  const int n = std::max(
      1, static_cast<int>(std::lround(static_cast<float>(count) * std::max(density, 0.0f))));
  for (int i = 0; i < n; ++i) Spawn(at, velocity);
}

void ParticleSystem::Emit(const glm::vec3& at, const glm::vec3& velocity, int count) {
  for (int i = 0; i < count; ++i) Spawn(at, velocity);
}

void ParticleSystem::Step(float dt) {
  if (dt > 0.0f && !particles_.empty()) {
    // Clamped so strong drag in a long frame stops a particle instead of reversing it.
    const float keep = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
    size_t out = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
      Particle p = particles_[i];
      p.age += dt;
      if (p.age >= p.life) continue;
      p.velocity.y -= gravity * dt;
      p.velocity *= keep;
      p.position += p.velocity * dt;
      particles_[out++] = p;
    }
    particles_.resize(out);
  }
  if (!emitting) {
    carry_ = 0.0f;
    return;
  }
  // Fractions carry over between steps: rate 30 at density 1 and 1/60 s adds 0.5, so one particle
  // comes every second step.
  carry_ += std::max(rate * std::max(density, 0.0f), 0.0f) * std::max(dt, 0.0f);
  while (carry_ >= 1.0f) {
    carry_ -= 1.0f;
    Spawn(source, sourceVelocity);
  }
}

void ParticleSystem::Update() {
  const Time& t = world().time();
  Step(unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void ParticleSystem::Describe(ClassInfo<ParticleSystem>& c) {
  c.field("colorStart", &ParticleSystem::colorStart)
      .field("colorEnd", &ParticleSystem::colorEnd)
      .field("sizeStart", &ParticleSystem::sizeStart)
      .field("sizeEnd", &ParticleSystem::sizeEnd)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("spread", &ParticleSystem::spread)
      .field("gravity", &ParticleSystem::gravity)
      .field("drag", &ParticleSystem::drag)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("unscaledTime", &ParticleSystem::unscaledTime)
      .field("emitting", &ParticleSystem::emitting)
      .field("rate", &ParticleSystem::rate);
}

// --- skid marks ----------------------------------------------------------------

void SkidMarks::Mark(int track, const glm::vec3& point, const glm::vec3& normal, float strength) {
  if (track < 0 || track >= kTracks || capacity <= 0) return;
  Track& t = tracks_[track];
  const glm::vec3 n = glm::length(normal) > 1e-4f ? glm::normalize(normal) : glm::vec3(0, 1, 0);
  const glm::vec3 lifted = point + n * 0.02f;
  if (!t.down) {
    t.down = true;
    t.last = lifted;
    return;
  }
  const glm::vec3 run = lifted - t.last;
  const float len = glm::length(run);
  // t.last stays put, so short moves add up until they reach minStep.
  if (len < minStep) return;
  if (len > minStep * 12.0f) {  // a jump (a respawn, a teleport): start again here
    t.last = lifted;
    t.joined = false;
    return;
  }
  glm::vec3 side = glm::cross(n, run / len);
  if (glm::length(side) < 1e-4f) return;
  side = glm::normalize(side) * (width * 0.5f);
  Piece piece;
  // Starting from the previous piece's end edge leaves no gap at bends. Corners 0 and 3 lie on one
  // side, 1 and 2 on the other, so the edge is saved as 3, then 2.
  piece.corner[0] = t.joined ? t.edge[0] : t.last - side;
  piece.corner[1] = t.joined ? t.edge[1] : t.last + side;
  piece.corner[2] = lifted + side;
  piece.corner[3] = lifted - side;
  piece.alpha = std::clamp(strength, 0.0f, 1.0f);
  t.edge[0] = piece.corner[3];
  t.edge[1] = piece.corner[2];
  t.joined = true;
  t.last = lifted;
  if (pieces_.size() < static_cast<size_t>(capacity)) {
    pieces_.push_back(piece);
  } else {
    // Overwrites in turn: with 3 pieces the slots go 0, 1, 2, 0.
    next_ %= pieces_.size();
    pieces_[next_++] = piece;
  }
  ++version_;
}

void SkidMarks::Lift(int track) {
  if (track < 0 || track >= kTracks) return;
  tracks_[track] = Track{};
}

void SkidMarks::Clear() {
  pieces_.clear();
  next_ = 0;
  for (Track& t : tracks_) t = Track{};
  ++version_;
}

void SkidMarks::Describe(ClassInfo<SkidMarks>& c) {
  c.field("capacity", &SkidMarks::capacity)
      .field("width", &SkidMarks::width)
      .field("minStep", &SkidMarks::minStep);
}

// --- speed lines -----------------------------------------------------------------

void SpeedLines::Update() {
  const float dt = world().time().unscaledDeltaTime;
  // Quick to come, slower to go: the rush outlasts the button a little.
  const float rate = target > strength_ ? 6.0f : 2.5f;
  // The cap at 1 keeps a long frame from overshooting. From 0 towards 1 with dt 0.1, strength_
  // goes to 0.6, then 0.84.
  strength_ += (target - strength_) * std::min(1.0f, rate * dt);
  // Easing alone only approaches the target; the snap lets strength_ reach 0, so the phase resets.
  if (std::fabs(target - strength_) < 1e-3f) strength_ = target;
  phase_ = strength_ > 0.0f ? phase_ + dt : 0.0f;
}

void SpeedLines::Describe(ClassInfo<SpeedLines>& c) {
  c.field("target", &SpeedLines::target);
}

}  // namespace sky
