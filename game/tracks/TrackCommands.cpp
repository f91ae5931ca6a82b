// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting and importing track files.
#include "game/tracks/TrackCommands.h"

#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackFile.h"

namespace skyramp {

namespace fs = std::filesystem;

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

}  // namespace skyramp
