// SPDX-License-Identifier: GPL-3.0-or-later
// The vehicle controller on Bullet's raycast vehicle, the driver input, the
// camera configuration and the follow camera.
#include "platform/vehicle.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/input.h"
#include "platform/log.h"

namespace sky {

namespace {

// Drives a car on Bullet's raycast vehicle, turns raw controls into a driver command, and keeps a
// camera behind the car. Each tick PreStep builds the vehicle if needed, reads a DriverCommand
// from VehicleInput, sets steering, engine and brake values, advances the vehicle and lets
// ApplyAids add forces from the fresh wheel contacts. PostStep then copies the result to the wheel
// objects and the engine sound. Bullet's rigid body is the shared state, so the vehicle is dropped
// and rebuilt whenever that body changes. FollowCamera works apart from this, once per frame, from
// the target's interpolated pose and velocity.
btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

constexpr float kReverseTopSpeed = 20.0f / 3.6f;  // m/s
constexpr float kMaxSuspensionForce = 50000.0f;   // per wheel; Bullet's 6000 bottoms out on landings
constexpr float kAirDrag = 0.42f;                 // newtons per (m/s)^2
constexpr float kCoastDecel = 0.5f;               // m/s^2 of rolling resistance with no drive
constexpr float kStopDecel = 2.5f;                // m/s^2 while the controller is disabled
constexpr float kTaper = 0.08f;                   // drive fades over the last 8 % below top speed

// Less steering lock as speed builds, so a full turn of the wheel stays drivable.
float SteerSpeedFactor(float v) {
  // At 18 m/s k is 1 and half the lock is left; from 36 m/s, where k is 2, the floor of 0.2 holds.
  const float k = v / 18.0f;
  return std::max(0.2f, 1.0f / (1.0f + k * k));
}

// Rotation whose +Z looks along `forward`.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  // `forward` must not be zero, or the normalize gives NaN; Place returns early on a look vector
  // that short.
  const glm::vec3 f = glm::normalize(forward);
  glm::vec3 r = glm::cross(up, f);
  // Looking straight up or down makes the cross product with `up` vanish, so the X axis stands in
  // to give a usable right vector.
  if (glm::dot(r, r) < 1e-8f) r = glm::cross(glm::vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u, f));
}

}  // namespace

// ---------------------------------------------------------------------------
// Driver input

