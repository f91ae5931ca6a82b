// SPDX-License-Identifier: GPL-3.0-or-later
// Level prop: pulses its object's light along a curve that repeats every
// GraphScaleX seconds of game time (so it stands still while the game is paused).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {
class Light;
}

namespace skyramp {

class LightBehaviorAuto : public sky::Behaviour {
 public:
  // Keys of the curve as [time, value], time on 0..1, in increasing time;
  // linear between keys and flat beyond the ends.
  std::vector<glm::vec2> LightCurve;
  float GraphScaleX = 1.0f;  // seconds per period
  float GraphScaleY = 1.0f;  // the curve's values are divided by this
  float startTime = 0.0f;
  sky::Ref<sky::Light> lightSource;

  void OnEnable() override;
  void Start() override;
  void Update() override;

  // The curve's value at `x`.
  float Evaluate(float x) const;

  static void Describe(sky::ClassInfo<LightBehaviorAuto>& c);
};

}  // namespace skyramp
