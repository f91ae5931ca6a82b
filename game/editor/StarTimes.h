// SPDX-License-Identifier: GPL-3.0-or-later
// The star times of a player's track, from the run that proved it: the
// built-in levels rate a finish by fixed bands (GamePlay::kThreeStarsUnder,
// kTwoStarsUnder) laid out for clean runs of about kLevelParSeconds, so a
// player's track gets the same bands scaled to its own verified time.
#pragma once

#include "game/session/GamePlay.h"

namespace skyramp {

// The middle of the thirty built-in levels' autopilot times (21 to 44 s, docs/levels.md).
constexpr float kLevelParSeconds = 34.0f;

struct StarTimes {
  float threeUnder = 0.0f;  // seconds: a finish under this earns three stars
  float twoUnder = 0.0f;    // under this two, one after
};

inline StarTimes StarTimesFor(float verifiedSeconds) {
  return {verifiedSeconds * GamePlay::kThreeStarsUnder / kLevelParSeconds,
          verifiedSeconds * GamePlay::kTwoStarsUnder / kLevelParSeconds};
}

inline int StarsFor(const StarTimes& bands, float seconds) {
  if (seconds < bands.threeUnder) return 3;
  if (seconds < bands.twoUnder) return 2;
  return 1;
}

}  // namespace skyramp