void VehicleInput::SetSteeringWheel(float v) {
  // NaN would pass through std::clamp unchanged, so a non-finite value centres the wheel instead.
  steeringWheel = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// Merges all control sources into one command with throttle and brake in 0..1 and steer in -1..1.
// Pedals take the larger of the on-screen value and the key, while steering sources add up and are
// clamped at the end.
DriverCommand VehicleInput::Read(const Input& in, const SteeringSettings& settings) {
  auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  DriverCommand c;
  const bool keys = readKeys;
  c.throttle = std::max(unit(gas), keys && in.GetKey(Key::Up) ? 1.0f : 0.0f);
  c.brake = std::max(unit(brake), keys && in.GetKey(Key::Down) ? 1.0f : 0.0f);
  tilt = std::clamp(in.acceleration.x * tiltSensitivity, -1.0f, 1.0f);
  // The test comes after the clamp: infinity has already become 1 or -1 by then, but NaN passes
  // through the clamp and is caught here.
  if (!std::isfinite(tilt)) tilt = 0.0f;
  // The keys and the stick steer in every mode, on top of the on-screen control.
  const float keySteer = keys ? (in.GetKey(Key::Right) ? 1.0f : 0.0f) -
                                    (in.GetKey(Key::Left) ? 1.0f : 0.0f)
                              : 0.0f;
  float s = keySteer;
  // The settings pick a single on-screen steering source, with the accelerometer ahead of the
  // wheel and the left and right buttons as the fallback.
  if (settings.useAccelerometer) {
    s += tilt;
  } else if (settings.useSteeringWheel) {
    s += steeringWheel;
  } else {
    s += (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  }
  // A non-finite stick value is skipped rather than added, since NaN would spoil the whole sum.
  if (std::isfinite(steer)) s += steer;
  // Sources may overshoot or cancel: the right key plus a tilt of 0.5 sums to 1.5 and is cut to 1,
  // while the right key plus a tilt of -0.4 gives 0.6.
  c.steer = std::clamp(s, -1.0f, 1.0f);
  // `pressed` boosts whatever the key settings are; the boost key counts only when both `readKeys`
  // and `boostKey` are on.
  c.boost = pressed || (keys && boostKey && in.GetKey(Key::Boost));
  return c;
}

void VehicleInput::OnEnable() { world().physics().AddInput(this); }
void VehicleInput::OnDisable() { world().physics().RemoveInput(this); }

// `tilt` has no entry here because Read overwrites it on each call.
void VehicleInput::Describe(ClassInfo<VehicleInput>& c) {
  c.field("gas", &VehicleInput::gas)
      .field("brake", &VehicleInput::brake)
      .field("left", &VehicleInput::left)
      .field("right", &VehicleInput::right)
      .field("steer", &VehicleInput::steer)
      .field("steeringWheel", &VehicleInput::steeringWheel)
      .field("tiltSensitivity", &VehicleInput::tiltSensitivity)
      .field("pressed", &VehicleInput::pressed)
      .field("readKeys", &VehicleInput::readKeys)
      .field("boostKey", &VehicleInput::boostKey)
      .method("GasDown", &VehicleInput::GasDown)
      .method("GasUp", &VehicleInput::GasUp)
      .method("BrakeDown", &VehicleInput::BrakeDown)
      .method("BrakeUp", &VehicleInput::BrakeUp)
      .method("LeftDown", &VehicleInput::LeftDown)
      .method("LeftUp", &VehicleInput::LeftUp)
      .method("RightDown", &VehicleInput::RightDown)
      .method("RightUp", &VehicleInput::RightUp)
      .method("BoostDown", &VehicleInput::BoostDown)
      .method("BoostUp", &VehicleInput::BoostUp)
      .method("SetSteeringWheel", &VehicleInput::SetSteeringWheel);
}

// ---------------------------------------------------------------------------
// Cameras

void CameraConfig::Describe(ClassInfo<CameraConfig>& c) {
  c.field("followDistance", &CameraConfig::followDistance).field("height", &CameraConfig::height);
}

void FollowCamera::Describe(ClassInfo<FollowCamera>& c) {
  c.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("smoothing", &FollowCamera::smoothing)
      .field("turnSmoothing", &FollowCamera::turnSmoothing)
      .field("lookAhead", &FollowCamera::lookAhead)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("pitchFollow", &FollowCamera::pitchFollow)
      .field("pitchFollowDown", &FollowCamera::pitchFollowDown)
      .method("Snap", &FollowCamera::Snap);
}

void FollowCamera::OnEnable() {
  world().physics().AddFollowCamera(this);
  // Switched on (the level intro hands over): in place from the first frame it shows.
  Place(0.0f, true);
}
void FollowCamera::OnDisable() { world().physics().RemoveFollowCamera(this); }

void FollowCamera::Snap() { Place(0.0f, true); }

// Eases from frame to frame, but keeps snapping until Place has succeeded once, so the camera
// never glides in from wherever it stood before.
void FollowCamera::LateUpdate() { Place(world().time().deltaTime, !placed_); }

// Computes the whole camera pose for one frame. With `snap` the smoothed heading, pitch and height
// jump to their goals; otherwise each closes a share 1 - exp(-rate * dt) of its gap, which gives
// the same motion at any frame rate. With a rate of 5 and a dt of 0.1 that share is about 0.39.
void FollowCamera::Place(float dt, bool snap) {
  GameObject* t = target.get();
  // An explicit target wins. Without one the last followed object is kept while it is alive and
  // active, and the tag lookup runs only when it is not.
  if (!t) {
    t = followed_.get();
    if (!t || t->destroyed() || !t->activeInHierarchy()) t = world().FindWithTag("Player");
  }
  if (!t) return;
  if (t != followed_.get()) {
    // A new car: sit where its camera configuration says.
    followed_ = t;
    if (const CameraConfig* cfg = t->GetComponent<CameraConfig>()) {
      distance = cfg->followDistance;
      height = cfg->height;
    }
    // Easing across from the old car would sweep the camera through the level, so a change of
    // target always snaps.
    snap = true;
  }
  glm::vec3 p;
  glm::quat r;
  // The physics pose is blended between fixed ticks, so the camera doesn't judder when frames and
  // ticks fall out of step; the plain transform serves when there is no such pose.
  if (!world().physics().InterpolatedPose(*t, world().time().fixedAlpha, p, r)) {
    p = t->transform().position();
    r = t->transform().rotation();
  }
  const Rigidbody* rb = t->GetComponent<Rigidbody>();
  const glm::vec3 v = rb ? rb->velocity() : glm::vec3(0.0f);

  // Behind the car's heading, swinging toward the direction of travel when it moves.
  glm::vec3 dir = r * glm::vec3(0, 0, 1);
  // Only the compass direction matters here; slope is handled separately through `pitch_`.
  dir.y = 0.0f;
  glm::vec3 flatV(v.x, 0.0f, v.z);
  // Below 3 m/s the direction of travel is too noisy to use, and a car rolling backwards must not
  // swing the camera round to its front. The positive dot product also rules out a zero `dir`
  // before it is normalized. Adding two unit vectors aims halfway: a car sliding 30 degrees off
  // its nose is viewed from 15 degrees off.
  if (glm::length(flatV) > 3.0f && glm::dot(flatV, dir) > 0.0f)
    dir = glm::normalize(dir) + glm::normalize(flatV);
  // A car standing on its nose or tail has no flat heading, so the previous one is kept.
  if (glm::length(dir) < 1e-3f) dir = heading_;
  dir = glm::normalize(dir);
  heading_ = snap ? dir : glm::normalize(glm::mix(heading_, dir, 1.0f - std::exp(-turnSmoothing * dt)));
  // Blending two opposite headings can hit the zero vector, whose normalize is NaN. Without this
  // reset the NaN would carry over into every later frame.
  if (!std::isfinite(heading_.x)) heading_ = dir;

  // Up or down the car's own slope, by as much as the camera follows its pitch.
  const glm::vec3 nose = r * glm::vec3(0, 0, 1);
  // The clamp limits the slope followed to about 44 degrees either way, so a car standing on end
  // can't throw the camera over the top.
  const float nosePitch = std::asin(std::clamp(nose.y, -0.7f, 0.7f));
  // Climbing and descending have separate shares: 0 keeps the camera level and 1 tilts it with the
  // full pitch.
  const float pitch = nosePitch * std::clamp(nosePitch >= 0.0f ? pitchFollow : pitchFollowDown, 0.0f, 1.0f);
  pitch_ = snap ? pitch : glm::mix(pitch_, pitch, 1.0f - std::exp(-smoothing * dt));
  if (!std::isfinite(pitch_)) pitch_ = 0.0f;
  // The offset behind and above turns with that pitch as a whole, so the camera
  // stays as far from the car as on the flat.
  const glm::vec3 along = heading_ * std::cos(pitch_) + glm::vec3(0, std::sin(pitch_), 0);
  // `along` and `above` are perpendicular unit vectors. At zero pitch they are simply the heading
  // and straight up, so `desired` lies `distance` behind and `height` above the car.
  const glm::vec3 above = glm::vec3(0, std::cos(pitch_), 0) - heading_ * std::sin(pitch_);

  // The distance behind holds at any speed; only the height eases (jumps, bumps).
  const glm::vec3 desired = p - along * distance + above * height;
  glm::vec3 pos = desired;
  // The easing starts from the camera's current height, so anything else that moves this transform
  // shifts where it begins.
  if (!snap) pos.y = glm::mix(transform().position().y, desired.y, 1.0f - std::exp(-smoothing * dt));
  glm::vec3 ahead = v * lookAhead;
  // Caps the look-ahead at 8 m: with a `lookAhead` of 0.3, 40 m/s would ask for 12 m and push the
  // car out of view.
  if (glm::length(ahead) > 8.0f) ahead = glm::normalize(ahead) * 8.0f;
  const glm::vec3 look = p + glm::vec3(0, lookHeight, 0) + ahead;
  // No direction can be taken from such a short vector. `placed_` stays as it was, so a camera not
  // yet placed tries to snap again next frame.
  if (glm::length(look - pos) < 1e-3f) return;
  transform().SetPositionAndRotation(pos, LookRotation(look - pos, glm::vec3(0, 1, 0)));
  placed_ = true;
}

// ---------------------------------------------------------------------------
// The controller

// Wheel rays that see only solid things other than the car itself: a ray that
// stopped on a trigger volume would drop the wheel's contact.
struct VehicleController::Raycaster : btVehicleRaycaster {
  btCollisionWorld* world;
  const btCollisionObject* self;
  Raycaster(btCollisionWorld* w, const btCollisionObject* s) : world(w), self(s) {}

  // Bullet asks needsCollision about each candidate before the exact ray test, so rejected objects
  // can't hide the ground behind them.
  struct Closest : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    Closest(const btVector3& from, const btVector3& to, const btCollisionObject* s)
        : ClosestRayResultCallback(from, to), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      // The rays start inside the car's own body, which would otherwise be able to stop them.
      if (o == self || !o->hasContactResponse()) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
  };

  // Bullet takes a null return as no ground under the wheel. `m_distFraction` is the hit's place
  // along the ray from 0 to 1, from which Bullet works out the suspension length.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Closest cb(from, to, self);
    world->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }
};

