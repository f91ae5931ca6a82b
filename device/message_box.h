// SPDX-License-Identifier: GPL-3.0-or-later
// A message the player has to see before the game quits, for the moments
// when there is no game window to show it in (the game cannot start).
#pragma once

#include <string>

namespace sky::device {

// Shows a modal error box on the desktop's display and waits until the player
// closes it. False when there is no display to show it on.
bool ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace sky::device
