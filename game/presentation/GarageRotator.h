// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the garage car slowly about its vertical axis. On the garage camera
// it turns the heading of the drag view (CameraMove), so the two share one
// angle; anywhere else it turns its own object. While a pointer is down (the
// player dragging the car round) it holds still and the drag takes over.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class GarageRotator : public sky::Behaviour {
 public:
  float speed = 0.2f;  // degrees per 1/60 s, as the props' speeds

  void Update() override;
  static void Describe(sky::ClassInfo<GarageRotator>& c);
};

}  // namespace skyramp
