// SPDX-License-Identifier: GPL-3.0-or-later
// Kills a process that is saving its profile frame after frame, at random
// moments, and checks every time that the file is intact and holds whole
// frames only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/log.h"
#include "platform/profile_store.h"

namespace sky {
namespace {

int32_t IntFor(int frame) { return frame * 7 + 1; }
float FloatFor(int frame) { return static_cast<float>(frame) * 0.25f; }
std::string StringFor(int frame) { return "frame " + std::to_string(frame); }

// The child: continues the profile and commits one frame at a time until killed.
[[noreturn]] void PlayUntilKilled(const std::string& path) {
  Log::SetEcho(false);
  auto store = ProfileStore::Open(path);
  if (!store->persistent() || !store->warning().empty()) _exit(3);
  for (int frame = store->GetInt("frame") + 1;; ++frame) {
    const std::string prefix = "k" + std::to_string(frame);
    store->SetInt(prefix + "_a", IntFor(frame));
    store->SetFloat(prefix + "_b", FloatFor(frame));
    store->SetString(prefix + "_c", StringFor(frame));
    store->SetInt("best", frame);  // rewritten every frame
    store->SetInt("frame", frame);
    if (!store->Commit()) _exit(4);
  }
}

struct Row {
  int type = -1;
  int64_t ival = 0;
  double fval = 0;
  std::string sval;
};

// Reads the file with SQLite itself, checking its integrity first.
std::map<std::string, Row> ReadChecked(const std::string& path) {
  std::map<std::string, Row> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sqlite3_errmsg(db);
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  EXPECT_STREQ(verdict, "ok");
  sqlite3_finalize(stmt);

  if (sqlite3_prepare_v2(db, "SELECT key, type, ival, fval, sval FROM profile", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      Row row;
      row.type = sqlite3_column_int(stmt, 1);
      row.ival = sqlite3_column_int64(stmt, 2);
      row.fval = sqlite3_column_double(stmt, 3);
      if (const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4))) row.sval = s;
      rows[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = row;
    }
  }  // no table yet: the child was killed before it first committed
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// Every frame up to the saved "frame" is there whole; nothing of a later one is.
void ExpectWholeFrames(const std::map<std::string, Row>& rows, int frame) {
  if (frame == 0) {
    EXPECT_TRUE(rows.empty()) << rows.size() << " rows without a frame";
    return;
  }
  EXPECT_EQ(rows.size(), 3u * static_cast<size_t>(frame) + 2) << "rows from a partial frame";
  ASSERT_TRUE(rows.contains("best"));
  EXPECT_EQ(rows.at("best").ival, frame);
  for (int n = 1; n <= frame; ++n) {
    const std::string prefix = "k" + std::to_string(n);
    const auto a = rows.find(prefix + "_a"), b = rows.find(prefix + "_b"), c = rows.find(prefix + "_c");
    ASSERT_TRUE(a != rows.end() && b != rows.end() && c != rows.end()) << "frame " << n << " is not whole";
    EXPECT_EQ(a->second.ival, IntFor(n));
    EXPECT_EQ(b->second.fval, FloatFor(n));
    EXPECT_EQ(b->second.ival, std::bit_cast<uint32_t>(FloatFor(n)));
    EXPECT_EQ(c->second.sval, StringFor(n));
  }
}

TEST(ProfileDurabilityTest, KilledMidFrameKeepsWholeFramesOnly) {
  std::string folder = testing::TempDir() + "skyramp-durability-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/profile.db";

  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(500, 40000);
  constexpr int kRounds = 40;
  int lastFrame = 0;
  int roundsWithProgress = 0;
  for (int round = 0; round < kRounds && !HasFatalFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::fflush(nullptr);  // nothing buffered gets written twice
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) PlayUntilKilled(path);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, exit code " << WEXITSTATUS(status);

    const auto rows = ReadChecked(path);
    const int frame = rows.contains("frame") ? static_cast<int>(rows.at("frame").ival) : 0;
    EXPECT_GE(frame, lastFrame) << "committed frames were lost";
    ExpectWholeFrames(rows, frame);
    if (frame > lastFrame) ++roundsWithProgress;
    lastFrame = frame;
  }
  EXPECT_GT(roundsWithProgress, 0) << "the child never committed a frame";
  RecordProperty("frames", lastFrame);
  RecordProperty("rounds_with_progress", roundsWithProgress);

  // The store itself agrees that the file is a good profile.
  auto store = ProfileStore::Open(path);
  EXPECT_TRUE(store->warning().empty()) << store->warning();
  EXPECT_EQ(store->GetInt("frame"), lastFrame);
  EXPECT_EQ(store->GetString("k" + std::to_string(lastFrame) + "_c"), lastFrame ? StringFor(lastFrame) : "");
  store.reset();

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace sky
