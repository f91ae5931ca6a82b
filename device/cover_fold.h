// SPDX-License-Identifier: GPL-3.0-or-later
// What the UI does to the 3D under it, worked out before the 3D is drawn.
// A modal panel's dim is a plain colour over the whole screen: what it does
// to everything drawn before it (rgb * keep + add) those draws can do
// themselves. On a software rasteriser that saves blending the whole screen
// once more, about a sixth of a menu frame. And an opaque panel hides the 3D
// under it completely, so the 3D leaves that rectangle undrawn.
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

// The largest rectangle an opaque UI image covers, in the UI's pixels (y down).
struct OpaqueCover {
  int node = -1;  // the image's UI node; -1: none worth leaving out
  glm::vec2 min{0.0f}, max{0.0f};

  bool on() const { return node >= 0; }
  // Whether a rectangle lies wholly under it.
  bool Hides(const glm::vec2& lo, const glm::vec2& hi) const {
    return on() && lo.x >= min.x && lo.y >= min.y && hi.x <= max.x && hi.y <= max.y;
  }
};

}  // namespace sky::device
