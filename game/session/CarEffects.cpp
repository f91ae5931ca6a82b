/*
 * Shows and sounds what happens to the player's car: nitro flames, landings, knocks, skid marks,
 * wind and a nod of the camera, plus bursts for coins, checkpoints and the finish. Awake builds
 * the emitters, which the other methods use without null checks. LateUpdate then finds the car
 * each frame, takes its drawn pose and its velocity, and passes them to one method per effect.
 * Several of these compare with earlier frames, so air time, last velocity and the running nod are
 * kept between calls. Coin, Checkpoint and Finish are separate entry points that fire at a given
 * place.
 */
#include "game/session/CarEffects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/physics.h"
#include "platform/render_settings.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

namespace {

constexpr float kFlameRate = 110.0f;  // per exhaust per second at full density
constexpr float kKickDegrees = 2.6f;  // the nod of the hardest landing
constexpr float kKickSeconds = 0.45f;
// How long new flakes keep coming after the finish; those already out live on for their own
// lifetime.
constexpr float kConfettiSeconds = 1.4f;

glm::vec4 Rgba(float r, float g, float b, float a) {
  return {r, g, b, a};
}

using Look = sky::ParticleSettings::Look;

// Added to the image, so a few overlapping make the white-hot core; the tips go blue.
sky::ParticleSettings Flames() {
  // At full density two exhausts give 220 particles a second, each living 0.16 s, so about 35 are
  // alive at once, well below the cap of 96.
  return {.look = Look::Glow,
          .colorStart = Rgba(1.0f, 0.5f, 0.15f, 0.42f),
          .colorEnd = Rgba(0.2f, 0.35f, 1.0f, 0.0f),
          .sizeStart = 0.85f,
          .sizeEnd = 0.3f,
          .lifetime = 0.16f,
          .spread = 1.2f,
          .maxParticles = 96};
}

sky::ParticleSettings Sparkles() {
  return {.look = Look::Glow,
          .colorStart = Rgba(1.0f, 0.82f, 0.3f, 0.7f),
          .colorEnd = Rgba(1.0f, 0.6f, 0.1f, 0.0f),
          .sizeStart = 1.1f,
          .sizeEnd = 0.1f,
          .lifetime = 0.6f,
          .spread = 4.5f,
          .gravity = 3.0f,
          .drag = 1.5f,
          .maxParticles = 160};
}

sky::ParticleSettings Dust() {
  return {.look = Look::Puff,
          .colorStart = Rgba(0.78f, 0.74f, 0.66f, 0.7f),
          .colorEnd = Rgba(0.85f, 0.82f, 0.76f, 0.0f),
          .sizeStart = 0.9f,
          .sizeEnd = 2.6f,
          .lifetime = 0.9f,
          .spread = 2.8f,
          .gravity = -0.4f,  // warm dust rises a little
          .drag = 2.0f,
          .maxParticles = 96};
}

sky::ParticleSettings Sparks() {
  return {.look = Look::Glow,
          .colorStart = Rgba(1.0f, 0.85f, 0.4f, 1.0f),
          .colorEnd = Rgba(1.0f, 0.3f, 0.05f, 0.0f),
          .sizeStart = 0.3f,
          .sizeEnd = 0.06f,
          .lifetime = 0.45f,
          .spread = 7.0f,
          .gravity = 9.8f,
          .maxParticles = 96};
}

// The cap has to hold a whole finish: 90 in the burst plus 140 a second for 1.4 s makes about 286,
// and the first flakes are still falling when the last appear.
sky::ParticleSettings Confetti() {
  return {.look = Look::Flake,
          .colorEnd = Rgba(1.0f, 1.0f, 1.0f, 0.0f),
          .palette = {Rgba(1.0f, 0.25f, 0.3f, 1.0f), Rgba(1.0f, 0.78f, 0.24f, 1.0f),
                      Rgba(0.25f, 0.8f, 0.4f, 1.0f), Rgba(0.25f, 0.6f, 1.0f, 1.0f),
                      Rgba(0.8f, 0.4f, 1.0f, 1.0f), Rgba(1.0f, 1.0f, 1.0f, 1.0f)},
          .sizeStart = 0.6f,
          .sizeEnd = 0.5f,
          .lifetime = 3.5f,
          .lifetimeJitter = 0.4f,
          .spread = 9.0f,
          .gravity = 3.5f,
          .drag = 0.9f,
          .maxParticles = 320,
          // The finish often stops game time; the confetti falls on regardless.
          .unscaledTime = true};
}

}  // namespace

