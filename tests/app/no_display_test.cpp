// SPDX-License-Identifier: GPL-3.0-or-later
// The built game asked for a window where none can open: it says why (the
// video driver tried, what failed, --headless) and exits 1 at once, instead
// of running on unseen on SDL's offscreen fallback.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/test_support.h"

namespace {

struct GameRun {
  int code = -1;
  std::string err;
};

// No display reachable at all; `env` sets the video driver, or none.
GameRun StartWithoutDisplay(const std::string& env) {
  const std::string errPath = skytest::TempDir() + "/stderr.txt";
  // The timeout ends a game that runs on without a window (status 124).
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env +
                          " SDL_AUDIODRIVER=dummy timeout 30 " + std::string(SKYRAMP_BINARY) +
                          " --fresh >/dev/null 2>" + errPath + " </dev/null";
  const int status = std::system(cmd.c_str());
  GameRun r;
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  std::ifstream in(errPath);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  return r;
}

TEST(NoDisplay, TheWindowedGameSaysWhyAndExitsOne) {
  struct Case {
    const char* env;
    const char* names;  // the driver the message names
  };
  const Case cases[] = {
      {"SDL_VIDEODRIVER=x11", "\"x11\" named by SDL_VIDEODRIVER"},
      {"SDL_VIDEODRIVER=no-such-driver", "\"no-such-driver\" named by SDL_VIDEODRIVER"},
      // SDL left to choose would settle on its offscreen driver.
      {"", "tried x11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    const GameRun r = StartWithoutDisplay(c.env);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("skyramp: cannot start:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  }
}

}  // namespace
