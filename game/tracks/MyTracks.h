// SPDX-License-Identifier: GPL-3.0-or-later
// The player's own tracks: one file per track, <folder>/<id>.json, in
// $XDG_DATA_HOME/skyramp/tracks/ (default ~/.local/share/skyramp/tracks/),
// or beside the profile a --profile run names. A file that cannot be read is
// skipped with a message and left as it is: never changed, moved or deleted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/tracks/TrackFile.h"

namespace skyramp {

class MyTracks {
 public:
  explicit MyTracks(std::filesystem::path dir);

  // The folder of the default profile; `profilePath` (a --profile file) puts
  // it beside that file instead.
  static std::filesystem::path DefaultFolder();
  static std::filesystem::path FolderBeside(const std::filesystem::path& profilePath);

  // The folder this run of the game keeps the player's tracks in, set at
  // start (beside the profile; a temporary one with --fresh, gone at exit).
  static void SetRunFolder(std::filesystem::path dir);
  static const std::filesystem::path& RunFolder();

  const std::filesystem::path& dir() const { return dir_; }

  // Every good track, by name; each bad file adds one message to `skipped`.
  // A file whose id is not its file name is skipped too (two files would
  // otherwise claim one track).
  std::vector<TrackFile> Load(std::vector<std::string>* skipped);
  // Writes <dir>/<id>.json atomically (the folder is made when missing). The
  // track must be one the reader takes back: a bad one is refused, unwritten.
  bool Save(const TrackFile& file, std::string* error);
  bool Remove(const std::string& id, std::string* error);
  // Gives the track `id` the name, its spaces at both ends left out, when the
  // reader would take it (plain text, 1..40 characters); saved at once. The
  // times stay: the road is the same.
  bool Rename(const std::string& id, const std::string& name, std::string* error);
  // A name as typed, its spaces at both ends left out, into `name`; why the
  // reader would refuse it ("the name is empty"), or "".
  static std::string CheckName(const std::string& typed, std::string* name);
  std::optional<TrackFile> Find(const std::string& id);

  // A fresh id and a start straight; not saved yet.
  TrackFile NewTrack(std::string name);
  // A copy with a fresh id and no verified time (it has not been driven as
  // this track); not saved yet.
  TrackFile CopyOf(const TrackFile& file, std::string name);
  TrackFile CopyOf(const TrackDescription& builtIn, std::string name);

  // The path of a track's file (a bad id: empty).
  std::filesystem::path PathOf(const std::string& id) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace skyramp
