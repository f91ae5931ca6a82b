// SPDX-License-Identifier: GPL-3.0-or-later
// The games file: accounts of the profiles of one folder, scores and
// achievement progress; restarts, damage, an unwritable folder, and two
// games writing at once while being killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/games_store.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "tests/test_support.h"

namespace sky {
namespace {

// Runs the games store on real files in temporary folders. The first tests work in one process:
// scores and progress are queued, Commit writes them and returns their outcomes, and a reopened
// store or the folder's content shows what was kept. The durability tests fork separate processes
// that open or write one file at the same time, and one of them kills its writers at random
// moments. What those writers left is read through SQLite directly, so the check does not lean on
// the store's own reading.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The moved-aside copies of a file (their side files not counted).
std::vector<std::string> DamagedBeside(const std::string& path) {
  std::vector<std::string> out;
  const auto p = std::filesystem::path(path);
  // The rfind at position 0 is a prefix test, so a name such as "games.db.damaged-1" counts.
  // Leaving out SQLite's side files makes one moved database count once.
  for (const auto& e : std::filesystem::directory_iterator(p.parent_path()))
    if (const std::string name = e.path().filename().string();
        name.rfind(p.filename().string() + ".damaged-", 0) == 0 &&
        name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos &&
        name.find("-journal") == std::string::npos)
      out.push_back(e.path().string());
  return out;
}

TEST(GamesStore, ProfilesOfAFolderShareItAndEachKeepsItsAccountScoresAndFirstUnlock) {
  const std::string path = skytest::TempDir() + "/games.db";
  std::string firstId;
  {
    auto store = GamesStore::Open(path);
    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->warning().empty()) << store->warning();
    int64_t now = 1000;
    // The clock reads the local variable by reference, so assigning to it later changes the time
    // the store stamps on rows.
    store->clock = [&] { return now; };
    const auto a = store->AccountFor("profile", "Sam");
    const auto b = store->AccountFor("second", "Sam");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "Sam");
    EXPECT_EQ(b->name, "Sam (second)") << "the profile's name tells two players of one name apart";
    EXPECT_NE(a->id, b->id);
    firstId = a->id;

    store->QueueScore(a->id, "board", 300);
    store->QueueScore(b->id, "board", 500);
    store->QueueScore(a->id, "board", 800);
    store->QueueScore(a->id, "other", 9999);
    store->QueueProgress(a->id, "ach", 100.0);
    auto outcomes = store->Commit();
    // Outcomes come back in the order of queueing, across accounts and kinds, so index 4 is the
    // progress queued last.
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_TRUE(outcomes[4].newlyUnlocked);

    now = 2000;
    store->QueueProgress(a->id, "ach", 100.0);  // unlocked again
    store->QueueProgress(a->id, "half", 40.0);
    store->QueueProgress(a->id, "half", 10.0);  // progress never goes back
    outcomes = store->Commit();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[0].newlyUnlocked) << "the pop-up is for the first unlock only";
  }
  // A restart reads it all back from the file.
  auto store = GamesStore::Open(path);
  // The account is found by its profile, so the name offered this time is ignored and the stored
  // "Sam" stays.
  const auto again = store->AccountFor("profile", "Someone Else");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, firstId);
  EXPECT_EQ(again->name, "Sam");
  const auto board = store->Leaderboard("board");
  ASSERT_EQ(board.size(), 2u) << "one line per profile";
  EXPECT_EQ(board[0].accountId, firstId);
  // Of this profile's posts, 300 and 800, the board shows the best. The 9999 went to another board
  // and must not appear here.
  EXPECT_EQ(board[0].score, 800);
  EXPECT_EQ(board[0].rank, 1);
  EXPECT_EQ(board[0].postedAt, 1000);
  EXPECT_EQ(board[1].name, "Sam (second)");
  EXPECT_EQ(board[1].rank, 2);
  const auto states = store->Achievements(firstId);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].id, "ach");
  ASSERT_TRUE(states[0].unlockedAt);
  EXPECT_EQ(*states[0].unlockedAt, 1000) << "an unlock keeps its first time";
  EXPECT_EQ(states[1].id, "half");
  EXPECT_DOUBLE_EQ(states[1].progress, 40.0);
  // Progress stopped at 40, short of 100, so there is no unlock time.
  EXPECT_FALSE(states[1].unlockedAt);
}