VehicleController::VehicleController() = default;

// Defaulted here, where Raycaster is a complete type, because destroying an owning pointer to it
// needs the full definition.
VehicleController::~VehicleController() = default;

void VehicleController::Describe(ClassInfo<VehicleController>& c) {
  c.field("topSpeed", &VehicleController::topSpeed)
      .field("engineTorque", &VehicleController::engineTorque)
      .field("steerAngle", &VehicleController::steerAngle)
      .field("brakeForce", &VehicleController::brakeForce)
      .field("boostTopSpeed", &VehicleController::boostTopSpeed)
      .field("boostTorque", &VehicleController::boostTorque)
      .field("wheelFrontLeft", &VehicleController::wheelFrontLeft)
      .field("wheelFrontRight", &VehicleController::wheelFrontRight)
      .field("wheelRearLeft", &VehicleController::wheelRearLeft)
      .field("wheelRearRight", &VehicleController::wheelRearRight)
      .field("steeringWheel", &VehicleController::steeringWheel)
      .field("wheelRadius", &VehicleController::wheelRadius)
      .field("suspensionRestLength", &VehicleController::suspensionRestLength)
      .field("suspensionTravel", &VehicleController::suspensionTravel)
      .field("suspensionStiffness", &VehicleController::suspensionStiffness)
      .field("suspensionCompression", &VehicleController::suspensionCompression)
      .field("suspensionRelaxation", &VehicleController::suspensionRelaxation)
      .field("frictionSlip", &VehicleController::frictionSlip)
      .field("rollInfluence", &VehicleController::rollInfluence)
      .field("drive", &VehicleController::drive)
      .field("antiRoll", &VehicleController::antiRoll)
      .field("downforce", &VehicleController::downforce)
      .field("airControl", &VehicleController::airControl)
      .field("engineSound", &VehicleController::engineSound)
      .field("idlePitch", &VehicleController::idlePitch)
      .field("maxPitch", &VehicleController::maxPitch)
      .field("input", &VehicleController::input)
      .method("KillEngine", &VehicleController::KillEngine)
      .method("StartEngine", &VehicleController::StartEngine);
}

