// SPDX-License-Identifier: GPL-3.0-or-later
// What answers the driver on the road: nitro flames at the exhausts and speed
// streaks while boosting, a sparkle and a sound on each coin, a chime and a
// sparkle at checkpoints, dust on landings and sparks on hard landings and
// knocks, skid marks on hard turns and stops, a small camera nod on big
// landings, confetti at the finish and wind that rises with speed. One per
// driving scene; it follows the car tagged "Player". The quality level sets
// how much of it is drawn (Low keeps only the flames, sparkles, streaks and
// confetti, fewer of each); the sounds are effects, under the effects volume.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/assets.h"
#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {
class AudioSource;
class ParticleSystem;
class SkidMarks;
class SpeedLines;
class VehicleController;
}  // namespace sky

namespace skyramp {

class CarEffects : public sky::Behaviour {
 public:
  sky::AudioClip* coinSound = nullptr;
  sky::AudioClip* checkpointSound = nullptr;
  sky::AudioClip* landSound = nullptr;
  sky::AudioClip* scrapeSound = nullptr;
  sky::Ref<sky::AudioSource> sounds;  // plays the one-shots; null: the first AudioSource here
  sky::Ref<sky::AudioSource> wind;    // a loop; its volume and pitch follow the speed
  static inline sky::Ref<CarEffects> instance;

  // Landings harder than these (m/s straight down) raise dust, nod the camera, throw sparks.
  static constexpr float kDustImpact = 4.5f;
  static constexpr float kKickImpact = 8.0f;
  static constexpr float kSparkImpact = 14.0f;
  // A change of the car's level speed within one frame this big is a knock.
  static constexpr float kKnock = 5.0f;
  // Sideways speed of a tyre over the road (m/s) from which it marks the road.
  static constexpr float kSkidSlip = 3.5f;
  // ... or from this sideways pull of a hard turn (m/s², speed times turn rate).
  static constexpr float kSkidPull = 10.0f;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The car's events (the car's trigger handling calls these).
  void Coin(const glm::vec3& at);
  void Checkpoint(const glm::vec3& at);
  void Finish(const glm::vec3& at);

  // What is on now, for tests and tools.
  sky::ParticleSystem* flames() const { return flames_; }
  sky::ParticleSystem* sparkles() const { return sparkles_; }
  sky::ParticleSystem* dust() const { return dust_; }
  sky::ParticleSystem* sparks() const { return sparks_; }
  sky::ParticleSystem* confetti() const { return confetti_; }
  sky::SkidMarks* skids() const { return skids_; }
  sky::SpeedLines* speedLines() const { return lines_; }
  bool boosting() const { return boosting_; }
  float cameraKick() const { return kick_; }  // degrees of nod now
  int landings() const { return landings_; }

  static void Describe(sky::ClassInfo<CarEffects>& c);

 private:
  void Build();
  void ApplyQuality();
  void Nitro(const sky::VehicleController& vc, const glm::vec3& pos, const glm::quat& rot,
             const glm::vec3& vel, float dt);
  void Landing(const sky::VehicleController& vc, const glm::vec3& pos, const glm::quat& rot,
               const glm::vec3& vel, float dt);
  void Knocks(const glm::vec3& pos, const glm::quat& rot, const glm::vec3& vel, float dt);
  void Skids(const sky::VehicleController& vc, const glm::quat& rot, const glm::vec3& vel,
             const glm::vec3& spin, const glm::vec3& pos);
  void Wind(float speed);
  void Kick(float dt);
  void PlayOnce(sky::AudioClip* clip, float volume);
  sky::AudioSource* Sounds() const;

  sky::ParticleSystem* flames_ = nullptr;
  sky::ParticleSystem* sparkles_ = nullptr;
  sky::ParticleSystem* dust_ = nullptr;
  sky::ParticleSystem* sparks_ = nullptr;
  sky::ParticleSystem* confetti_ = nullptr;
  sky::SkidMarks* skids_ = nullptr;
  sky::SpeedLines* lines_ = nullptr;
  sky::Ref<sky::GameObject> car_;
  int quality_ = -1;
  bool low_ = false;
  bool boosting_ = false;
  float flameCarry_ = 0.0f;
  // The air: seconds without a wheel down and the fastest fall in it.
  float airTime_ = 0.0f;
  float fall_ = 0.0f;
  int landings_ = 0;
  bool hadFrame_ = false;
  glm::vec3 lastVel_{0.0f}, lastPos_{0.0f};
  float confettiLeft_ = 0.0f;  // seconds the confetti still pours
  // The camera nod: its size now, its phase, and what was applied last frame.
  float kick_ = 0.0f, kickAmp_ = 0.0f, kickTime_ = 0.0f;
  sky::Ref<sky::GameObject> kickedCamera_;
  glm::quat kickedRot_{1, 0, 0, 0}, baseRot_{1, 0, 0, 0};
};

}  // namespace skyramp