TEST(GamesStore, ADamagedFileIsMovedAsideWithoutTouchingTheProfile) {
  struct Case {
    const char* what;
    std::function<void(const std::string& games, const std::string& profile)> damage;
  };
  const Case cases[] = {
      {"not a database",
       [](const std::string& g, const std::string&) { std::ofstream(g) << "hello, not sqlite"; }},
      {"the profile's file under the games name",
       [](const std::string& g, const std::string& p) { std::filesystem::copy_file(p, g); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = skytest::TempDir() + "/" + std::to_string(&c - cases);
    std::filesystem::create_directories(dir);
    const std::string profile = dir + "/profile.db", games = dir + "/games.db";
    {
      auto p = ProfileStore::Open(profile);
      p->SetInt("Score", 42);
    }
    const std::string profileBytes = ReadBytes(profile);
    c.damage(games, profile);

    auto store = GamesStore::Open(games);
    EXPECT_TRUE(store->persistent());
    EXPECT_NE(store->warning().find("damaged"), std::string::npos) << store->warning();
    EXPECT_EQ(DamagedBeside(games).size(), 1u);
    const auto account = store->AccountFor("profile", "Sam");
    ASSERT_TRUE(account) << "a fresh file took its place";
    EXPECT_EQ(ReadBytes(profile), profileBytes) << "the profile is not touched";
    EXPECT_EQ(ProfileStore::Open(profile)->GetInt("Score"), 42);
  }
}

// Written by a newer version: kept for it exactly as it is, whether the game
// would have opened it for writing or only read it (a profile kept in memory).
TEST(GamesStore, AFileOfANewerFormatIsLeftAsItIsAndRefused) {
  const std::string dir = skytest::TempDir() + "/newer";
  std::filesystem::create_directories(dir);
  const std::string games = dir + "/games.db";
  {
    auto store = GamesStore::Open(games);
    const auto account = store->AccountFor("profile", "Sam");
    ASSERT_TRUE(account);
    store->QueueScore(account->id, "board", 99);
    store->Commit();
  }
  sqlite3* db = nullptr;
  sqlite3_open(games.c_str(), &db);
  sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const std::string bytes = ReadBytes(games);
  for (const bool forWriting : {true, false}) {
    SCOPED_TRACE(forWriting ? "opened" : "read into memory");
    auto store = forWriting ? GamesStore::Open(games) : GamesStore::ReadInMemory(games);
    EXPECT_TRUE(store->writtenByNewerVersion());
    EXPECT_FALSE(store->persistent());
    EXPECT_NE(
        store->warning().find("newer version of Skyramp (format 7; this version reads format 1)"),
        std::string::npos)
        << store->warning();
    EXPECT_TRUE(store->Leaderboard("board").empty());
    store.reset();
    EXPECT_EQ(ReadBytes(games), bytes);
    EXPECT_TRUE(DamagedBeside(games).empty());
  }
}

TEST(GamesStore, AFolderThatCannotBeMadeKeepsScoresInMemoryWithAWarning) {
  // An ordinary file stands where the folder should be. Unlike a folder without write permission,
  // this stops even a test run as root.
  const std::string blocker = skytest::WriteTempFile("not-a-folder", "x");
  auto store = GamesStore::Open(blocker + "/games.db");
  EXPECT_FALSE(store->persistent());
  EXPECT_NE(store->warning().find("will not be saved"), std::string::npos) << store->warning();
  const auto account = store->AccountFor("profile", "Sam");
  ASSERT_TRUE(account);
  store->QueueScore(account->id, "board", 10);
  EXPECT_EQ(store->Commit().size(), 1u);
  EXPECT_EQ(store->Leaderboard("board").size(), 1u);
}

// --- two games writing at once, killed at random moments ---------------------------

constexpr const char* kBoard = "board";

// One game on one profile: posts 1, 2, 3, ... and the matching progress in the
// same commit, continuing from what the file holds, until killed.
[[noreturn]] void PostUntilKilled(const std::string& path, const std::string& profile) {
  Log::SetEcho(false);
  auto store = GamesStore::Open(path);
  if (!store->persistent() || !store->warning().empty()) {
    std::fprintf(stderr, "writer: %s\n", store->warning().c_str());
    // The parent expects death by signal, so an ordinary exit with this code fails the test. _exit
    // leaves without running the exit handlers the child inherited from the test program.
    _exit(3);
  }
  // An empty result can mean that the other writer holds the file, so the loop below asks until it
  // gets an account.
  std::optional<GamesAccount> account;
  while (!(account = store->AccountFor(profile, "Sam"))) std::this_thread::yield();
  // Scores only rise, so the best line on the board is also the last post committed: a best of 41
  // resumes at 42. A profile without a line starts at 1.
  int64_t next = 1;
  for (const LeaderboardLine& l : store->Leaderboard(kBoard))
    if (l.accountId == account->id) next = l.score + 1;
  for (;; ++next) {
    // The score and its progress are queued before one Commit, so a kill must leave both or
    // neither. An empty Commit has written nothing and keeps the queue, so the retry does not
    // queue them again.
    store->QueueScore(account->id, kBoard, next);
    store->QueueProgress(account->id, "ach", static_cast<double>(std::min<int64_t>(next, 100)));
    while (store->Commit().empty()) std::this_thread::yield();  // the other game holds the lock
    // One commit a frame, as the game does (a fast frame), so neither game
    // holds the file all the time.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// What the file holds for one profile. The flag stays true only while the nth row, in order of id,
// has score n.
struct Posted {
  int64_t count = 0;
  bool contiguous = true;
  double progress = 0.0;
};

std::map<std::string, Posted> ReadPosts(const std::string& path) {
  std::map<std::string, Posted> out;
  sqlite3* db = nullptr;
  // Opened without the create flag, so a missing file is an error and not a new empty database.
  // Write access lets SQLite recover from a journal that a killed writer left behind.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
  EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
  sqlite3_finalize(s);
  if (sqlite3_prepare_v2(db,
                         "SELECT a.profile, s.score FROM scores s JOIN accounts a ON a.id = "
                         "s.account ORDER BY s.id",
                         -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      Posted& p = out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))];
      // The count still excludes this row, so scores 1, 2, 3 pass, while 1, 2, 4 fails at 4
      // because 3 was due. Once false, the flag stays false.
      p.contiguous = p.contiguous && sqlite3_column_int64(s, 1) == p.count + 1;
      ++p.count;
    }
  }
  // A failed prepare leaves a null statement, which sqlite3_finalize accepts.
  sqlite3_finalize(s);
  if (sqlite3_prepare_v2(
          db,
          "SELECT a.profile, h.progress FROM achievements h JOIN accounts a ON a.id = h.account",
          -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW)
      out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))].progress =
          sqlite3_column_double(s, 1);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// Games started together on a folder without a games file: each must open
