// SPDX-License-Identifier: GPL-3.0-or-later
// Where the timed notices' pills go on a screen. The renderer draws them
// there and the layout check reads the same rects, so what the check passes
// is what the player sees.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/notices.h"
#include "platform/ui_layout.h"

namespace sky {

struct NoticePill {
  size_t index = 0;  // into the timed notices
  ScreenRect rect;   // the pill
  ScreenRect text;   // where its text is set
};

// Canvas units at the 1280x720 reference, scaled with the screen as the UI is.
constexpr float kNoticeFontSize = 28.0f;

// The pills of `timed` (oldest first) stacked upwards, the newest at the
// bottom. The stack goes in the first clear place of: the usual band low on
// the screen, high up under where a top banner goes, the middle, and then
// every place from the top down. Clear is first of the buttons a finger
// could reach now and of the texts on screen; where no place is, clear of the
// buttons alone; where none is either, the usual band. A button that covers
// the whole screen (a tap-anywhere cover) stays reachable around a pill and
// is no obstacle. Without `metrics` (no font) each pill takes a fixed size
// and only the buttons count.
void PlaceNotices(const std::vector<Notice>& timed, const UiLayout& layout, TextMetrics* metrics,
                  std::vector<NoticePill>& out);

}  // namespace sky