void VehicleController::OnActivated() { world().physics().AddActor(this); }

// Drops the Bullet vehicle along with the registration, since it holds a plain pointer to the
// rigid body; the next EnsureVehicle builds a new one.
void VehicleController::OnDeactivated() {
  world().physics().RemoveActor(this);
  DropVehicle();
  if (AudioSource* s = engineSound ? engineSound.get() : GetComponent<AudioSource>()) s->Stop();
}

void VehicleController::OnDetach() {
  world().physics().RemoveActor(this);
  DropVehicle();
}

// Disarms the restart too, so a throttle still held down doesn't start the engine again at once:
// PreStep must first see the pedal released.
void VehicleController::KillEngine() {
  engineRunning_ = false;
  restartArmed_ = false;
  UpdateSound();
}

void VehicleController::StartEngine() {
  engineRunning_ = true;
  UpdateSound();
}

// Signed, negative in reverse. With a vehicle this is Bullet's value from its last update, the
// length of the whole velocity; without one it is only the part along the car's nose.
float VehicleController::speedKmh() const {
  if (vehicle_) return vehicle_->getCurrentSpeedKmHour();
  const Rigidbody* rb = GetComponent<Rigidbody>();
  if (!rb || !attached()) return 0.0f;
  return glm::dot(rb->velocity(), transform().forward()) * 3.6f;
}

