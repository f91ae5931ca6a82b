// SPDX-License-Identifier: GPL-3.0-or-later
// Render settings the game changes at run time; the renderer reads them each frame.
#include "platform/render_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace sky {

void RenderSettings::SetQualityLevel(int level) {
  const int clamped = std::clamp(level, 0, 5);
  if (clamped != level)
    Log::Warn("quality level ", level, " is out of range 0..5; using ", clamped);
  quality_ = clamped;
}

void RenderSettings::SetPlayerRenderScale(float scale) {
  playerRenderScale_ = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.5f, 1.0f);
}

}  // namespace sky
