// SPDX-License-Identifier: GPL-3.0-or-later
// Where players, runs and ghosts are kept: one interface, two back ends
// (SQLite for one machine, PostgreSQL for more players than one file serves),
// the same schema and the same behaviour, checked by the same tests.
// Every call is safe from many threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skyramp::server {

// The schema this server writes. A database at a higher version was written by
// a newer server and is refused; a lower one is migrated forward on open.
constexpr int kSchemaVersion = 1;

struct NewRun {
  int64_t player = 0;
  std::string level;
  int64_t timeMs = 0;
  std::string splits;  // JSON list of milliseconds or null, as stored
  std::string version;
  std::string ghost;
  int64_t nowMs = 0;  // server clock, milliseconds since the epoch
};

enum class PostOutcome { Stored, RateLimited };

struct PostResult {
  PostOutcome outcome = PostOutcome::Stored;
  int64_t run = 0;
  bool best = false;  // the player's new best on the level (its ghost is kept)
};

struct Entry {
  int64_t rank = 0;
  int64_t player = 0;
  std::string name;
  int64_t run = 0;
  int64_t timeMs = 0;
  std::string splits;  // as stored
};

struct RunRecord {
  int64_t run = 0;
  int64_t player = 0;
  std::string level;
  int64_t timeMs = 0;
  std::string splits;
  std::string version;
  int64_t createdMs = 0;
};

class Store {
 public:
  virtual ~Store() = default;

  // A new player with this token hash; returns the id.
  virtual int64_t AddPlayer(const std::string& name, const std::string& tokenHash,
                            int64_t nowMs) = 0;
  // False if there is no such player.
  virtual bool RenamePlayer(int64_t player, const std::string& name) = 0;
  virtual std::optional<std::string> TokenHash(int64_t player) = 0;

  // Stores the run unless the player stored `perMinute` runs in the minute
  // before `run.nowMs`; keeps it as the player's best on the level when it is
  // faster than the one kept (the ghost of the best alone is kept). Durable
  // when it returns Stored.
  virtual PostResult PostRun(const NewRun& run, int perMinute) = 0;

  // The fastest bests of a level, ties to the earlier run.
  virtual std::vector<Entry> Top(const std::string& level, int n) = 0;
  // The player's best on the level with `span` entries either side; empty if none.
  virtual std::vector<Entry> Around(const std::string& level, int64_t player, int span) = 0;
  virtual std::optional<RunRecord> Run(int64_t run) = 0;
  // The ghost of a run that is someone's best; null otherwise.
  virtual std::optional<std::string> Ghost(int64_t run) = 0;

  // A round trip to the database (for /v1/health).
  virtual bool Ping() = 0;
  virtual std::string Kind() const = 0;
};

enum class Access {
  ReadWrite,  // creates or migrates the schema
  // Reads only (a PostgreSQL read replica for the top lists): the schema must
  // be there at this server's version; every transaction is read-only.
  ReadOnly,
};

// "sqlite:PATH" or "postgresql://..." / "postgres://...". Throws
// std::runtime_error with a message for the operator on a database it cannot
// open or will not touch.
std::unique_ptr<Store> OpenStore(const std::string& url, int connections,
                                 Access access = Access::ReadWrite);

}  // namespace skyramp::server
