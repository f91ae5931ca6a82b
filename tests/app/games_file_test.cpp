// The built game keeps the games file beside the profile across restarts,
// and keeps it in memory only with --fresh.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace {

int RunGame(const std::string& env, const std::string& args, const std::string& script,
            std::string& log) {
  const std::string dir = skytest::TempDir();
  const std::string scriptPath = skytest::WriteTempFile("run.skr", script);
  const std::string logPath = dir + "/run.log";
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env + " " +
                          std::string(SKYRAMP_BINARY) + " --headless --seed 1 " + args +
                          " --script " + scriptPath + " >" + logPath + " 2>&1 </dev/null";
  const int status = std::system(cmd.c_str());
  std::ifstream in(logPath);
  log.assign((std::istreambuf_iterator<char>(in)), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr const char* kSignInAndPost =
    "until scene Main 20\n"
    "call GPGManager GPGSignIn\n"
    "frames 2\n"
    "expect key GPGLoggedIn == 1\n"
    "call GPGManager postScore 1234\n"
    "frames 2\n"
    "call GPGManager ShowLeaderboard\n"
    "frames 1\n"
    "expect text GamesLeaderboard/Card/Row1/Score == \"1,234\"\n";

TEST(GamesFile, ScoresOutliveARestartBesideTheProfileAndStayInMemoryWhenFresh) {
  const std::string dir = skytest::TempDir() + "/data";
  std::filesystem::create_directories(dir);
  const std::string profile = dir + "/profile.db";
  std::string log;
  ASSERT_EQ(RunGame("", "--profile " + profile, kSignInAndPost, log), 0) << log;
  EXPECT_TRUE(std::filesystem::exists(dir + "/games.db")) << log;

  // The next start signs in silently and finds the score in the file.
  ASSERT_EQ(RunGame("", "--profile " + profile,
                    "until scene Main 20\n"
                    "frames 3\n"
                    "call GPGManager ShowLeaderboard\n"
                    "frames 1\n"
                    "expect text GamesLeaderboard/Card/Row1/Score == \"1,234\"\n",
                    log),
            0)
      << log;

  // A damaged games file is moved aside, the player is told, the profile plays on.
  { std::ofstream(dir + "/games.db", std::ios::trunc) << "not a games file"; }
  ASSERT_EQ(RunGame("", "--profile " + profile,
                    "expect notice \"scores and achievements file was damaged\"\n"
                    "until scene Main 20\n"
                    "expect key GPGLoggedIn == 1\n",
                    log),
            0)
      << log;

  // --fresh: the same play, with nothing written anywhere.
  const std::string home = skytest::TempDir() + "/home";
  std::filesystem::create_directories(home);
  ASSERT_EQ(
      RunGame("HOME=" + home + " XDG_DATA_HOME=" + home + "/share", "--fresh", kSignInAndPost, log),
      0)
      << log;
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "--fresh wrote to " << home;
}

}  // namespace
