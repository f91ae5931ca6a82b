// SPDX-License-Identifier: GPL-3.0-or-later
// A player's track as kept on disk: a header and the same description format
// the built-in levels are generated from (TrackDescription.h).
//
//   { "format": 1, "id": "U0123456789ABCDEF", "name": "My Loop", "author": "Ann",
//     "gameVersion": "0.1.0", "verifiedTime": 31.25,
//     "track": { "name": "My Loop", "width": 10, "start": [0, 40, 0], "pieces": [...] } }
//
// Everything in a file is checked before it is used: a file larger than
// kMaxTrackFileBytes is refused unread, the header's fields have their own
// ranges, the track is read with the player's limits (kPlayerTrackLimits)
// and must lay out (no gap it cannot jump, no road running into itself).
// Nothing in a file is a path: the file's own id names where it is kept.
//
// To drive one in the level session, from the start or from a checkpoint:
// skyramp::PlayPlayerTrack(world, {file, checkpoint, returnScene}, &error)
// in game/session/PlayerTrackPlay.h.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/tracks/TrackDescription.h"

namespace skyramp {

constexpr int kTrackFormat = 1;                         // the format this game writes and reads
constexpr size_t kMaxTrackFileBytes = size_t(1) << 20;  // 1 MB
constexpr size_t kMaxTrackNameLength = 40;              // characters (UTF-8 code points)
// A track being built has no finish yet; one with a verified time must have one.
constexpr TrackLimits kPlayerTrackLimits{2000, 20000.0f, false};

struct TrackFile {
  int format = kTrackFormat;  // the file format's version
  std::string id;             // "U" + 16 hex digits, made once when the track is new
  std::string name;           // plain text, 1..40 characters
  std::string author;         // plain text, 0..40 characters
  std::string gameVersion;    // the game version that wrote it
  std::optional<float>
      verifiedTime;  // seconds of the finished run that proved it; none: not playable yet
  TrackDescription track;
};

struct TrackFileRead {
  std::optional<TrackFile> file;
  std::string error;  // names the file and what is wrong
};

// Reads a track file's text; `fileName` is what messages call it.
TrackFileRead ParseTrackFile(std::string_view text, const std::string& fileName);
// Reads the file at `path` (its size checked before reading); messages name the path.
TrackFileRead ReadTrackFile(const std::filesystem::path& path);
// The file's JSON, which ParseTrackFile reads back into the same TrackFile.
std::string TrackFileText(const TrackFile& file);
// Writes a temporary file beside `path`, syncs it, then renames it over
// `path`: a crash leaves the old file or the new one, never half of one.
bool WriteTrackFile(const std::filesystem::path& path, const TrackFile& file, std::string* error);
// The same, where no file is at `path`: one there is never replaced (the
// error then says the file exists).
bool WriteNewTrackFile(const std::filesystem::path& path, const TrackFile& file,
                       std::string* error);

// Changes with any edit that changes what is driven (pieces, pick-ups, the
// start); the name does not count. 16 hex digits.
std::string ContentHash(const TrackDescription& track);

// True for "U" and 16 hex digits (upper case): the only ids a file may carry.
bool IsTrackId(std::string_view id);
// A new random id.
std::string NewTrackId();
// Names and authors: no control characters, valid UTF-8, at most 40
// characters; an empty text when `mayBeEmpty`. Why not, or "".
std::string CheckPlainText(std::string_view text, bool mayBeEmpty);
// Cut to the first 40 characters, control characters left out (for names made
// from another, like "Copy of ...").
std::string PlainTextPrefix(std::string_view text);

// The game version this build writes into its files.
std::string_view GameVersion();

// The built-in level `levelId` ("GT1" … "GT15", "IMP1" … "IMP15", any case)
// as its track asset ("tracks/gt01.json"), or nothing.
std::optional<std::string> BuiltInTrackAsset(std::string_view levelId);

}  // namespace skyramp
