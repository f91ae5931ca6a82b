// SPDX-License-Identifier: GPL-3.0-or-later
// A player's track driven in the real level session ("LevelsScene": HUD,
// nitro, falls, recover, best times, ghost): the one call that starts it, and
// what the session reads while it runs. A player's track pays no coins, no
// score and unlocks nothing (a track made in a minute must not buy cars);
// its best time, splits and ghost are kept under its own id, and only while
// the track is the one they were driven on (best::StoredTrackTime).
#pragma once

#include <optional>
#include <string>

#include "game/tracks/TrackFile.h"

namespace sky {
class World;
}

namespace skyramp {

struct PlayerTrackRun {
  TrackFile file;
  // 0: from the start. N: from checkpoint gate N, the clock at 0; such a run
  // sets no best time and does not count as a finish (LastFinish).
  int checkpoint = 0;
  // Where leaving the level goes (Home, Next, a track that cannot be built).
  std::string returnScene = "Main";
};

// Loads "LevelsScene" playing `run`. False with `error` (nothing loaded) when
// the track does not lay out or the checkpoint is not on it.
bool PlayPlayerTrack(sky::World& world, PlayerTrackRun run, std::string* error);

// Stars for a finish in `seconds` on a player's track, from its verified
// time v (the run that proved it): three under 1.5 v, two under 2.7 v, one
// after; none for a track not verified yet. The built-in levels' bands stand
// about so to their autopilot times.
int StarsForPlayerTrack(const TrackFile& file, float seconds);
constexpr float kThreeStarsPerVerified = 1.5f;
constexpr float kTwoStarsPerVerified = 2.7f;

// The player's track the level session plays, or null for a built-in level.
const PlayerTrackRun* PlayingPlayerTrack();

// A finished run from the start of a player's track: its time, and the
// content hash of the track it was driven on (an edit since makes it stale).
struct PlayerTrackFinish {
  std::string id;
  std::string contentHash;
  float seconds = 0.0f;
};
// The last such finish in this run of the game, if any (for VERIFY and the
// test drive: the editor takes it as the verified time when the hash is its track's).
std::optional<PlayerTrackFinish> LastFinish();

namespace player_track {
// For the session: a level session starting takes the run PlayPlayerTrack
// asked for (none: a built-in level); a restart asks for the same run again;
// a finish; forgetting everything (tests, ResetRunState).
void BeginSession();
void PlayAgain();
void NoteFinish(float seconds);
void Reset();
}  // namespace player_track

}  // namespace skyramp
