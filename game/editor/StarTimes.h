// SPDX-License-Identifier: GPL-3.0-or-later
// The star times of a player's track the editor shows before it is played:
// the session's bands (StarsForPlayerTrack) as times, from the run that proved it.
#pragma once

#include "game/session/PlayerTrackPlay.h"

namespace skyramp {

struct StarTimes {
  float threeUnder = 0.0f;  // seconds: a finish under this earns three stars
  float twoUnder = 0.0f;    // under this two, one after
};

inline StarTimes StarTimesFor(float verifiedSeconds) {
  return {verifiedSeconds * kThreeStarsPerVerified, verifiedSeconds * kTwoStarsPerVerified};
}

}  // namespace skyramp
