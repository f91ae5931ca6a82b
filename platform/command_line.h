// SPDX-License-Identifier: GPL-3.0-or-later
// The skyramp command line, parsed into options. Kept apart from main() so
// the tests can check every accepted and refused form without a process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_settings.h"

namespace sky {

// A frame to save as a PNG once the run has gone on this many seconds.
struct ScreenshotAt {
  double seconds = 0.0;
  std::string path;
};

struct CommandLine {
  bool headless = false;
  bool fresh = false;                      // an in-memory profile, never saved
  std::optional<std::string> profilePath;  // unset: the default profile file
  std::optional<uint32_t> seed;            // unset: seeded from the clock
  std::optional<std::string> script;
  bool realtime = false;             // frames take wall time instead of 1/60 s each
  std::optional<std::string> scene;  // unset: the first scene of the build list
  std::optional<std::string> adSettings;  // unset: assets/settings/ads.json if it is there
  // The display options; given ones win over the stored settings for the run.
  bool fullscreen = false;
  bool windowed = false;  // --window
  bool vsync = true;
  int fpsCap = 0;  // frames per second at most; 0: the display's rate
  bool fpsCapGiven = false;
  std::vector<ScreenshotAt> screenshots;  // in time order
  std::optional<std::string> dataDir;     // unset: found next to the program
  bool gamesSignInFails = false;  // the games service refuses every sign-in
  bool gamesAppMissing = false;   // the games app counts as not installed
  bool verbose = false;           // the debug lines go to the terminal too
  std::optional<std::string> language;  // this run's language ("de", "qps"); unset: the profile's
  std::optional<std::string> scoresServer;  // checked; overrides the profile's "ScoresServer"
  // Track files, run without a window instead of the game: a level (GT1 …
  // IMP15 or a player's track id) written to a file, or a file checked and
  // added to the player's tracks.
  std::optional<std::string> exportLevel, exportFile;
  std::optional<std::string> importTrack;
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. On a bad argument returns
// nothing and sets `error` to a one-line message naming it. `--help` or
// `--version` anywhere wins over everything after it.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args,
                                            std::string& error);

// The display choices the command line makes for the run.
DisplayOverrides DisplayOverridesOf(const CommandLine& cl);

// The usage text, ending in a newline.
std::string_view CommandLineUsage();

}  // namespace sky