void CarEffects::Awake() {
  instance = this;
  Build();
}

// Cleared only if it still points here, as another CarEffects may have taken the slot in its own
// Awake.
void CarEffects::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void CarEffects::Build() {
  // All on this object: the renderer draws every particle system it finds.
  auto make = [&](const sky::ParticleSettings& settings) {
    sky::ParticleSystem* p = gameObject().AddComponent<sky::ParticleSystem>();
    p->Configure(settings);
    return p;
  };
  flames_ = make(Flames());
  sparkles_ = make(Sparkles());
  dust_ = make(Dust());
  sparks_ = make(Sparks());
  confetti_ = make(Confetti());
  skids_ = gameObject().AddComponent<sky::SkidMarks>();
  lines_ = gameObject().AddComponent<sky::SpeedLines>();
}

void CarEffects::ApplyQuality() {
  const int q = world().render().qualityLevel();
  // Called every frame, so the work below is done only when the level has changed.
  if (q == quality_) return;
  quality_ = q;
  // The lowest level keeps the cheap effects, thinned; the higher ones get all of them.
  low_ = q <= 1;
  // Levels 0 and 1 give 0.35, levels 2 and 3 give 0.75, and 4 upward gives 1.
  const float density = low_ ? 0.35f : (q >= 4 ? 1.0f : 0.75f);
  for (sky::ParticleSystem* p : {flames_, sparkles_, dust_, sparks_, confetti_})
    p->density = density;
  // Dust, sparks and skid marks are no longer fed on the low level, so what is left of them is
  // removed at the switch.
  if (low_) {
    dust_->Clear();
    sparks_->Clear();
    skids_->Clear();
  }
}

sky::AudioSource* CarEffects::Sounds() const {
  if (sky::AudioSource* s = sounds.get()) return s;
  return GetComponent<sky::AudioSource>();
}

void CarEffects::PlayOnce(sky::AudioClip* clip, float volume) {
  if (!clip) return;
  if (sky::AudioSource* s = Sounds()) s->PlayOneShot(clip, volume);
}

void CarEffects::Coin(const glm::vec3& at) {
  // Carried along a little with the car, so the burst is seen over its roof.
  glm::vec3 carry(0.0f);
  // car_ is the car LateUpdate last found; without one the burst simply rises in place.
  if (const sky::GameObject* car = car_.get())
    if (const auto* rb = car->GetComponent<sky::Rigidbody>()) carry = rb->velocity() * 0.6f;
  sparkles_->Burst(at + glm::vec3(0, 1.2f, 0), carry + glm::vec3(0, 4.5f, 0), 30);
  PlayOnce(coinSound, 1.0f);
}

void CarEffects::Checkpoint(const glm::vec3& at) {
  sparkles_->Burst(at + glm::vec3(0, 2.0f, 0), glm::vec3(0, 3.0f, 0), 40);
  PlayOnce(checkpointSound, 1.0f);
}

// A burst of 90 opens the show, then a steady stream runs from the same point until LateUpdate has
// counted confettiLeft_ down. A second call restarts the countdown.
void CarEffects::Finish(const glm::vec3& at) {
  confetti_->source = at + glm::vec3(0, 7.0f, 0);
  confetti_->sourceVelocity = glm::vec3(0, 5.0f, 0);
  confetti_->Burst(confetti_->source, confetti_->sourceVelocity, 90);
  confetti_->rate = 140.0f;
  confetti_->emitting = true;
  confettiLeft_ = kConfettiSeconds;
}