// the file another is setting up, never take it for a damaged one. The
// starts are staggered by a few hundred microseconds, as real starts are, so
// that one game looks at the file at every moment of another's set-up.
TEST(GamesStoreDurability, GamesCreatingTheFileAtOnceAllKeepIt) {
  std::mt19937 rng(20270101);
  std::uniform_int_distribution<int> staggerUs(0, 1500);
  int failed = 0;
  for (int round = 0; round < 60; ++round) {
    const std::string dir = skytest::TempDir() + "/race" + std::to_string(round);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/games.db";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::fflush(nullptr);
    pid_t children[3];
    for (pid_t& child : children) {
      const int stagger = staggerUs(rng);
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Log::SetEcho(false);
        char c;
        close(go[1]);
        if (read(go[0], &c, 1) != 0) _exit(4);  // all start when the pipe closes
        std::this_thread::sleep_for(std::chrono::microseconds(stagger));
        auto store = GamesStore::Open(path);
        _exit(store->persistent() && store->warning().empty() ? 0 : 3);
      }
    }
    close(go[0]);
    close(go[1]);  // end of file: every reader wakes at once
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(DamagedBeside(path).empty()) << "round " << round << ": the new file was moved aside";
    for (const auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos)
          << "round " << round << ": a temporary copy was left: " << e.path();
  }
  EXPECT_EQ(failed, 0) << "games that kept their scores in memory only";
}

// A game killed while making the file leaves its half-made copy under a
// temporary name; the next game to make the file clears it away.
TEST(GamesStoreDurability, AHalfMadeFileOfAKilledGameIsCleared) {
  const std::string dir = skytest::TempDir() + "/half-made";
  std::filesystem::create_directories(dir);
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string stale = dir + "/games.db.new-" + std::to_string(gone) + "-0badf00d";
  const std::string live = dir + "/games.db.new-" + std::to_string(getpid()) + "-0badf00d";
  std::ofstream(stale) << "half";
  std::ofstream(live) << "being made";

  ASSERT_TRUE(GamesStore::Open(dir + "/games.db")->persistent());

  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live)) << "a game still making its copy lost it";
}

