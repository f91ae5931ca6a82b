// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen nitro button of the driving scenes: while held it boosts the
// car's top speed and torque, plays the nitro sound and effect and pulls the
// follow camera back; in the level scenes its bar drains and the button hides
// when the bar is empty (a nitro canister brings it back).
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace sky {
class VehicleController;
}

namespace skyramp {

class Booster : public sky::Behaviour {
 public:
  static constexpr float kDrainPerSecond = 0.17f;
  static constexpr float kBoostTorque = 25000.0f;

  sky::Ref<sky::GameObject> racer;      // carries the vehicle layer's on-screen input
  sky::Ref<sky::GameObject> playerCar;  // the car tagged "Player", found at start
  sky::Ref<sky::Image> fillNos;         // the nitro left, 0..1
  sky::Ref<sky::Image> fillBg;          // shown while boosting in a level
  bool IsFillAmount = false;            // the bar is draining
  static inline sky::Ref<Booster> instance;
  bool is_Accelarator = true;  // armed: the next press applies the boost
  bool iscameraMove = false;   // the follow camera pulls back
  static inline float cameraPos1 = 0.0f;  // resting follow distance
  float cameraPos2 = 0.0f;                // pulled-back distance
  sky::Ref<sky::GameObject> nosPartical;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  // Pointer down / up on the button.
  void OnPointerDown();
  void OnPointerUp();
  void switchMethodeUp();

  static void Describe(sky::ClassInfo<Booster>& c);

 private:
  bool freeMode() const;
  sky::VehicleController* Vehicle() const;
  void Engage(sky::VehicleController& vc);
  // The nitro key (Space, gamepad A) holds the button down while the button
  // could be pressed by a finger, and lets go of it when released.
  void ReadKey();
  bool keyHeld_ = false;
};

}  // namespace skyramp
