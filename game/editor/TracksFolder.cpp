// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/editor/TracksFolder.h"

#include <optional>

namespace skyramp {

namespace {
// A function-local static is built on first use, so a call during static initialisation still
// finds it ready.
std::optional<std::filesystem::path>& Folder() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}
}  // namespace

void SetTracksFolder(std::filesystem::path dir) { Folder() = std::move(dir); }

const std::filesystem::path& TracksFolder() {
  // The default is stored once looked up, so later calls return the same path.
  if (!Folder()) Folder() = MyTracks::DefaultFolder();
  return *Folder();
}

}  // namespace skyramp
