// SPDX-License-Identifier: GPL-3.0-or-later
// The vehicle layer: the per-car controller on a Bullet raycast vehicle, the
// on-screen driver input it reads, the car's camera configuration and the
// follow camera. Handling numbers and their units: docs/physics.md.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/physics.h"

class btRaycastVehicle;

namespace sky {

class Input;

// What the driver asks of the car for one tick.
struct DriverCommand {
  float throttle = 0.0f;  // 0..1
  float brake = 0.0f;     // 0..1; held at a standstill it reverses
  float steer = 0.0f;     // -1 (left) .. 1 (right)
  bool boost = false;
};

// The on-screen controls (gas, brake, left / right, steering wheel, tilt,
// boost) and the keys, turned into one command per tick. The steering keys
// and the stick steer in every steering mode. The autopilot and
// the harness write the same fields a player's fingers do.
class VehicleInput : public Behaviour {
 public:
  float gas = 0.0f;    // 0..1
  float brake = 0.0f;  // 0..1
  bool left = false;
  bool right = false;
  float steer = 0.0f;          // -1..1, analogue (autopilot, harness); adds to the buttons
  float steeringWheel = 0.0f;  // -1..1, the on-screen wheel
  float tilt = 0.0f;           // -1..1, the device tilt as last read
  float tiltSensitivity = 2.0f;  // steering per g of sideways tilt
  bool pressed = false;          // the boost button is held
  bool readKeys = true;          // also take the keyboard / stick from sky::Input
  // The boost key boosts by itself; off where an on-screen nitro button takes
  // the key and presses `pressed` only where the button could be pressed.
  bool boostKey = true;

  void GasDown() { gas = 1.0f; }
  void GasUp() { gas = 0.0f; }
  void BrakeDown() { brake = 1.0f; }
  void BrakeUp() { brake = 0.0f; }
  void LeftDown() { left = true; }
  void LeftUp() { left = false; }
  void RightDown() { right = true; }
  void RightUp() { right = false; }
  void BoostDown() { pressed = true; }
  void BoostUp() { pressed = false; }
  void SetSteeringWheel(float v);

  // This tick's command under the global steering settings.
  DriverCommand Read(const Input& in, const SteeringSettings& settings);

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(ClassInfo<VehicleInput>& c);
};

// The car's camera configuration: how the follow camera sits behind it.
class CameraConfig : public Component {
 public:
  float followDistance = 6.5f;
  float height = 2.2f;
  static void Describe(ClassInfo<CameraConfig>& c);
};

// Third-person camera behind the car (the object tagged "Player" unless a
// target is set). Smooths its position, looks ahead along the motion.
class FollowCamera : public Behaviour {
 public:
  Ref<GameObject> target;
  float distance = 6.5f;       // behind the car; taken from its CameraConfig when it is picked up
  float height = 2.2f;         // above the car; likewise
  float smoothing = 16.0f;     // how fast the height (and the pitch below) follows, per second
  float turnSmoothing = 4.0f;  // how fast the view swings round behind the car, per second
  float lookAhead = 0.25f;     // seconds of motion to look ahead
  float lookHeight = 1.0f;
  // How much of the car's pitch the camera follows (0: stays level behind;
  // 1: its offset turns with the car), nose up and nose down. Up a ramp the
  // car is seen from the same angle as on the flat; down a slope the camera
  // stays higher, so the road falling away ahead still shows over the roof.
  float pitchFollow = 1.0f;
  float pitchFollowDown = 0.3f;

  GameObject* followed() const { return followed_.get(); }
  // Puts the camera at its place behind the target at once.
  void Snap();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  static void Describe(ClassInfo<FollowCamera>& c);

