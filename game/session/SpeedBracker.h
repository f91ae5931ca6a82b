// SPDX-License-Identifier: GPL-3.0-or-later
// Level prop: a speed bump that only notes the car crossing it.
#pragma once

#include "platform/object.h"

namespace skyramp {

class SpeedBracker : public sky::Behaviour {
 public:
  void OnTriggerEnter(sky::Collider& other) override;
};

}  // namespace skyramp
