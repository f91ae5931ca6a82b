// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolls a level grid sideways: the page arrows move the row by a step, and it
// glides there. The row is kept between its two end positions, so a stored
// scroll position from a damaged profile still shows the grid.
#pragma once

#include <optional>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class GridScroller : public sky::Behaviour {
 public:
  float minX = 0.0f;           // anchored x with the last cards in view
  float maxX = 0.0f;           // anchored x with the first cards in view
  float glideSpeed = 6000.0f;  // canvas units per second of real time

  void Update() override;
  // Moves the row by `delta` (positive brings earlier levels into view).
  void Scroll(float delta);

  static void Describe(sky::ClassInfo<GridScroller>& c);

 private:
  float Clamped(float x) const;
  std::optional<float> target_;
  bool reported_ = false;
};

}  // namespace skyramp
