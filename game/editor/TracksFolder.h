// SPDX-License-Identifier: GPL-3.0-or-later
// Where this run keeps the player's tracks: the default folder, the one
// beside a --profile file, or a throwaway folder for a --fresh run (whose
// profile is never saved either). main() sets it once at start.
#pragma once

#include <filesystem>

#include "game/tracks/MyTracks.h"

namespace skyramp {

void SetTracksFolder(std::filesystem::path dir);
// The folder set, else MyTracks::DefaultFolder().
const std::filesystem::path& TracksFolder();
inline MyTracks PlayerTracks() { return MyTracks(TracksFolder()); }

}  // namespace skyramp
