// SPDX-License-Identifier: GPL-3.0-or-later
// Where the game's data (scenes, sounds, sprites, tracks) lives: an explicit
// folder from the command line or the environment, else next to the
// executable in an installed layout, else the source tree for a run straight
// from the build folder. Kept apart from main() so every layout can be tested
// on a temporary tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sky {

// The environment variable that names the data folder (below --data).
inline constexpr const char* kDataDirEnv = "SKYRAMP_DATA";

struct DataDirSearch {
  std::optional<std::string> flag;  // --data DIR
  std::optional<std::string> env;   // the value of SKYRAMP_DATA, if set and not empty
  std::string executable;           // the running program's path; empty if unknown
  // Data folders relative to the executable's folder, in the order tried
  // (the layout the build installs first, then the usual ones).
  std::vector<std::string> installedRelative;
  // A run from the build folder: when the executable sits in `buildDir`, the
  // source tree's `sourceDataDir` is tried last. Either empty: never.
  std::string buildDir;
  std::string sourceDataDir;
};

struct DataDirResult {
  std::string dir;                  // empty when no candidate holds the data
  std::vector<std::string> looked;  // every place tried, with why it was tried
  std::string error;                // set when `dir` is empty: what to tell the player
};

// A folder holds the data when it has the build list, build.json. An explicit
// folder (--data, then SKYRAMP_DATA) is the only place tried: a wrong one is
// an error, never silently replaced by another copy of the data.
DataDirResult FindDataDir(const DataDirSearch& search);

// The installed relative data folders of this build, in the order tried.
std::vector<std::string> InstalledDataRelative(const std::string& configured);

// The search every program of ours makes: `flag` (--data), then SKYRAMP_DATA,
// then next to the program (`argv0`; `configuredRelative` first), then the
// source tree when the program runs from its build folder.
DataDirSearch StandardDataDirSearch(std::optional<std::string> flag, const char* argv0,
                                    const std::string& configuredRelative, std::string buildDir,
                                    std::string sourceDataDir);

// The running program's path (from /proc/self/exe), else `argv0` made absolute.
std::string ExecutablePath(const char* argv0);

}  // namespace sky
