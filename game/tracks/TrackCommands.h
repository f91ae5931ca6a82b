// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line track commands, run without a window: a level written to
// a track file (--export-track) and a track file checked and added to the
// player's tracks (--import-track).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace skyramp {

struct TrackCommandResult {
  bool ok = false;
  std::string message;  // what was done, or what is wrong (naming the file)
};

// `level`: a built-in id (GT1 … IMP15), read from the data folder `assetDir`,
// or the id of one of the player's tracks in `myTracks` (none: no player tracks).
TrackCommandResult ExportTrack(const std::filesystem::path& assetDir,
                               const std::optional<std::filesystem::path>& myTracks,
                               const std::string& level, const std::filesystem::path& file);
// Adds the track in `file` to `myTracks` when the reader takes it; nothing
// is added otherwise. A track already there under its id is left as it is:
// the same track is not added twice, a different one under that id is added
// under a new id (so neither is lost).
TrackCommandResult ImportTrack(const std::filesystem::path& myTracks,
                               const std::filesystem::path& file);

}  // namespace skyramp
