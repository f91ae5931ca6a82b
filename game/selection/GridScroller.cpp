/*
 * Moves the row in two stages: Scroll only sets a clamped target, and Update repairs the position
 * and then glides towards that target frame by frame.
 */
#include "game/selection/GridScroller.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/math.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace skyramp {

float GridScroller::Clamped(float x) const {
  const float lo = std::min(minX, maxX), hi = std::max(minX, maxX);
  // std::clamp would hand a NaN back, so it is replaced by the end that shows the first cards.
  if (std::isnan(x)) return hi;
  return std::clamp(x, lo, hi);
}

void GridScroller::Scroll(float delta) {
  auto* rect = GetComponent<sky::Rect>();
  if (!rect) return;
  // Clicks during a glide add up: from 0, two steps of -500 aim at -1000, wherever the row is by
  // then.
  target_ = Clamped(target_.value_or(rect->anchoredPosition.x) + delta);
}

void GridScroller::Update() {
  auto* rect = GetComponent<sky::Rect>();
  if (!rect) return;
  float& x = rect->anchoredPosition.x;
  if (const float kept = Clamped(x); kept != x || std::isnan(x)) {
    if (!reported_) {
      reported_ = true;
      sky::Log::Warn(gameObject().Path(), ": scroll position ", x, " lies outside ", minX, "..",
                     maxX, "; showing ", kept);
    }
    x = kept;
  }
  if (!target_) return;
  // Unscaled time keeps the glide running while the game is paused.
  x = sky::MoveTowards(x, *target_, glideSpeed * world().time().unscaledDeltaTime);
  if (x == *target_) target_.reset();
}

void GridScroller::Describe(sky::ClassInfo<GridScroller>& c) {
  c.field("minX", &GridScroller::minX)
      .field("maxX", &GridScroller::maxX)
      .field("glideSpeed", &GridScroller::glideSpeed)
      .method("Scroll", &GridScroller::Scroll);
}

}  // namespace skyramp