bool VehicleController::wheelOnGround(int i) const {
  return vehicle_ && i >= 0 && i < vehicle_->getNumWheels() &&
         vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

// Distance between the mean front and mean rear wheel positions, 0 before the vehicle exists.
// Front wheels at z 1.3 and rear ones at -1.2 give |2.6 + 2.4| * 0.5 = 2.5.
float VehicleController::wheelBase() const {
  if (!vehicle_) return 0.0f;
  return std::abs((wheelRest_[0].z + wheelRest_[1].z) - (wheelRest_[2].z + wheelRest_[3].z)) * 0.5f;
}

// In radians, by the formula PreStep uses at full steering input; the two must change together. A
// `steerAngle` of 30 degrees at 18 m/s gives 15 degrees, about 0.26.
float VehicleController::maxWheelAngle() const {
  return glm::radians(steerAngle) * SteerSpeedFactor(speedKmh() / 3.6f);
}

int VehicleController::wheelsOnGround() const {
  int n = 0;
  for (int i = 0; i < 4; ++i) n += wheelOnGround(i) ? 1 : 0;
  return n;
}

// The vehicle goes first because it keeps a raw pointer to the raycaster.
void VehicleController::DropVehicle() {
  vehicle_.reset();
  raycaster_.reset();
  chassis_ = nullptr;
}

// Returns true when a vehicle stands on the current body, building one if needed. It is called
// each tick, so the usual case returns early and `warned_` keeps a setup error from filling the
// log. A kinematic or not yet created body gives false without a message.
bool VehicleController::EnsureVehicle() {
  Rigidbody* rb = GetComponent<Rigidbody>();
  btRigidBody* body = rb ? rb->bulletBody() : nullptr;
  if (!body || rb->isKinematic()) {
    if (!rb && !warned_) {
      warned_ = true;
      Log::Error("VehicleController on '", gameObject().Path(), "' needs a Rigidbody on the same object");
    }
    DropVehicle();
    return false;
  }
  // Comparing the body pointer catches a Rigidbody that has rebuilt its Bullet body; the old
  // vehicle would still point at the previous one.
  if (body == chassis_ && vehicle_) return true;
  DropVehicle();
  const Ref<GameObject>* refs[4] = {&wheelFrontLeft, &wheelFrontRight, &wheelRearLeft, &wheelRearRight};
  static const char* names[4] = {"wheelFrontLeft", "wheelFrontRight", "wheelRearLeft", "wheelRearRight"};
  for (int i = 0; i < 4; ++i) {
    if (!refs[i]->get()) {
      if (!warned_) {
        warned_ = true;
        Log::Error("VehicleController on '", gameObject().Path(), "': ", names[i], " is not set");
      }
      return false;
    }
  }
  PhysicsWorld& pw = world().physics();
  chassis_ = body;
  raycaster_ = std::make_unique<Raycaster>(pw.bullet(), body);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = suspensionStiffness;
  tuning.m_suspensionCompression = suspensionCompression;
  tuning.m_suspensionDamping = suspensionRelaxation;
  // Bullet wants the travel in centimetres: 0.2 m becomes 20.
  tuning.m_maxSuspensionTravelCm = suspensionTravel * 100.0f;
  tuning.m_frictionSlip = frictionSlip;
  tuning.m_maxSuspensionForce = kMaxSuspensionForce;
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, body, raycaster_.get());
  // Axis indices for right, up and forward: X, Y and Z, matching the basis columns read in PreStep
  // and ApplyAids.
  vehicle_->setCoordinateSystem(0, 1, 2);
  // A sleeping body would ignore the engine force, so a parked car could not pull away.
  body->setActivationState(DISABLE_DEACTIVATION);
  // Bullet stores the inverse mass, which is 0 for a body that can't move; 1 avoids dividing by
  // it.
  mass_ = body->getInvMass() > 0.0f ? 1.0f / body->getInvMass() : 1.0f;

  const glm::vec3 carPos = transform().position();
  const glm::quat toCar = glm::inverse(glm::normalize(transform().rotation()));
  for (int i = 0; i < 4; ++i) {
    const GameObject& w = *refs[i]->get();
    // Wheel centre in the car's frame, kept as the rest pose from which UpdateVisuals offsets the
    // wheel. The order front left, front right, rear left, rear right holds for every wheel index
    // here.
    wheelRest_[i] = toCar * (w.transform().position() - carPos);
    // Bullet hangs the wheel from a point above its centre, in the centre-of-mass frame.
    const glm::vec3 top = wheelRest_[i] + glm::vec3(0, suspensionRestLength, 0) - rb->centerOfMass;
    // The wheel hangs along -Y and turns on an axle along -X; the last argument marks the first
    // two as front wheels. With a wheel at height 0.3, a rest length of 0.4 and a centre of mass
    // at 0.2, the hanging point is at 0.5.
    btWheelInfo& wi = vehicle_->addWheel(ToBt(top), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                         suspensionRestLength, wheelRadius, tuning, i < 2);
    wi.m_suspensionStiffness = suspensionStiffness;
    wi.m_wheelsDampingCompression = suspensionCompression;
    wi.m_wheelsDampingRelaxation = suspensionRelaxation;
    wi.m_frictionSlip = frictionSlip;
    // The tuning struct has no roll influence, so it can only be set on the wheel itself.
    wi.m_rollInfluence = rollInfluence;
    wi.m_maxSuspensionForce = kMaxSuspensionForce;
  }
  // The turn of the steering wheel is applied on top of this rotation, so the modelled tilt of the
  // column is kept.
  if (GameObject* sw = steeringWheel.get()) steeringWheelRest_ = sw->transform().localRotation;
  vehicle_->resetSuspension();
  // Fills in the wheel transforms now, so they are valid before the first update.
  for (int i = 0; i < 4; ++i) vehicle_->updateWheelTransform(i, false);
  return true;
}

