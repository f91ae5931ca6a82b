// SPDX-License-Identifier: GPL-3.0-or-later
// The player's adverts switch and the advert sequences by name: every caller
// that shows an advert asks AdvertsOn first (a video the player asks for
// excepted) and names the sequence it asks the AdManager for.
#pragma once

namespace sky {
class ProfileStore;
}

namespace skyramp {

// The AdManager's scene lists its sequences in this order: id = index.
enum class AdSequenceId : int {
  Garage = 0,         // Play on the main menu, free roam's pause, the test panel
  ToLevelGrid = 1,    // mode selection on its way to a level grid
  Panels = 2,         // a level's claim, pause and fail panels; free roam's Home
  BackHome = 3,       // the garage's Back, a level's Home, free roam's reward OK
  RewardedVideo = 4,  // a video the player asks for (free coins, Claim*2, Revive)
};

// The profile's switch "ADD" is 1. A brand-new profile has no switch, so no
// adverts, until the main menu's first start sets it.
bool AdvertsOn(const sky::ProfileStore& prefs);
// The main menu's first start: a profile without the switch gets adverts on.
void SwitchAdvertsOnIfUnset(sky::ProfileStore& prefs);

}  // namespace skyramp
