// The built game keeps the games file beside the profile across restarts,
// and keeps it in memory only with --fresh.
#include <gtest/gtest.h>
#include <sqlite3.h>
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

}  // namespace
