// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line track commands, run without a window: a level written to
// a track file (--export-track) and a track file checked and added to the
// player's tracks (--import-track).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/tracks/TrackFile.h"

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

// Where EXPORT puts a copy for the player to find: the documents folder
// (XDG_DOCUMENTS_DIR, from the environment or the user-dirs.dirs file), else
// the download folder, else the home folder; only an absolute folder that is
// there counts.
std::filesystem::path ExportFolder();
// The file name a track is exported under: its name with the characters a
// file name cannot hold (or should not: '/', '\\', a leading dot, ...) made
// '-', then ".skyramp-track.json"; " (2)", " (3)" ... before that for the
// `copy`-th file of that name.
std::string ExportFileName(const std::string& trackName, int copy);
// Writes `file` into `folder` under its export name, never over a file that
// is there (the first free " (N)" is taken); the message names the file.
TrackCommandResult ExportCopy(const TrackFile& file, const std::filesystem::path& folder,
                              std::filesystem::path* written = nullptr);

}  // namespace skyramp
