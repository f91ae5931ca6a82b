// SPDX-License-Identifier: GPL-3.0-or-later
// Render settings the game changes at run time; the renderer reads them each frame.
#include "platform/render_settings.h"

#include <algorithm>

#include "platform/log.h"

namespace sky {

void RenderSettings::SetQualityLevel(int level) {
  const int clamped = std::clamp(level, 0, 5);
  if (clamped != level)
    Log::Warn("quality level ", level, " is out of range 0..5; using ", clamped);
  quality_ = clamped;
}

}  // namespace sky