// One tick of driving. The order matters: steering, engine and brake values must be set before
// updateVehicle uses them, and ApplyAids needs the wheel contacts that call finds.
void VehicleController::PreStep(float dt) {
  if (!EnsureVehicle()) return;
  btRigidBody* body = chassis_;
  const btTransform& frame = body->getWorldTransform();
  const btVector3 fwd = frame.getBasis().getColumn(2);
  const btVector3 vel = body->getLinearVelocity();
  const float v = float(vel.dot(fwd));  // m/s along the car

  DriverCommand cmd;
  const bool driven = isActiveAndEnabled();
  if (driven) {
    PhysicsWorld& pw = world().physics();
    // An input linked to this car wins over the one registered with the physics world.
    if (VehicleInput* in = input ? input.get() : pw.vehicleInput()) cmd = in->Read(world().input(), pw.steering());
  }
  throttle_ = cmd.throttle;
  brake_ = cmd.brake;
  boost_ = driven && cmd.boost;
  // Restarting a killed engine takes two steps: the throttle is seen at zero, which arms it, and
  // the next press starts it.
  if (!engineRunning_ && driven) {
    if (throttle_ <= 0.0f)
      restartArmed_ = true;
    else if (restartArmed_)
      StartEngine();
  }

  // Steering: rate-limited, and less lock as speed builds.
  const float target = cmd.steer;
  // Letting go or steering across the centre moves faster than turning in. At a dt of 0.02 a tick
  // may change `steer_` by 0.14 on the way back and 0.1 on the way in, so full lock from centre
  // takes 0.2 s.
  const float rate = (std::abs(target) < std::abs(steer_) || target * steer_ < 0.0f) ? 7.0f : 5.0f;
  steer_ += std::clamp(target - steer_, -rate * dt, rate * dt);
  const float wheelAngle = glm::radians(steerAngle) * steer_ * SteerSpeedFactor(v);
  // Only wheels 0 and 1, the front pair, steer.
  vehicle_->setSteeringValue(wheelAngle, 0);
  vehicle_->setSteeringValue(wheelAngle, 1);

  // Engine: full drive up to near the top speed, fading to none at it.
  const bool boosted = boost_ && (boostTopSpeed > 0.0f || boostTorque > 0.0f);
  // Taking the larger value means a boost never makes a car slower. The fields are in km/h: 120
  // becomes 33.3 m/s.
  const float top = std::max(0.0f, boosted ? std::max(topSpeed, boostTopSpeed) : topSpeed) / 3.6f;
  const float torque = std::max(0.0f, boosted ? std::max(engineTorque, boostTorque) : engineTorque);
  const float maxDrive = torque * kForcePerTorque;
  float driveForce = 0.0f;
  if (engineRunning_) {
    if (throttle_ > 0.0f) {
      // With a top of 33.3 m/s the fade spans 2.67 m/s, so at 32 m/s half the drive is left. The
      // inner max keeps a top speed of 0 from dividing by zero, and a car rolling backwards gets
      // full drive.
      const float taper = v <= 0.0f ? 1.0f : std::clamp((top - v) / (kTaper * std::max(top, 1.0f)), 0.0f, 1.0f);
      driveForce = throttle_ * maxDrive * taper;
    } else if (brake_ > 0.0f && v < 1.0f) {
      // Below 1 m/s forward the brake pedal becomes reverse, at half the drive. The fade covers
      // the last 32 % before the reverse limit: at -5 m/s, 0.56 / 1.78 leaves about 0.31.
      const float taper = std::clamp((kReverseTopSpeed + v) / (kTaper * kReverseTopSpeed * 4.0f), 0.0f, 1.0f);
      driveForce = -brake_ * maxDrive * 0.5f * taper;
    }
  }
  // Any value other than "front" or "rear" drives all four wheels, so `drivenWheels` is 2 or 4 and
  // never 0.
  const bool front = drive != "rear", rear = drive != "front";
  const int drivenWheels = (front ? 2 : 0) + (rear ? 2 : 0);
  for (int i = 0; i < 4; ++i) {
    const bool isDriven = i < 2 ? front : rear;
    // Undriven wheels are set to 0 explicitly, because Bullet keeps the last force given to a
    // wheel.
    vehicle_->applyEngineForce(isDriven ? driveForce / float(drivenWheels) : 0.0f, i);
  }

  // Brakes are impulses per wheel per tick in Bullet.
  float brakeN = 0.0f;
  // Below 1 m/s the pedal means reverse instead, see above.
  if (brake_ > 0.0f && v >= 1.0f) brakeN = brake_ * brakeForce;
  // A disabled controller still runs its vehicle, and this brings it to a stop: a 1000 kg car is
  // held back with at least 2500 N.
  if (!driven) brakeN = std::max(brakeN, kStopDecel * mass_);
  // Drag and drive exclude each other: any drive force clears the brakes, which would otherwise
  // fight the engine.
  if (driveForce == 0.0f) brakeN = std::max(brakeN, kCoastDecel * mass_);  // rolling, engine drag
  else brakeN = 0.0f;
  // Force times dt is an impulse, shared equally by four wheels: 500 N at a dt of 0.02 makes 2.5 N
  // s each.
  for (int i = 0; i < 4; ++i) vehicle_->setBrake(brakeN * 0.25f * dt, i);

  vehicle_->updateVehicle(dt);
  ApplyAids(dt, v);
}

