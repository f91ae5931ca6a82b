// SPDX-License-Identifier: GPL-3.0-or-later
// Authoring marker: level tools draw a sphere (yellow, radius 1 unless set)
// where an object carries it. Nothing happens at run time.
#pragma once

#include <glm/glm.hpp>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class DrawGizmosScript : public sky::Behaviour {
 public:
  float radius = 1.0f;
  glm::vec4 color{1.0f, 0.92f, 0.016f, 1.0f};
  static void Describe(sky::ClassInfo<DrawGizmosScript>& c);
};

}  // namespace skyramp
