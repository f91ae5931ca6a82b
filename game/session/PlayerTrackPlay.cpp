// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a player's track in the level session.
#include "game/session/PlayerTrackPlay.h"

#include "game/tracks/TrackGeometry.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace skyramp {

namespace {
// Run-wide: set by PlayPlayerTrack, taken by the level session that loads next.
std::optional<PlayerTrackRun> pending;
std::optional<PlayerTrackRun> playing;
std::optional<PlayerTrackFinish> lastFinish;
}  // namespace

// All checks come before pending is written, so a refused run leaves an earlier request and the
// current scene alone.
bool PlayPlayerTrack(sky::World& world, PlayerTrackRun run, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    sky::Log::Warn("player track: ", why);
    return false;
  };
  const std::string name = run.file.name.empty() ? run.file.id : run.file.name;
  if (run.file.track.pieces.empty()) return fail(name + ": the track has no pieces");
  if (std::optional<ShapeFault> fault = CheckTrackShape(run.file.track)) return fail(fault->error);
  int gates = 0;
  for (const TrackPiece& p : run.file.track.pieces) gates += p.checkpoint ? 1 : 0;
  // Gates count from 1 and 0 means the start, so a track with 3 gates accepts 0 to 3.
  if (run.checkpoint < 0 || run.checkpoint > gates)
    return fail(name + ": no checkpoint " + std::to_string(run.checkpoint) + " (the track has " +
                std::to_string(gates) + ")");
  if (run.returnScene.empty()) run.returnScene = "Main";
  // Stored before the load is requested, so it is in place when BeginSession runs.
  pending = std::move(run);
  world.scenes().Load("LevelsScene");
  return true;
}

int StarsForPlayerTrack(const TrackFile& file, float seconds) {
  // Written as a negated comparison so that NaN is turned away too.
  if (!file.verifiedTime || !(seconds > 0.0f)) return 0;
  const float v = *file.verifiedTime;
  // The bounds are strict: with a verified time of 40 s, 59 s earns three stars but exactly 60 s
  // earns two.
  if (seconds < v * kThreeStarsPerVerified) return 3;
  if (seconds < v * kTwoStarsPerVerified) return 2;
  return 1;
}

const PlayerTrackRun* PlayingPlayerTrack() {
  return playing ? &*playing : nullptr;
}

std::optional<PlayerTrackFinish> LastFinish() {
  return lastFinish;
}

namespace player_track {

void BeginSession() {
  playing = std::move(pending);
  // A moved-from optional still holds a value, so without this reset the next session would take
  // the run again.
  pending.reset();
}

void PlayAgain() {
  // A copy, so PlayingPlayerTrack stays valid until the next BeginSession.
  pending = playing;
}

void NoteFinish(float seconds) {
  if (!playing || playing->checkpoint != 0) return;
  lastFinish = PlayerTrackFinish{playing->file.id, ContentHash(playing->file.track), seconds};
}

void Reset() {
  pending.reset();
  playing.reset();
  lastFinish.reset();
}

}  // namespace player_track

}  // namespace skyramp
