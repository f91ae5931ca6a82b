// SPDX-License-Identifier: GPL-3.0-or-later
// Level prop: spins its object at a steady rate of scaled game time.
#pragma once

#include <glm/glm.hpp>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

// The frame rate the props' speeds were set for.
inline constexpr float kFramesPerSecond = 60.0f;

class Rotator : public sky::Behaviour {
 public:
  glm::vec3 direction{0.0f, 1.0f, 0.0f};
  // Degrees per 1/60 s along `direction` (the scenes' values were tuned as
  // degrees per frame at 60 frames a second).
  float speed = 0.0f;

  void Update() override;
  static void Describe(sky::ClassInfo<Rotator>& c);
};

}  // namespace skyramp
