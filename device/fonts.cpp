// SPDX-License-Identifier: GPL-3.0-or-later
// Font lookup: a short list of known places, first match wins.
#include "device/fonts.h"

#include <cstdlib>
#include <filesystem>

namespace sky::device {

// Builds lists of paths a font may lie at and tests them against the file system. Nothing is
// cached: the environment and the folders are read again at each call. The search for the main
// font stops at the first regular file, while the fallback search keeps each candidate that
// exists, in order, so its caller can try them one after another.
std::vector<std::string> FontCandidates(const std::string& assetDir) {
  std::vector<std::string> out;
  if (const char* env = std::getenv("SKYRAMP_FONT"); env && *env) out.emplace_back(env);
  // The file name is the outer loop, so a bold face in the last system folder still comes before a
  // regular one in the assets folder.
  for (const char* file : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) {
    if (!assetDir.empty()) out.push_back(assetDir + "/fonts/" + file);
    for (const char* dir :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu",
          "/usr/share/fonts/dejavu-sans-fonts", "/usr/local/share/fonts"})
      out.push_back(std::string(dir) + "/" + file);
  }
  return out;
}

std::string FindFontFile(const std::string& assetDir) {
  for (const std::string& path : FontCandidates(assetDir)) {
    // With an error code the test does not throw: a path that cannot be examined counts as absent
    // and the search goes on.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

std::vector<std::string> FallbackFontFiles() {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("SKYRAMP_FALLBACK_FONT"); env && *env) candidates.emplace_back(env);
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf",
                           "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                           "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"})
    candidates.emplace_back(path);
  std::vector<std::string> out;
  for (const std::string& path : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) out.push_back(path);
  }
  return out;
}

}  // namespace sky::device
