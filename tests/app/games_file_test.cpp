// SPDX-License-Identifier: GPL-3.0-or-later
// The built game and its files: the games file is kept beside the profile
// across restarts and in memory with a profile kept in memory; a profile or
// games file of a newer version stops the game and is left as it is.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/test_support.h"

namespace {

// `env` may also change the folder the game starts in ("cd DIR &&").
int RunGame(const std::string& env, const std::string& args, const std::string& script,
            std::string& log, bool headless = true) {
  const std::string dir = skytest::TempDir();
  const std::string scriptPath = skytest::WriteTempFile("run.skr", script);
  const std::string logPath = dir + "/run.log";
  const std::string cmd = env + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          std::string(SKYRAMP_BINARY) + (headless ? " --headless" : "") +
                          " --seed 1 " + args + " --script " + scriptPath + " >" + logPath +
                          " 2>&1 </dev/null";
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

// A games file changed by hand: rows this game never writes (a score of the
// lowest 64-bit value, a score that is text, progress past 100, an unlock
// in year 3 billion) are left out of the screens with a log line; the
// player's own rows still show.
TEST(GamesFile, ValuesOutOfRangeInTheFileAreLeftOutOfTheScreens) {
  const std::string dir = skytest::TempDir() + "/tampered";
  std::filesystem::create_directories(dir);
  const std::string profile = dir + "/profile.db";
  std::string log;
  ASSERT_EQ(RunGame("", "--profile " + profile, kSignInAndPost, log), 0) << log;

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/games.db").c_str(), &db), SQLITE_OK);
  const char* tamper =
      "INSERT INTO accounts VALUES('intruder', 'intruder', 'Intruder', 0);"
      "INSERT INTO scores(board, account, score, posted) VALUES"
      " ('skyramp_total_score', 'intruder', -9223372036854775808, 5),"
      " ('skyramp_total_score', 'intruder', 'lots', 5);"
      "INSERT INTO achievements SELECT id, 'skyramp_achievement_01', 1e308, NULL, 0 FROM accounts"
      " WHERE id != 'intruder';"
      "INSERT INTO achievements SELECT id, 'skyramp_achievement_02', 100, 99999999999999999, 0"
      " FROM accounts WHERE id != 'intruder';"
      "INSERT INTO achievements SELECT id, 'skyramp_achievement_03', 40, NULL, 0 FROM accounts"
      " WHERE id != 'intruder';";
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, tamper, nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_close(db);

  ASSERT_EQ(
      RunGame(
          "", "--profile " + profile,
          "until scene Main 20\n"
          "frames 3\n"
          "call GPGManager ShowLeaderboard\n"
          "frames 1\n"
          "expect text GamesLeaderboard/Card/Row1/Score == \"1,234\"\n"
          "expect inactive GamesLeaderboard/Card/Row2\n"
          "expect log \"2 score row(s) of skyramp_total_score\"\n"
          "press Close\n"
          "frames 1\n"
          "call GPGManager ShowAchievement\n"
          "frames 1\n"
          "expect text GamesAchievements/Card/Subtitle == \"0 of 23 unlocked   (page 1 of 3)\"\n"
          "expect text GamesAchievements/Card/Row1/Status == \"Locked\"\n"
          "expect text GamesAchievements/Card/Row2/Status == \"Locked\"\n"
          "expect text GamesAchievements/Card/Row3/Status == \"Locked (40%)\"\n"
          "expect log \"2 achievement row(s)\"\n",
          log),
      0)
      << log;
}

// `--profile ""` keeps the profile in memory, and so the games file: nothing
// is written to the folder the game was started in.
TEST(GamesFile, AProfileWithNoPathKeepsTheGamesFileInMemoryToo) {
  const std::string cwd = skytest::TempDir() + "/started-here";
  std::filesystem::create_directories(cwd);
  std::string log;
  ASSERT_EQ(RunGame("cd " + cwd + " &&", "--profile ''",
                    "expect notice \"will not be saved\"\n" + std::string(kSignInAndPost), log),
            0)
      << log;
  EXPECT_TRUE(std::filesystem::is_empty(cwd)) << "the game wrote to the folder it was started in";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void SetFormat(const std::string& path, int version) {
  const std::string sql = "PRAGMA user_version=" + std::to_string(version);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// After a downgrade: the game says which file a newer version wrote and
// stops, headless or in the window (where, without a display, there is no
// box to show), and neither file changes. --fresh still plays.
TEST(GamesFile, AFileOfANewerVersionStopsTheGameAndIsLeftAsItIs) {
  for (const char* newer : {"profile.db", "games.db"}) {
    SCOPED_TRACE(newer);
    const std::string dir = skytest::TempDir() + "/newer-" + newer;
    std::filesystem::create_directories(dir);
    const std::string profile = dir + "/profile.db";
    std::string log;
    ASSERT_EQ(RunGame("", "--profile " + profile, kSignInAndPost, log), 0) << log;
    SetFormat(dir + "/" + newer, 3);
    const auto before = [&] {  // name -> hash of the bytes
      std::map<std::string, size_t> files;
      for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] = std::hash<std::string>{}(ReadAll(e.path().string()));
      return files;
    };
    const auto original = before();
    for (const bool headless : {true, false}) {
      SCOPED_TRACE(headless ? "headless" : "window");
      // No display: the window run cannot wait on a message box here.
      EXPECT_EQ(RunGame("env -u DISPLAY -u WAYLAND_DISPLAY", "--profile " + profile, "frames 1\n", log, headless), 1)
          << log;
      EXPECT_NE(log.find("cannot start: "), std::string::npos) << log;
      EXPECT_NE(log.find(dir + "/" + newer), std::string::npos) << log;
      EXPECT_NE(
          log.find("written by a newer version of Skyramp (format 3; this version reads format 1)"),
          std::string::npos)
          << log;
      EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
      EXPECT_EQ(log.find("scene "), std::string::npos) << "the game started: " << log;
      EXPECT_EQ(before(), original) << "a file was changed, moved or added";
    }
  }
  // The default profile, newer: refused, unless the player asks for a fresh one.
  const std::string xdg = skytest::TempDir() + "/newer-default";
  std::filesystem::create_directories(xdg + "/skyramp");
  std::filesystem::copy_file(skytest::TempDir() + "/newer-profile.db/profile.db",
                             xdg + "/skyramp/profile.db");
  std::string log;
  EXPECT_EQ(RunGame("XDG_DATA_HOME=" + xdg, "", "until scene Main 20\n", log), 1) << log;
  EXPECT_EQ(RunGame("XDG_DATA_HOME=" + xdg, "--fresh", "until scene Main 20\n", log), 0) << log;
}

}  // namespace
