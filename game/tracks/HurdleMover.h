// SPDX-License-Identifier: GPL-3.0-or-later
// Level prop: a hurdle that turns about its vertical axis at a steady rate of scaled game time.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class HurdleMover : public sky::Behaviour {
 public:
  float speed = 0.0f;  // degrees per 1/60 s, as for Rotator

  void Update() override;
  static void Describe(sky::ClassInfo<HurdleMover>& c);
};

}  // namespace skyramp