// Adds the forces the raycast vehicle lacks. `v` is the speed along the car from before the
// vehicle update, while the contacts and velocity are read afresh.
void VehicleController::ApplyAids(float dt, float v) {
  btRigidBody* body = chassis_;
  const btMatrix3x3& basis = body->getWorldTransform().getBasis();
  const btVector3 up = basis.getColumn(1);
  const btVector3 fwd = basis.getColumn(2);
  const btVector3 vel = body->getLinearVelocity();
  const int grounded = wheelsOnGround();
  const float speed = float(vel.length());

  // Air drag, always.
  if (speed > 0.1f) body->applyCentralForce(-vel * (kAirDrag * speed));

  // Downforce pushes along the car's own down axis, so it is left out when fewer than two wheels
  // touch; in the air it would only shove the car about.
  if (grounded >= 2) {
    body->applyCentralForce(-up * (downforce * speed * speed));
    // Over the top speed (a zone lowered it, a slope pushed): engine braking.
    const bool boosted = boost_ && (boostTopSpeed > 0.0f || boostTorque > 0.0f);
    const float top = (boosted ? std::max(topSpeed, boostTopSpeed) : topSpeed) / 3.6f;
    // The 3 % margin keeps this from fighting the drive fade right at the top speed. Being 5 m/s
    // over brakes at 4 m/s^2, and the limit of 6 is reached at 7.5 m/s over.
    if (engineRunning_ && v > top * 1.03f) {
      const float decel = std::min(6.0f, (v - top) * 0.8f);
      body->applyCentralForce(-fwd * (mass_ * decel));
    }
  }

  // Anti-roll bars: lift the side that is pressed down, press the other.
  for (int axle = 0; axle < 2; ++axle) {
    const int l = axle * 2, r = axle * 2 + 1;
    const btWheelInfo& wl = vehicle_->getWheelInfo(l);
    const btWheelInfo& wr = vehicle_->getWheelInfo(r);
    // Compression from the rest length, positive when squeezed; a wheel in the air counts as 0.
    const float cl = wl.m_raycastInfo.m_isInContact ? suspensionRestLength - wl.m_raycastInfo.m_suspensionLength : 0.0f;
    const float cr = wr.m_raycastInfo.m_isInContact ? suspensionRestLength - wr.m_raycastInfo.m_suspensionLength : 0.0f;
    // Left squeezed by 0.10 and right by 0.04 with an `antiRoll` of 10000 gives 600 N, up on the
    // left and down on the right. A wheel off the ground gets no force, so the pair need not
    // cancel out.
    const float f = antiRoll * (cl - cr);
    // applyForce expects an offset from the centre of mass, not a world point, hence the
    // subtraction below.
    const btVector3 com = body->getCenterOfMassPosition();
    if (wl.m_raycastInfo.m_isInContact)
      body->applyForce(up * f, wl.m_raycastInfo.m_hardPointWS - com);
    if (wr.m_raycastInfo.m_isInContact)
      body->applyForce(up * -f, wr.m_raycastInfo.m_hardPointWS - com);
  }

  // Attitude: level the car in the air (nose along the flight path, within
  // limits); on the ground, only help a car that is tipping over.
  const float gain = grounded == 0 ? airControl : (grounded <= 2 && up.y() < 0.75f ? airControl * 0.5f : 0.0f);
  if (gain > 0.0f) {
    btVector3 heading(fwd.x(), 0, fwd.z());
    // A nose pointing straight up or down has no flat heading, so the direction of travel serves;
    // with neither, no correction is made.
    if (heading.length2() < 1e-4f) heading = btVector3(vel.x(), 0, vel.z());
    if (heading.length2() > 1e-6f) {
      heading.normalize();
      const float flat = std::sqrt(vel.x() * vel.x() + vel.z() * vel.z());
      // Falling at 5 m/s while moving at 20 m/s across the ground aims the nose down by 0.245 rad.
      // At 3 m/s or less, or with a wheel down, the goal is level.
      const float pitch = grounded == 0 && flat > 3.0f ? std::clamp(std::atan2(float(vel.y()), flat), -0.4f, 0.3f) : 0.0f;
      const btVector3 wantFwd = heading * std::cos(pitch) + btVector3(0, 1, 0) * std::sin(pitch);
      const btVector3 right = btVector3(0, 1, 0).cross(heading).normalized();
      const btVector3 wantUp = wantFwd.cross(right);
      // Points along the axis that turns `up` towards `wantUp`, with the sine of the angle between
      // them as its length.
      const btVector3 err = up.cross(wantUp);
      btVector3 w = body->getAngularVelocity();
      const btVector3 yaw = btVector3(0, 1, 0) * w.y();
      // A damped spring: a gain of 3 gives stiffness 9 and damping 4.8, somewhat under critical.
      // Spin about the vertical is taken out of the damping, so a car turning in the air keeps
      // turning.
      btVector3 accel = err * (gain * gain) - (w - yaw) * (1.6f * gain);
      const float maxAccel = 40.0f;
      if (accel.length() > maxAccel) accel *= maxAccel / accel.length();
      // Changes the angular velocity directly, so the response is the same whatever the car's mass
      // and inertia.
      body->setAngularVelocity(w + accel * dt);
    }
  }
}