 private:
  void Place(float dt, bool snap);
  Ref<GameObject> followed_;
  glm::vec3 heading_{0.0f, 0.0f, 1.0f};
  float pitch_ = 0.0f;  // radians, smoothed like the heading
  bool placed_ = false;
};

// The per-car controller: engine, brakes and steering on a Bullet raycast
// vehicle with four wheels, plus the handling aids of a stunt car (anti-roll,
// downforce, attitude control in the air). Needs a Rigidbody on its object.
// Disabled, it takes no driver input and the car rolls to a stop.
class VehicleController : public Behaviour, public PhysicsActor {
 public:
  // --- what the game sets ----------------------------------------------------
  float topSpeed = 100.0f;        // km/h
  float engineTorque = 20000.0f;  // the game's torque number; scaled to newtons of drive
  float steerAngle = 32.0f;       // degrees at full lock, at a standstill
  float brakeForce = 14000.0f;    // newtons for the whole car at full brake
  // The controller's own boost while the boost input is held (0: none; the
  // game's nitro writes top speed and torque itself).
  float boostTopSpeed = 0.0f;
  float boostTorque = 0.0f;

  // --- the car -----------------------------------------------------------------
  // Wheel objects, placed where the wheel centres are at full extension.
  Ref<GameObject> wheelFrontLeft, wheelFrontRight, wheelRearLeft, wheelRearRight;
  Ref<GameObject> steeringWheel;  // turns with the steering
  float wheelRadius = 0.36f;
  float suspensionRestLength = 0.3f;
  float suspensionTravel = 0.25f;
  float suspensionStiffness = 35.0f;  // per unit of car mass, as Bullet counts it
  float suspensionCompression = 4.0f;
  float suspensionRelaxation = 3.0f;
  float frictionSlip = 2.0f;
  float rollInfluence = 0.1f;
  std::string drive = "all";  // "front", "rear" or "all"
  float antiRoll = 8000.0f;   // newtons per metre of compression difference across an axle
  float downforce = 3.0f;     // newtons per (m/s)^2, on the ground
  float airControl = 6.0f;    // how firmly the car levels itself in the air, per second
  Ref<AudioSource> engineSound;  // null: an AudioSource on this object, if any
  float idlePitch = 0.7f;
  float maxPitch = 1.9f;
  Ref<VehicleInput> input;  // null: the world's live VehicleInput

  VehicleController();
  ~VehicleController() override;

  // No drive and no engine sound; a throttle input that starts after this,
  // while the controller is enabled, starts the engine again.
  void KillEngine();
  void StartEngine();
  bool engineRunning() const { return engineRunning_; }

  // This tick's inputs after input handling (0 while disabled).
  float throttleInput() const { return throttle_; }
  float brakeInput() const { return brake_; }
  float steerInput() const { return steer_; }  // smoothed, -1..1
  bool boosting() const { return boost_; }
  // Forward speed in km/h, negative when reversing.
  float speedKmh() const;
  int wheelsOnGround() const;
  bool wheelOnGround(int i) const;
  // Front to rear axle, metres (0 until the vehicle is built).
  float wheelBase() const;
  // The front wheels' angle at full lock at the present speed, radians.
  float maxWheelAngle() const;
  // The Bullet vehicle (null until the car's body has joined); for tools and benchmarks.
  btRaycastVehicle* bulletVehicle() const { return vehicle_.get(); }

  void PreStep(float dt) override;
  void PostStep(float dt) override;
  static void Describe(ClassInfo<VehicleController>& c);

  // Newtons of drive per unit of the game's engine torque.
  static constexpr float kForcePerTorque = 0.36f;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDetach() override;

 private:
  struct Raycaster;
  bool EnsureVehicle();
  void DropVehicle();
  void ApplyAids(float dt, float speed);
  void UpdateVisuals();
  void UpdateSound();

  std::unique_ptr<Raycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  btRigidBody* chassis_ = nullptr;
  bool warned_ = false;
  bool engineRunning_ = true;
  bool restartArmed_ = false;  // the throttle was let go since the engine was killed
  float throttle_ = 0.0f, brake_ = 0.0f, steer_ = 0.0f;
  bool boost_ = false;
  glm::vec3 wheelRest_[4];             // wheel centres at rest, in the car's space
  glm::quat steeringWheelRest_{1, 0, 0, 0};
  float mass_ = 1.0f;
  float wheelAngle_[4] = {0, 0, 0, 0};
};

}  // namespace sky
