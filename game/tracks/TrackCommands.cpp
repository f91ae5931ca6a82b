// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting and importing track files.
#include "game/tracks/TrackCommands.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackFile.h"

namespace skyramp {

namespace fs = std::filesystem;

// Copies tracks between the game and standalone files, reporting each outcome as a result with a
// message. ExportTrack first tries the level as a built-in asset, parsed and wrapped as a track
// file by CopyOf, and otherwise looks it up among the player's tracks; both ways end in the same
// write. ImportTrack reads a file and saves it into the player's folder, changing the id when a
// different track holds it. ExportFolder and ExportFileName choose where and under what name a
// copy goes, and ExportCopy tries numbered names until one is free.
TrackCommandResult ExportTrack(const fs::path& assetDir, const std::optional<fs::path>& myTracks,
                               const std::string& level, const fs::path& file) {
  TrackFile out;
  if (const std::optional<std::string> asset = BuiltInTrackAsset(level)) {
    TrackDescription d;
    std::string error;
    if (!LoadTrackFile((assetDir / *asset).string(), *asset, d, error))
      return {false, "the level " + level + " cannot be read: " + error};
    MyTracks scratch(myTracks.value_or(fs::path()));
    out = scratch.CopyOf(d, d.name.empty() ? level : d.name);
    out.author = "Skyramp";
  } else {
    std::string id = level;
    // Ids typed in lower case are accepted: u3fa becomes U3FA. The loop raises just a to f, so the
    // leading u needs its own step.
    for (char& c : id)
      if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    if (id.size() > 1 && id[0] == 'u') id[0] = 'U';
    std::optional<TrackFile> found;
    if (myTracks && IsTrackId(id)) found = MyTracks(*myTracks).Find(id);
    if (!found)
      return {false, "no level '" + level +
                         "': name a built-in level (GT1 to GT15, IMP1 to IMP15) or one of " +
                         "your tracks by its id" +
                         (myTracks ? " (in " + myTracks->string() + ")"
                                   : std::string(" (none with --fresh)"))};
    out = std::move(*found);
  }
  std::string error;
  if (!WriteTrackFile(file, out, &error)) return {false, error};
  return {true, "wrote " + level + " (" + out.name + ") to " + file.string()};
}

TrackCommandResult ImportTrack(const fs::path& myTracks, const fs::path& file) {
  TrackFileRead read = ReadTrackFile(file);
  if (!read.file) return {false, read.error};
  TrackFile track = std::move(*read.file);
  MyTracks folder(myTracks);
  std::string note;
  if (std::optional<TrackFile> there = folder.Find(track.id)) {
    // Sameness is judged on the written text of both; when it matches, the import counts as a
    // success and saves nothing.
    if (TrackFileText(*there) == TrackFileText(track))
      return {true, file.string() + ": \"" + track.name + "\" is in your tracks already (" +
                        track.id + ")"};
    const std::string old = track.id;
    track.id = NewTrackId();
    note = " under a new id (another track of yours has its id " + old + ")";
  }
  std::string error;
  if (!folder.Save(track, &error)) return {false, file.string() + ": " + error};
  return {true, "added \"" + track.name + "\" (" + track.id + ") to your tracks in " +
                    myTracks.string() + note};
}

namespace {

// An absolute folder that is there, or nothing.
std::optional<fs::path> Folder(const std::string& path) {
  std::error_code ec;
  if (path.empty() || path[0] != '/' || !fs::is_directory(path, ec)) return std::nullopt;
  return fs::path(path);
}

// XDG_<key>_DIR from the environment, else from user-dirs.dirs, where it reads
// XDG_<key>_DIR="$HOME/Documents" (or an absolute path).
std::optional<fs::path> UserDir(const std::string& key, const std::string& home) {
  const std::string var = "XDG_" + key + "_DIR";
  // A variable that is set decides alone: when its folder is not there the result is nothing, and
  // user-dirs.dirs is not consulted.
  if (const char* env = std::getenv(var.c_str()); env && *env) return Folder(env);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path dirs =
      (config && *config == '/' ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
  std::ifstream in(dirs);
  for (std::string line; std::getline(in, line);) {
    // The prefix is two characters longer than var and the closing quote is one more, hence the +
    // 3. Without that test a line ending right after its opening quote would pass, as that quote
    // is also its last character.
    if (!line.starts_with(var + "=\"") || line.size() < var.size() + 3 || line.back() != '"')
      continue;
    std::string value = line.substr(var.size() + 2, line.size() - var.size() - 3);
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    return Folder(value);
  }
  return std::nullopt;
}

}  // namespace

fs::path ExportFolder() {
  const char* h = std::getenv("HOME");
  const std::string home = h && *h == '/' ? h : "";
  for (const char* key : {"DOCUMENTS", "DOWNLOAD"})
    if (std::optional<fs::path> dir = UserDir(key, home)) return *dir;
  if (std::optional<fs::path> dir = Folder(home)) return *dir;
  return fs::current_path();
}

std::string ExportFileName(const std::string& trackName, int copy) {
  std::string stem;
  // Leading spaces are dropped and a dot is replaced only in first place, so " ..a" becomes "-.a"
  // and "Loop: 3" becomes "Loop- 3".
  for (char c : trackName) {
    if (stem.empty() && c == ' ') continue;
    const bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                     c == '<' || c == '>' || c == '|' || (stem.empty() && c == '.');
    stem += bad ? '-' : c;
  }
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  if (stem.empty()) stem = "track";
  if (copy > 1) stem += " (" + std::to_string(copy) + ")";
  return stem + ".skyramp-track.json";
}

TrackCommandResult ExportCopy(const TrackFile& file, const fs::path& folder, fs::path* written) {
  // Past this many copies of one name something else is wrong.
  constexpr int kMostCopies = 1000;
  std::string error;
  for (int copy = 1; copy <= kMostCopies; ++copy) {
    const fs::path path = folder / ExportFileName(file.name, copy);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) continue;
    // Cleared so that the EEXIST test below sees the error of this write and not one left over
    // from an earlier call.
    errno = 0;
    if (WriteNewTrackFile(path, file, &error)) {
      if (written) *written = path;
      return {true, path.string()};
    }
    if (errno != EEXIST) return {false, error};  // taken since we looked: try the next
  }
  return {false, "cannot write into " + folder.string() + ": " +
                     (error.empty() ? "too many copies" : error)};
}

}  // namespace skyramp
