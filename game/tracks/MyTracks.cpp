// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of the player's tracks.
#include "game/tracks/MyTracks.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace skyramp {

namespace fs = std::filesystem;

namespace {
// A local static is built on first use, so it does not depend on the order in which globals are
// set up. The path is empty until SetRunFolder is called.
fs::path& Run() {
  static fs::path dir;
  return dir;
}
}  // namespace

MyTracks::MyTracks(fs::path dir) : dir_(std::move(dir)) {}

void MyTracks::SetRunFolder(fs::path dir) {
  Run() = std::move(dir);
}

const fs::path& MyTracks::RunFolder() {
  return Run();
}

fs::path MyTracks::DefaultFolder() {
  // Only an absolute XDG path counts, as for the profile: a relative one would move with the
  // working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return fs::path(xdg) / "skyramp" / "tracks";
  // An unset or empty HOME falls back to the working folder.
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share" / "skyramp" / "tracks";
}

// A bare file name has an empty parent, so "profile.json" gives "./tracks".
fs::path MyTracks::FolderBeside(const fs::path& profilePath) {
  const fs::path parent = profilePath.parent_path();
  return (parent.empty() ? fs::path(".") : parent) / "tracks";
}

// The id is checked before it becomes part of a path; Save, Remove and Find take the empty result
// as a refusal.
fs::path MyTracks::PathOf(const std::string& id) const {
  if (!IsTrackId(id)) return {};
  return dir_ / (id + ".json");
}

std::vector<TrackFile> MyTracks::Load(std::vector<std::string>* skipped) {
  std::vector<TrackFile> out;
  std::error_code ec;
  if (!fs::is_directory(dir_, ec)) return out;  // no tracks made yet
  std::vector<fs::path> files;
  // The error_code forms keep a listing failure from throwing. Files found before the failure are
  // still loaded.
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  if (ec && skipped)
    skipped->push_back(dir_.string() + ": cannot be listed (" + ec.message() + ")");
  // Directory order is unspecified; sorting by path makes the order of the messages repeatable,
  // and that of tracks sharing a name.
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    TrackFileRead read = ReadTrackFile(path);
    if (!read.file) {
      if (skipped) skipped->push_back(read.error);
      continue;
    }
    if (path.stem().string() != read.file->id) {
      if (skipped)
        skipped->push_back(path.string() + ": its id " + read.file->id +
                           " is not its file name (a copy made by hand?)");
      continue;
    }
    out.push_back(std::move(*read.file));
  }
  // Names compare by character value, so "Zoo" comes before "apple". Being stable, the sort leaves
  // equal names in path order.
  std::stable_sort(out.begin(), out.end(),
                   [](const TrackFile& a, const TrackFile& b) { return a.name < b.name; });
  return out;
}

// Checks come first and the write last: the id, then a trial parse of the text, then the folder. A
// refused track therefore leaves an existing file as it was.
bool MyTracks::Save(const TrackFile& file, std::string* error) {
  const fs::path path = PathOf(file.id);
  if (path.empty()) {
    if (error) *error = "a track needs an id of \"U\" and 16 hex digits, not '" + file.id + "'";
    return false;
  }
  // Never keep what the reader would refuse at the next start.
  TrackFileRead check = ParseTrackFile(TrackFileText(file), path.string());
  if (!check.file) {
    if (error) *error = check.error;
    return false;
  }
  std::error_code ec;
  // An existing folder is not an error here, so this can run at each save.
  fs::create_directories(dir_, ec);
  if (ec) {
    if (error) *error = "cannot make the folder " + dir_.string() + ": " + ec.message();
    return false;
  }
  return WriteTrackFile(path, file, error);
}

bool MyTracks::Remove(const std::string& id, std::string* error) {
  const fs::path path = PathOf(id);
  std::error_code ec;
  // fs::remove also returns false when the file does not exist, but then leaves `ec` clear; the
  // message carries a system reason just for real failures.
  if (path.empty() || !fs::remove(path, ec)) {
    if (error)
      *error = "no track " + id + " in " + dir_.string() + (ec ? " (" + ec.message() + ")" : "");
    return false;
  }
  return true;
}

std::string MyTracks::CheckName(const std::string& typed, std::string* name) {
  // Spaces alone are trimmed, not tabs. For "  Loop 1 " the first kept index is 2 and the last 7,
  // so six characters remain; a name of nothing but spaces becomes empty.
  const size_t from = typed.find_first_not_of(' ');
  std::string trimmed =
      from == std::string::npos ? "" : typed.substr(from, typed.find_last_not_of(' ') - from + 1);
  // On a refusal `name` is left untouched.
  if (const std::string bad = CheckPlainText(trimmed, false); !bad.empty())
    return "the name " + bad;
  if (name) *name = std::move(trimmed);
  return {};
}

bool MyTracks::Rename(const std::string& id, const std::string& name, std::string* error) {
  std::string trimmed;
  if (const std::string bad = CheckName(name, &trimmed); !bad.empty()) {
    if (error) *error = bad;
    return false;
  }
  std::optional<TrackFile> file = Find(id);
  if (!file) {
    if (error) *error = "no track " + id + " in " + dir_.string();
    return false;
  }
  // The name is stored twice, in the file and in its track, and both must change together.
  file->name = trimmed;
  file->track.name = trimmed;
  return Save(*file, error);
}

// A missing file, an unreadable one and one holding another id all give nullopt, so Rename reports
// each of them as "no track".
std::optional<TrackFile> MyTracks::Find(const std::string& id) {
  const fs::path path = PathOf(id);
  if (path.empty()) return std::nullopt;
  TrackFileRead read = ReadTrackFile(path);
  if (!read.file || read.file->id != id) return std::nullopt;
  return std::move(read.file);
}

TrackFile MyTracks::NewTrack(std::string name) {
  TrackFile f;
  f.id = NewTrackId();
  f.name = PlainTextPrefix(name);
  f.gameVersion = std::string(GameVersion());
  TrackPiece start;
  start.type = PieceType::Straight;
  start.length = 40.0f;
  start.barriers = true;
  f.track.pieces.push_back(start);
  f.track.name = f.name;
  return f;
}

// Starts from the whole file, then replaces what belongs to the original: id, name, game version
// and verified time.
TrackFile MyTracks::CopyOf(const TrackFile& file, std::string name) {
  TrackFile f = file;
  f.id = NewTrackId();
  f.name = PlainTextPrefix(name);
  f.gameVersion = std::string(GameVersion());
  f.verifiedTime.reset();
  f.track.name = f.name;
  return f;
}

// Wraps the bare description in a default TrackFile and lets the other overload fill in the id,
// name and version.
TrackFile MyTracks::CopyOf(const TrackDescription& builtIn, std::string name) {
  TrackFile f;
  f.track = builtIn;
  return CopyOf(f, std::move(name));
}

}  // namespace skyramp
