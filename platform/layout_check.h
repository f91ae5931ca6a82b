// SPDX-License-Identifier: GPL-3.0-or-later
// The layout check: every text fits its rect at the smallest size the text
// drawing may shrink it to, no visible widget's text runs into another
// visible widget it is not part of, and no transient thing covers another or
// a button a finger could reach. It reads the one UI layout (ui_layout.h)
// and a font's measures, so it runs headless on any screen the world shows.
#pragma once

#include <string>
#include <vector>

#include "platform/ui_layout.h"

namespace sky {

struct LayoutCheckOptions {
  // Objects (by name) that are meant to cover what lies under them: banners
  // and full-screen overlays. Widgets that cover the whole screen count as
  // overlays without being named.
  std::vector<std::string> overlays;
  // Things that come and go over a screen (hints, pop-ups, banners), by path:
  // one may lie over what it passes, but never over another one that is
  // shown, nor over a button a finger could reach.
  std::vector<std::string> transients;
  // Transient things drawn over the screen that are not widgets (the timed
  // notices), each under a name for the faults; held to the same rule.
  struct Drawn {
    std::string name;
    ScreenRect rect;
  };
  std::vector<Drawn> drawn;
};

// One line per fault found, naming the widgets, the screen size and the
// pixels; empty when the screen is sound.
std::vector<std::string> CheckLayout(const UiLayout& layout, TextMetrics& metrics,
                                     const LayoutCheckOptions& options = {});

// The topmost widget drawn at `point` that hides the world under it: a shown
// image at least half opaque that does not cover the whole screen (fades,
// dims and full-screen effects let the world show). -1 when the world shows.
int OpaqueWidgetAt(const UiLayout& layout, glm::vec2 point);

}  // namespace sky
