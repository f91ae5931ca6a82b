// Level prop: spins its object by a fixed angle every rendered frame.
#pragma once

#include <glm/glm.hpp>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class Rotator : public sky::Behaviour {
 public:
  glm::vec3 direction{0.0f, 1.0f, 0.0f};
  float speed = 0.0f;  // degrees per frame along `direction`

  void Update() override;
  static void Describe(sky::ClassInfo<Rotator>& c);
};

}  // namespace skyramp
