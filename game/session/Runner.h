// SPDX-License-Identifier: GPL-3.0-or-later
// Level prop: an object that runs along the world's +Z, speeding up from a
// crawl to one unit per frame and then keeping that pace.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class Runner : public sky::Behaviour {
 public:
  float speed = 0.01f;       // world units per frame
  float acceleration = 1.0f;  // added to `speed` per second of game time while below 1

  void Update() override;
  static void Describe(sky::ClassInfo<Runner>& c);
};

}  // namespace skyramp