void VehicleController::PostStep(float) {
  // If the Rigidbody has changed its Bullet body since PreStep, this vehicle refers to the old one
  // and must not be read; the next PreStep rebuilds it.
  if (!vehicle_ || chassis_ != (GetComponent<Rigidbody>() ? GetComponent<Rigidbody>()->bulletBody() : nullptr))
    return;
  UpdateVisuals();
  UpdateSound();
}

void VehicleController::UpdateVisuals() {
  const Ref<GameObject>* refs[4] = {&wheelFrontLeft, &wheelFrontRight, &wheelRearLeft, &wheelRearRight};
  Transform& car = transform();
  for (int i = 0; i < 4; ++i) {
    GameObject* w = refs[i]->get();
    if (!w) continue;
    const btWheelInfo& wi = vehicle_->getWheelInfo(i);
    // Wrapped to one turn, because the rotation keeps growing as the car drives and would lose
    // precision.
    wheelAngle_[i] = std::fmod(float(wi.m_rotation), 6.2831853f);
    // Negative when squeezed: a length of 0.3 against a rest of 0.4 gives -0.1, which raises the
    // wheel by 0.1.
    const float drop = float(wi.m_raycastInfo.m_suspensionLength) - suspensionRestLength;
    const glm::vec3 local = wheelRest_[i] - glm::vec3(0, drop, 0);
    // The spin about the axle applies first and the steering second, so a turned wheel still rolls
    // about its own axle.
    const glm::quat rot = glm::angleAxis(float(wi.m_steering), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(wheelAngle_[i], glm::vec3(1, 0, 0));
    Transform& wt = w->transform();
    // A direct child can take the car-frame pose as it is; a wheel parented anywhere else needs it
    // converted to world space.
    if (wt.parent() == &car) {
      wt.localPosition = local;
      wt.localRotation = rot;
    } else {
      const glm::quat cr = car.rotation();
      wt.SetPositionAndRotation(car.position() + cr * local, cr * rot);
    }
  }
  // Full lock turns the steering wheel 2.4 rad, about 137 degrees, about its own Z axis.
  if (GameObject* sw = steeringWheel.get())
    sw->transform().localRotation = steeringWheelRest_ * glm::angleAxis(-steer_ * 2.4f, glm::vec3(0, 0, 1));
}

void VehicleController::UpdateSound() {
  AudioSource* s = engineSound ? engineSound.get() : GetComponent<AudioSource>();
  if (!s) return;
  if (!engineRunning_) {
    if (s->isPlaying()) s->Stop();
    return;
  }
  // Keeps a top speed of 0 from dividing by zero.
  const float top = std::max(topSpeed, 1.0f);
  const float k = std::clamp(std::abs(speedKmh()) / top, 0.0f, 1.2f);
  s->pitch = idlePitch + (maxPitch - idlePitch) * k + 0.1f * throttle_;
  s->loop = true;
  // Starts the loop only when it isn't already playing; calling Play each tick could restart the
  // clip.
  if (!s->isPlaying() && s->clip && s->gameObject().activeInHierarchy()) s->Play();
}

void RegisterPhysicsClasses() {
  ClassRegistry& r = ClassRegistry::Get();
  r.Add<Rigidbody>("Rigidbody");
  r.Add<BoxCollider>("BoxCollider");
  r.Add<MeshCollider>("MeshCollider");
  r.Add<VehicleController>("VehicleController");
  r.Add<VehicleInput>("VehicleInput");
  r.Add<CameraConfig>("CameraConfig");
  r.Add<FollowCamera>("FollowCamera");
}

}  // namespace sky