// An empty games file (left by a game killed in its first moment) that
// another game is setting up in place: pages of it are in the file, its
// -journal is live. That game holds the write lock, so the file is waited for,
// never taken for a file that is not a database, or one with a hot journal.
TEST(GamesStoreDurability, AFileAnotherGameIsSettingUpIsWaitedForNotMovedAside) {
  const std::string dir = skytest::TempDir() + "/setting-up";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/games.db";
  std::ofstream(path).close();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // A tiny cache spills the first pages into the file before the commit.
    const int rc = sqlite3_exec(
        db,
        "PRAGMA cache_size=2; BEGIN IMMEDIATE; CREATE TABLE t(body TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO t SELECT printf('%.500c', 'a') FROM n;",
        nullptr, nullptr, nullptr);
    if (write(ready[1], rc == SQLITE_OK ? "1" : "0", 1) != 1) _exit(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr,
                 nullptr);  // its set-up fails: the file is empty again
    sqlite3_close(db);
    _exit(0);
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, '1');
  ASSERT_GT(ReadBytes(path).size(), 0u) << "nothing reached the file before the commit";
  ASSERT_GT(ReadBytes(path + "-journal").size(), 0u);
  Log::ClearRecent();

  auto store = GamesStore::Open(path);

  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(DamagedBeside(path).empty())
      << "the file was moved aside while the other game had it open";
  EXPECT_TRUE(store->persistent());
  EXPECT_TRUE(store->warning().empty()) << store->warning();
  EXPECT_TRUE(store->AccountFor("profile", "Sam"));
}

TEST(GamesStoreDurability, TwoGamesKilledMidWriteKeepWholeCommitsAndEachOthersRows) {
  const std::string path = skytest::TempDir() + "/games.db";
  // The fixed seed repeats the same series of delays in each run, though where a kill lands still
  // depends on scheduling.
  std::mt19937 rng(20261224);
  std::uniform_int_distribution<int> delayUs(2000, 60000);
  // Posts seen per profile at the end of the previous round. The file is kept between rounds, so
  // these counts may only grow.
  std::map<std::string, int64_t> last;
  int roundsWithProgress = 0;
  // The file is set up before the writers start: this test is about kills
  // mid-write (two games creating one file at once have the test above).
  ASSERT_TRUE(GamesStore::Open(path)->persistent());
  for (int round = 0; round < 30 && !HasFatalFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::fflush(nullptr);
    pid_t children[2];
    const char* profiles[2] = {"profile", "second"};
    for (int i = 0; i < 2; ++i) {
      children[i] = fork();
      ASSERT_GE(children[i], 0);
      // The call never returns, so a child cannot fall through and go on with the parent's loop.
      if (children[i] == 0) PostUntilKilled(path, profiles[i]);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    // Both are killed before either is waited for, so one does not run on alone. Both are reaped
    // before the file is read, so nothing is still writing to it.
    for (pid_t child : children) kill(child, SIGKILL);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status))
          << "a writer stopped by itself, exit code " << WEXITSTATUS(status);
    }
    bool progressed = false;
    for (const auto& [profile, posted] : ReadPosts(path)) {
      EXPECT_TRUE(posted.contiguous) << profile << ": a post was lost or doubled";
      EXPECT_GE(posted.count, last[profile]) << profile << ": committed posts were lost";
      // Progress follows the number of posts up to 100: 57 posts go with 57, and 250 with 100. A
      // profile with progress but no score has a count of 0 and fails here too.
      EXPECT_DOUBLE_EQ(posted.progress, static_cast<double>(std::min<int64_t>(posted.count, 100)))
          << profile << ": a post without its progress, or the other way round";
      progressed = progressed || posted.count > last[profile];
      last[profile] = posted.count;
    }
    roundsWithProgress += progressed;
  }
  // One round with new posts is enough, since a delay near 2 ms may kill both writers before their
  // first commit.
  EXPECT_GT(roundsWithProgress, 0) << "the writers never committed";
  EXPECT_GT(last["profile"], 0);
  EXPECT_GT(last["second"], 0);
  RecordProperty("posts", std::to_string(last["profile"]) + "+" + std::to_string(last["second"]));

  auto store = GamesStore::Open(path);
  EXPECT_TRUE(store->persistent());
  EXPECT_TRUE(store->warning().empty()) << store->warning();
  // After all the kills the store opens the same file without a warning and has one line for each
  // profile.
  EXPECT_EQ(store->Leaderboard(kBoard).size(), 2u);
}

}  // namespace
}  // namespace sky