void CarEffects::LateUpdate() {
  sky::World& w = world();
  // Comes first so that density and low_ are up to date for every effect below.
  ApplyQuality();
  const float dt = w.time().deltaTime;
  if (confettiLeft_ > 0.0f) {
    // Counted in unscaled time, or the stream would never end once the finish has stopped game
    // time.
    confettiLeft_ -= w.time().unscaledDeltaTime;
    if (confettiLeft_ <= 0.0f) confetti_->emitting = false;
  }
  sky::GameObject* car = car_.get();
  // Search again when the car is gone or switched off. Clearing hadFrame_ keeps Knocks from
  // comparing the new car's velocity with the old one's, which would look like a crash.
  if (!car || car->destroyed() || !car->activeInHierarchy()) {
    car = w.FindWithTag("Player");
    car_ = car;
    hadFrame_ = false;
  }
  const sky::VehicleController* vc = car ? car->GetComponent<sky::VehicleController>() : nullptr;
  // Without a vehicle the lasting effects are turned off, yet Kick still runs so that a nod
  // already applied is taken off the camera.
  if (!vc) {
    boosting_ = false;
    flames_->emitting = false;
    lines_->target = 0.0f;
    Wind(0.0f);
    Kick(dt);
    return;
  }
  // Where the car is drawn this frame, so the flames sit on its exhausts.
  glm::vec3 pos;
  glm::quat rot;
  if (!w.physics().InterpolatedPose(*car, w.time().fixedAlpha, pos, rot)) {
    pos = car->transform().position();
    rot = car->transform().rotation();
  }
  const sky::Rigidbody* rb = car->GetComponent<sky::Rigidbody>();
  const glm::vec3 vel = rb ? rb->velocity() : glm::vec3(0.0f);
  const glm::vec3 spin = rb ? rb->angularVelocity() : glm::vec3(0.0f);

  Nitro(*vc, pos, rot, vel, dt);
  // These compare or add up frames, so they are skipped while game time stands still. Nitro may
  // run, since a dt of 0 adds no flames.
  if (dt > 0.0f) {
    Landing(*vc, pos, rot, vel, dt);
    Knocks(pos, rot, vel, dt);
    if (!low_) Skids(*vc, rot, vel, spin, pos);
  }
  Wind(glm::length(vel));
  Kick(dt);
}

void CarEffects::Nitro(const sky::VehicleController& vc, const glm::vec3& pos, const glm::quat& rot,
                       const glm::vec3& vel, float dt) {
  boosting_ = vc.boosting() && vc.isActiveAndEnabled() && vc.engineRunning();
  // Speed lines grow with speed: 90 km/h gives 0.75, 120 and above gives 1, and anything under 54
  // is held at 0.45 so a boost from standstill still shows.
  lines_->target = boosting_ ? std::clamp(std::fabs(vc.speedKmh()) / 120.0f, 0.45f, 1.0f) : 0.0f;
  if (!boosting_) {
    flameCarry_ = 0.0f;
    return;
  }
  // The exhausts: low on the tail of the car's box, either side of the middle.
  glm::vec3 size(1.8f, 0.6f, 3.9f), center(0.0f, 0.7f, 0.0f);
  if (const auto* box = car_->GetComponent<sky::BoxCollider>()) {
    size = box->size;
    center = box->center;
  }
  const glm::vec3 back = rot * glm::vec3(0, 0, -1);
  const glm::vec3 blast = vel + back * 10.0f;
  // The fraction left over is carried to the next frame, so the rate holds at any frame rate. At
  // 60 frames a second 1.83 are due: one is emitted and 0.83 kept, then 2.67 gives two.
  flameCarry_ += kFlameRate * flames_->density * dt;
  const int n = static_cast<int>(flameCarry_);
  flameCarry_ -= static_cast<float>(n);
  for (int side = 0; side < 2; ++side) {
    // With the default box this comes to 0.49 either side, 0.55 up and 2.05 behind the car's
    // origin.
    const glm::vec3 local(center.x + (side ? 0.27f : -0.27f) * size.x, center.y - 0.25f * size.y,
                          center.z - 0.5f * size.z - 0.1f);
    const glm::vec3 at = pos + rot * local;
    for (int i = 0; i < n; ++i)
      flames_->Emit(at + back * (0.12f * static_cast<float>(i)), blast, 1);
  }
}

