// SPDX-License-Identifier: GPL-3.0-or-later
// Level prop: the spinning nitro canister, 70 degrees per second of game time.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class NosRotator : public sky::Behaviour {
 public:
  static constexpr float kDegreesPerSecond = 70.0f;
  void Update() override;
};

}  // namespace skyramp
