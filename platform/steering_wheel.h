// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen steering wheel of the vehicle layer: a round widget the
// player turns by dragging (finger or mouse) round its centre. It springs
// back to the middle when let go, drives the on-screen input's wheel value
// and is drawn turning (its knobs ride round the rim). It shows itself only
// while steering by wheel is on, and hides the left / right buttons then.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {

class Rect;
class VehicleInput;

class SteeringWheelControl : public Behaviour {
 public:
  Ref<VehicleInput> input;
  Ref<GameObject> wheel;         // the drawn wheel; shown in wheel mode only
  std::vector<Ref<Rect>> knobs;  // ride round the rim, evenly spaced, the first at the top
  float knobRadius = 80.0f;      // canvas units from the centre
  std::vector<Ref<GameObject>> hideInWheelMode;  // the left / right buttons
  float maxAngle = 135.0f;                       // degrees either way at full lock
  float returnSpeed = 540.0f;                    // degrees a second back to the middle when let go

  float angle() const { return angle_; }  // degrees, + to the right
  bool held() const { return pointer_ >= 0; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  static void Describe(ClassInfo<SteeringWheelControl>& c);

 private:
  void ShowMode(bool wheelMode);
  void Grab();
  void Follow();
  void Apply();

  int pointer_ = -1;  // the touch turning the wheel; -1 when let go
  float angle_ = 0.0f;
  float lastPointer_ = 0.0f;
  int shownMode_ = -1;
};

}  // namespace sky