void CarEffects::Landing(const sky::VehicleController& vc, const glm::vec3& pos,
                         const glm::quat& rot, const glm::vec3& vel, float dt) {
  const int down = vc.wheelsOnGround();
  // In the air the fastest fall so far is remembered, because contact may already have slowed the
  // car by the first frame with a wheel down.
  if (down == 0) {
    airTime_ += dt;
    fall_ = std::max(fall_, -vel.y);
    return;
  }
  const float impact = fall_;
  const bool landed = airTime_ > 0.25f && impact > kDustImpact;
  // Reset on every grounded frame, before the test returns, so that small hops never add up to a
  // landing.
  airTime_ = 0.0f;
  fall_ = 0.0f;
  if (!landed) return;
  ++landings_;
  const glm::vec3 up = rot * glm::vec3(0, 1, 0);
  const glm::vec3 flat(vel.x, 0.0f, vel.z);
  if (!low_) {
    // An impact of 10 gives 16, which the integer division below turns into 5 puffs per corner;
    // the limits allow 2 to 8.
    const int puffs = std::clamp(static_cast<int>(impact * 1.6f), 6, 28);
    const glm::vec3 right = rot * glm::vec3(1, 0, 0), fwd = rot * glm::vec3(0, 0, 1);
    for (int k = 0; k < 4; ++k) {
      // Bit 0 of k picks left or right and bit 1 front or rear, covering the four corners.
      const glm::vec3 at =
          pos + right * (k & 1 ? 0.9f : -0.9f) + fwd * (k & 2 ? -1.3f : 1.3f) - up * 0.1f;
      dust_->Burst(at, flat * 0.45f + glm::vec3(0, 0.8f, 0), puffs / 4 + 1);
    }
    if (impact > kSparkImpact) sparks_->Burst(pos, flat * 0.5f + glm::vec3(0, 2.0f, 0), 30);
  }
  PlayOnce(landSound, std::clamp(impact / 16.0f, 0.3f, 1.0f));
  if (impact > kKickImpact) {
    // The nod starts at 35 percent, 0.91 degrees, just above the threshold and reaches the full
    // 2.6 once the impact is 7.8 beyond it. A new landing restarts the swing.
    kickAmp_ = kKickDegrees * std::clamp((impact - kKickImpact) / 12.0f + 0.35f, 0.0f, 1.0f);
    kickTime_ = 0.0f;
  }
}

void CarEffects::Knocks(const glm::vec3& pos, const glm::quat& rot, const glm::vec3& vel,
                        float dt) {
  const bool had = hadFrame_;
  const glm::vec3 lastVel = lastVel_, lastPos = lastPos_;
  // Stored before any return, so the next frame always compares with this one; the first frame
  // with a car only records.
  hadFrame_ = true;
  lastVel_ = vel;
  lastPos_ = pos;
  if (!had) return;
  // A respawn moves the car further than its speed could: no knock there.
  const float moved = glm::length(pos - lastPos);
  // At a steady 30 m/s and a dt of 0.02 the limit is 2.2 metres, while the car really moves 0.6.
  if (moved > (glm::length(lastVel) + glm::length(vel)) * dt + 1.0f) return;
  glm::vec3 change = vel - lastVel;
  // Height is left out so that a landing does not count as a knock.
  change.y = 0.0f;
  if (glm::length(change) < kKnock) return;
  // Sparks where the car struck: on the side its level speed was lost toward.
  const glm::vec3 toward = -glm::normalize(change);
  const glm::vec3 at = pos + toward * 1.6f + rot * glm::vec3(0, 0.5f, 0);
  // A car slowed from 20 to 5 along x has a change of -15, so the sparks sit on its +x side and
  // fly back from there, and the scrape plays at full volume.
  if (!low_) sparks_->Burst(at, vel * 0.4f - toward * 2.0f, 24);
  PlayOnce(scrapeSound, std::clamp(glm::length(change) / 15.0f, 0.35f, 1.0f));
}

