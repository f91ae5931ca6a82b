// SPDX-License-Identifier: GPL-3.0-or-later
// Drag-to-turn car view: sits on a camera and turns its target about the
// vertical axis as the player drags a finger. The camera itself stays put. In
// the garage the main menu hands it the car on show; elsewhere it takes the car
// tagged "Player" once its start routine has run.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class CameraMove : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> target;  // the object that is turned
  float xSpeed = 175.0f;             // drag sensitivity
  float x = 0.0f;                    // accumulated turn in degrees; the target's heading is -x
  bool canDrag = false;
  bool isGarage = false;  // keep the target the main menu gives instead of the "Player" car
  float newXValue = -15.0f;
  // The live view, published once the start routine has finished.
  static inline sky::Ref<CameraMove> instance;

  void Start() override;
  void Update() override;
  sky::Routine StartView();

  static void Describe(sky::ClassInfo<CameraMove>& c);
};

}  // namespace skyramp
