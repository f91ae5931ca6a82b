// SPDX-License-Identifier: GPL-3.0-or-later
// The local games service's data: accounts, posted scores and achievement
// progress, in its own SQLite file beside the profiles ("games.db"), shared by
// every profile kept in that folder. The file follows the profile's rules
// (WAL, full syncs, a damaged file moved aside, an unwritable folder kept in
// memory with a warning). Two games on two profiles may write to it at once:
// every write is a short transaction of that game's own rows, and every read
// goes to the file, so no copy held in memory is ever written back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sky {

struct GamesAccount {
  std::string id;
  std::string name;
};

struct LeaderboardLine {
  int rank = 0;
  std::string accountId;
  std::string name;
  int64_t score = 0;
  int64_t postedAt = 0;  // seconds since 1970
};

struct AchievementState {
  std::string id;
  double progress = 0.0;
  std::optional<int64_t> unlockedAt;  // seconds since 1970; set once, never moved
};

// This profile's install on a scores server: its player id and its token.
struct ScoresRegistration {
  int64_t player = 0;
  std::string token;  // a secret: never logged
};

// A best run waiting to be sent to a scores server (the request body, ready).
struct OutgoingRun {
  int64_t id = 0;
  std::string level;
  std::string body;
};

class GamesStore {
 public:
  // Marks the file as ours ("SKYG") and gives its format version.
  static constexpr int32_t kApplicationId = 0x534B5947;
  static constexpr int32_t kFormatVersion = 1;

  // An in-memory store, never saved (--fresh, tests).
  static std::unique_ptr<GamesStore> InMemory();
  // Opens (or creates) the file at `path` under the profile's rules (a file
  // of a newer format is left as it is: `writtenByNewerVersion()`). Never null.
  static std::unique_ptr<GamesStore> Open(const std::string& path);
  // In memory and never saved, starting from what the file at `path` holds
  // (read without writing to it or its folder); empty for an empty `path` or
  // a missing file.
  static std::unique_ptr<GamesStore> ReadInMemory(const std::string& path);
  // The file beside a profile: "<profile folder>/games.db".
  static std::string PathBeside(const std::string& profilePath);

  ~GamesStore();
  GamesStore(const GamesStore&) = delete;
  GamesStore& operator=(const GamesStore&) = delete;

  // The account of a profile (its file name), made on first use. Its name is
  // `userName`, with the profile's name added when another account already
  // uses it. Empty when the file cannot be written or read.
  std::optional<GamesAccount> AccountFor(const std::string& profileKey,
                                         const std::string& userName);

  // Queued writes, committed together by Commit() (at the end of the frame).
  void QueueScore(const std::string& accountId, const std::string& board, int64_t score);
  void QueueProgress(const std::string& accountId, const std::string& achievement, double progress);
  bool HasPendingWrites() const { return !pending_.empty(); }
  // What a commit did with each queued write, in queue order.
  struct Outcome {
    bool ok = false;
    bool isScore = false;
    std::string id;              // leaderboard or achievement
    bool newlyUnlocked = false;  // progress reached 100 for the first time
  };
  // Commits the queue in one short transaction. A failed commit keeps the
  // queue for the next frame and returns nothing.
  std::vector<Outcome> Commit();

  // Best score of every account that posted to `board`, best first (ties:
  // the earlier post first). Reads check every value against what this game
  // writes (scores of 0 or more, progress 0 to 100, times 1970 to 9999); a
  // row outside that is left out with a log line.
  std::vector<LeaderboardLine> Leaderboard(const std::string& board);
  std::vector<AchievementState> Achievements(const std::string& accountId);

  // A scores server's side of the file (`server` is its origin): the
  // registration and the runs waiting to go, kept by profile. The tables are
  // made on first use, so a file of a player who never sets a server stays as
  // it was. The token is kept in this file, which is made readable by its
  // owner only when a token is saved.
  std::optional<ScoresRegistration> Registration(const std::string& server,
                                                 const std::string& profileKey);
  bool SaveRegistration(const std::string& server, const std::string& profileKey,
                        const ScoresRegistration& registration);
  void ForgetRegistration(const std::string& server, const std::string& profileKey);
  // Queues a run; one still waiting for the same level is replaced (the new
  // best beats it). False when it cannot be stored.
  bool QueueOutgoingRun(const std::string& server, const std::string& profileKey,
                        const std::string& level, const std::string& body);
  // The oldest waiting run, if any.
  std::optional<OutgoingRun> NextOutgoingRun(const std::string& server,
                                             const std::string& profileKey);
  void DropOutgoingRun(int64_t id);
  int OutgoingRunCount(const std::string& server, const std::string& profileKey);

  // Seconds since 1970; tests pin it.
  std::function<int64_t()> clock;

  const std::string& warning() const { return warning_; }
  bool persistent() const { return persistent_; }
  // A newer version of the game wrote the file: it was left as it is, the
  // store is empty and in memory, and the game must not play on (`warning()` says why).
  bool writtenByNewerVersion() const { return newerVersion_; }
  const std::string& path() const { return path_; }

 private:
  GamesStore(sqlite3* db, std::string path, bool persistent);
  bool Exec(const char* sql);
  bool ScoresTables();
  void RefuseNewer(const std::string& path, const std::string& reason);

  struct Pending {
    bool isScore = false;
    std::string account;
    std::string id;
    int64_t score = 0;
    double progress = 0.0;
    int64_t at = 0;
  };
  sqlite3* db_ = nullptr;
  std::string path_;
  bool persistent_ = false;
  bool newerVersion_ = false;
  std::string warning_;
  std::vector<Pending> pending_;
  int failedCommits_ = 0;
  bool scoresTables_ = false;
};

}  // namespace sky