void CarEffects::Skids(const sky::VehicleController& vc, const glm::quat& rot, const glm::vec3& vel,
                       const glm::vec3& spin, const glm::vec3& pos) {
  const sky::Ref<sky::GameObject>* wheels[4] = {&vc.wheelFrontLeft, &vc.wheelFrontRight,
                                                &vc.wheelRearLeft, &vc.wheelRearRight};
  const glm::vec3 up = rot * glm::vec3(0, 1, 0), right = rot * glm::vec3(1, 0, 0);
  const bool braking = vc.brakeInput() > 0.7f && vc.speedKmh() > 30.0f;
  // A hard turn: the grip holds the slide small, but the sideways pull shows on the road.
  const float pull = std::fabs(glm::dot(vel, rot * glm::vec3(0, 0, 1)) * glm::dot(spin, up));
  // Forward speed times yaw rate is the sideways acceleration: 20 m/s at 0.5 rad/s gives 10. A
  // negative result has no effect, as it is only used as a lower bound below.
  const float turn = (pull - kSkidPull) / 6.0f;
  for (int i = 0; i < 4; ++i) {
    const sky::GameObject* wheel = wheels[i]->get();
    if (!wheel || !vc.wheelOnGround(i)) {
      skids_->Lift(i);
      continue;
    }
    const glm::vec3 at = wheel->transform().position();
    // The spin adds to the car's velocity at each wheel, so the tail of a turning car can slide
    // while its middle runs straight.
    const glm::vec3 rim = vel + glm::cross(spin, at - pos);
    const float slip = std::fabs(glm::dot(rim, right));
    float strength = (slip - kSkidSlip) / 6.0f;
    // Indices 2 and 3 are the rear wheels in the array above; hard braking marks the road there
    // even without side slip.
    if (braking && i >= 2) strength = std::max(strength, 0.6f);
    strength = std::max(strength, turn);
    if (strength <= 0.0f) {
      skids_->Lift(i);
      continue;
    }
    // Placed one wheel radius below the hub, on the road. The added 0.35 keeps the weakest slide
    // visible, and 0.65 or more already gives a full mark.
    skids_->Mark(i, at - up * vc.wheelRadius, up, std::min(strength + 0.35f, 1.0f));
  }
}

void CarEffects::Wind(float speed) {
  sky::AudioSource* s = wind.get();
  if (!s || !s->clip) return;
  // Silent at a crawl, a rush at full nitro.
  const float k = std::clamp((speed - 8.0f) / 50.0f, 0.0f, 1.0f);
  // Volume rises slowly at first: at 33 m/s k is 0.5, giving a volume of 0.21 and a pitch of 1.05.
  // Below 8 m/s it is zero, though the source keeps playing.
  s->volume = 0.6f * k * std::sqrt(k);
  s->pitch = 0.75f + 0.6f * k;
  if (!s->isPlaying() && s->volume > 0.0f) s->Play();
}

void CarEffects::Kick(float dt) {
  sky::World& w = world();
  sky::FollowCamera* cam = w.physics().followCamera();
  sky::GameObject* camObj = cam && cam->isActiveAndEnabled() ? &cam->gameObject() : nullptr;
  // Take off last frame's nod where the follow camera did not place the camera anew.
  if (sky::GameObject* last = kickedCamera_.get()) {
    sky::Transform& t = last->transform();
    const glm::quat now = t.rotation();
    // The absolute value is needed because a quaternion and its negative are the same rotation. If
    // the camera has been turned since, putting the old rotation back would undo that move.
    if (std::fabs(glm::dot(now, kickedRot_)) > 0.999999f) t.SetRotation(baseRot_);
    kickedCamera_ = nullptr;
  }
  if (kickAmp_ <= 0.0f || !camObj) {
    kick_ = 0.0f;
    return;
  }
  kickTime_ += dt;
  if (kickTime_ >= kKickSeconds) {
    kickAmp_ = 0.0f;
    kick_ = 0.0f;
    return;
  }
  // A quick dip that settles: one damped swing.
  const float u = kickTime_ / kKickSeconds;
  // The swing peaks early and fades: a quarter of the way in, a 2.6 degree kick shows 1.46, at
  // three quarters -0.16, and it ends at zero without a jump.
  kick_ = kickAmp_ * std::sin(u * 6.2831853f) * (1.0f - u) * (1.0f - u);
  sky::Transform& t = camObj->transform();
  baseRot_ = t.rotation();
  // Multiplied on the right, so the camera tips about its own sideways axis whichever way it
  // faces. Both rotations are kept for the next frame's undo.
  kickedRot_ = baseRot_ * glm::angleAxis(glm::radians(kick_), glm::vec3(1, 0, 0));
  t.SetRotation(kickedRot_);
  kickedCamera_ = camObj;
}

// Only the sounds and their sources are registered; the emitters are left out because Build
// creates them.
void CarEffects::Describe(sky::ClassInfo<CarEffects>& c) {
  c.field("coinSound", &CarEffects::coinSound)
      .field("checkpointSound", &CarEffects::checkpointSound)
      .field("landSound", &CarEffects::landSound)
      .field("scrapeSound", &CarEffects::scrapeSound)
      .field("sounds", &CarEffects::sounds)
      .field("wind", &CarEffects::wind);
}

}  // namespace skyramp
