// Level prop: a hurdle that turns about its vertical axis by a fixed angle per frame.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class HurdleMover : public sky::Behaviour {
 public:
  float speed = 0.0f;  // degrees per frame

  void Update() override;
  static void Describe(sky::ClassInfo<HurdleMover>& c);
};

}  // namespace skyramp
