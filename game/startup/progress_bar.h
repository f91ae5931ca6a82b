// SPDX-License-Identifier: GPL-3.0-or-later
// The timed progress display shared by the splash and the loading overlays:
// the bar gains 10 % per second of scaled time and the label shows the
// rounded percentage. Nothing waits for it.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

// Advances `bar` by `deltaTime` × 0.1 and writes "NN%" into `label`.
void AdvanceProgress(const sky::Ref<sky::Image>& bar, const sky::Ref<sky::Text>& label,
                     float deltaTime);
// "37%" for 0.37; an exact half goes to the even neighbour (0.125 shows "12%").
std::string ProgressLabel(float fill);

}  // namespace skyramp
