// SPDX-License-Identifier: GPL-3.0-or-later
// A modal panel's dim is a plain colour over the whole screen: what it does
// to everything drawn before it (rgb * keep + add) those draws can do
// themselves. On a software rasteriser that saves blending the whole screen
// once more, about a sixth of a menu frame.
#pragma once

#include <glm/glm.hpp>

namespace sky::device {

struct CoverFold {
  int node = -1;  // the cover's UI node; -1: nothing is folded
  float keep = 1.0f;
  glm::vec3 add{0.0f};

  bool on() const { return node >= 0; }
  // A colour in 0..1 drawn opaque or blended over (the blend is linear, so
  // the fold goes through it).
  glm::vec3 Over(const glm::vec3& c) const { return c * keep + add; }
  // A colour that a texture multiplies before it shows: `add` comes after.
  glm::vec3 Scaled(const glm::vec3& c) const { return c * keep; }
};

}  // namespace sky::device
