/*
 * Keeps players, runs, bests and ghosts in PostgreSQL through a pool of libpqxx connections. The
 * pool calls Connect for each new connection, and the store's constructor borrows the first one to
 * migrate the schema or, for a read-only store, to check it. After that each data call hands a
 * lambda to InTransaction, which borrows a connection, runs the lambda's prepared statements in
 * one transaction and commits. What the threads share is the pool; rules between concurrent
 * requests rest on row locks and constraints in the database, so they hold across several servers
 * too.
 */
#include "server/postgres_store.h"

#include <stdexcept>
#include <type_traits>

#include <pqxx/pqxx>

#include "server/pool.h"

namespace skyramp::server {

namespace {

// The entry at index N-1 takes the schema from version N-1 to N. Tables stand in the order their
// foreign keys need: players before runs, runs before bests and ghosts.
const char* const kMigrations[] = {
    // 1: as the SQLite schema.
    "CREATE TABLE players(id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL, token_hash BYTEA NOT NULL,"
    " created_ms BIGINT NOT NULL);"
    "CREATE TABLE runs(id BIGSERIAL PRIMARY KEY, player BIGINT NOT NULL REFERENCES players(id),"
    " level TEXT NOT NULL, time_ms BIGINT NOT NULL, splits TEXT NOT NULL, version TEXT NOT NULL,"
    " created_ms BIGINT NOT NULL);"
    "CREATE INDEX runs_by_player ON runs(player, created_ms);"
    "CREATE TABLE bests(level TEXT NOT NULL, player BIGINT NOT NULL REFERENCES players(id),"
    " run BIGINT NOT NULL REFERENCES runs(id), time_ms BIGINT NOT NULL, PRIMARY KEY(level, "
    "player));"
    "CREATE INDEX bests_by_time ON bests(level, time_ms, run);"
    "CREATE TABLE ghosts(run BIGINT PRIMARY KEY REFERENCES runs(id), data BYTEA NOT NULL);",
};
// Ties the version number to the number of steps: with too few entries Migrate would index past
// the array, with too many the last would not run.
static_assert(std::size(kMigrations) == kSchemaVersion);

// Any number: serialises migrations of servers starting together on one database.
constexpr int64_t kMigrationLock = 0x534b5253;

// Calls pass their arguments in the order of $1, $2 and so on. "entries" and "ahead" must share
// one sort order, time and then run: "ahead" counts the rows that sort before a given best, and
// Around uses that count as a position in "entries".
const std::pair<const char*, const char*> kStatements[] = {
    {"add_player",
     "INSERT INTO players(name, token_hash, created_ms) VALUES($1, $2, $3) RETURNING id"},
    {"rename", "UPDATE players SET name=$2 WHERE id=$1"},
    {"token", "SELECT token_hash FROM players WHERE id=$1"},
    {"lock_player", "SELECT id FROM players WHERE id=$1 FOR UPDATE"},
    {"recent", "SELECT count(*) FROM runs WHERE player=$1 AND created_ms > $2"},
    {"add_run",
     "INSERT INTO runs(player, level, time_ms, splits, version, created_ms)"
     " VALUES($1, $2, $3, $4, $5, $6) RETURNING id"},
    {"best_of", "SELECT run, time_ms FROM bests WHERE level=$1 AND player=$2"},
    {"set_best",
     "INSERT INTO bests(level, player, run, time_ms) VALUES($1, $2, $3, $4)"
     " ON CONFLICT (level, player) DO UPDATE SET run=EXCLUDED.run, time_ms=EXCLUDED.time_ms"},
    {"add_ghost", "INSERT INTO ghosts(run, data) VALUES($1, $2)"},
    {"drop_ghost", "DELETE FROM ghosts WHERE run=$1"},
    {"entries",
     "SELECT b.player, p.name, b.run, b.time_ms, r.splits FROM bests b"
     " JOIN players p ON p.id = b.player JOIN runs r ON r.id = b.run"
     " WHERE b.level = $1 ORDER BY b.time_ms, b.run LIMIT $2 OFFSET $3"},
    {"ahead",
     "SELECT count(*) FROM bests WHERE level=$1 AND (time_ms < $2 OR (time_ms = $2 AND run < $3))"},
    {"run", "SELECT id, player, level, time_ms, splits, version, created_ms FROM runs WHERE id=$1"},
    {"ghost", "SELECT data FROM ghosts WHERE run=$1"},
    {"version", "SELECT version FROM schema_version"},
};

// Settings and prepared statements belong to one PostgreSQL session, so every connection the pool
// opens, replacements included, has to go through here.
std::unique_ptr<pqxx::connection> Connect(const std::string& url, Access access) {
  auto c = std::make_unique<pqxx::connection>(url);
  if (access == Access::ReadOnly) {
    // Refused by the database itself should a write ever come this way.
    pqxx::nontransaction n(*c);
    // Sent outside a transaction block, because a SET inside one is undone if that transaction
    // rolls back.
    n.exec("SET default_transaction_read_only = on");
  }
  for (const auto& [name, sql] : kStatements) c->prepare(name, sql);
  return c;
}

// A read replica is never migrated: it must hold what the primary wrote, at our version.
void CheckReplica(pqxx::connection& c) {
  pqxx::work t(c);
  // to_regclass gives NULL for an unknown table where selecting from it would raise an error, so a
  // missing schema gets a message of its own.
  if (!t.exec("SELECT to_regclass('schema_version') IS NOT NULL")[0][0].as<bool>())
    throw std::runtime_error(
        "the read database has no scores schema (start the server on the primary first)");
  const pqxx::result v = t.exec("SELECT version FROM schema_version");
  // An empty version table becomes -1, which can't equal kSchemaVersion, so it is refused below.
  const int64_t at = v.empty() ? -1 : v[0][0].as<int64_t>();
  if (at != kSchemaVersion)
    throw std::runtime_error("the read database is at schema " + std::to_string(at) +
                             ", this server at " + std::to_string(kSchemaVersion));
}

// Everything runs in one transaction, and PostgreSQL's DDL is transactional: a failure at any step
// takes back the tables and the version number together.
void Migrate(pqxx::connection& c) {
  pqxx::work t(c);
  // Held until the transaction ends. A second server starting meanwhile waits here, then finds the
  // table and version the first one committed instead of creating them again.
  t.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
  const bool has = t.exec("SELECT to_regclass('schema_version') IS NOT NULL")[0][0].as<bool>();
  if (!has) {
    const int64_t tables = t.exec(
                                "SELECT count(*) FROM information_schema.tables"
                                " WHERE table_schema = current_schema()")[0][0]
                               .as<int64_t>();
    // Checked before anything is created, so a mistyped URL can't mix these tables into another
    // application's schema.
    if (tables != 0)
      throw std::runtime_error(
          "the database's schema holds tables but no schema_version: not a scores "
          "database; refusing to touch it");
    t.exec(
        "CREATE TABLE schema_version(version INTEGER NOT NULL); INSERT INTO schema_version "
        "VALUES(0)");
  }
  const pqxx::result v = t.exec("SELECT version FROM schema_version");
  if (v.empty())
    throw std::runtime_error("schema_version is empty; refusing to touch the database");
  const int64_t at = v[0][0].as<int64_t>();
  if (at > kSchemaVersion)
    throw std::runtime_error("the database was written by a newer server (schema " +
                             std::to_string(at) + ", this one knows " +
                             std::to_string(kSchemaVersion) + ")");
  if (at < 0)
    throw std::runtime_error("schema_version " + std::to_string(at) + " is not one of ours");
  // A new database is at 0, so n = 1 runs kMigrations[0]. At the current version the loop has no
  // turns and the UPDATE writes the same number again.
  for (int64_t n = at + 1; n <= kSchemaVersion; ++n) t.exec(kMigrations[n - 1]);
  t.exec_params("UPDATE schema_version SET version=$1", kSchemaVersion);
  t.commit();
}

// Ranks are counted here, not read, so the rows must arrive in rank order: firstRank 9 numbers
// them 9, 10, 11. The column positions are those of "entries".
std::vector<Entry> ReadEntries(const pqxx::result& r, int64_t firstRank) {
  std::vector<Entry> out;
  for (const pqxx::row& row : r)
    out.push_back({firstRank++, row[0].as<int64_t>(), row[1].as<std::string>(),
                   row[2].as<int64_t>(), row[3].as<int64_t>(), row[4].as<std::string>()});
  return out;
}

// Decodes PostgreSQL's escaped text form of BYTEA into the raw bytes; reading the field as a
// string would return the escaped form.
std::string Bytes(const pqxx::field& f) {
  const pqxx::binarystring b(f);
  return b.str();
}

class PostgresStore final : public Store {
 public:
  // The size is raised to at least 1, as 0 would make the pool's room_ wrap round when it opens
  // its first connection. The factory copies url and access because it is called again after these
  // arguments are gone.
  PostgresStore(const std::string& url, int connections, Access access)
      : pool_(static_cast<size_t>(std::max(connections, 1)),
              [url, access] { return Connect(url, access); }) {
    auto c = pool_.Borrow();
    if (access == Access::ReadOnly) {
      CheckReplica(*c);
    } else {
      Migrate(*c);
    }
  }

  int64_t AddPlayer(const std::string& name, const std::string& tokenHash, int64_t nowMs) override {
    return InTransaction([&](pqxx::work& t) {
      // RETURNING gives one row, and exec_prepared1 throws on any other count. The wrapper sends
      // the hash as binary, so its bytes aren't parsed as text.
      return t.exec_prepared1("add_player", name, pqxx::binarystring(tokenHash), nowMs)[0]
          .as<int64_t>();
    });
  }

  bool RenamePlayer(int64_t player, const std::string& name) override {
    // Counts rows matched by id, so setting the name a player already has still returns true.
    return InTransaction(
        [&](pqxx::work& t) { return t.exec_prepared("rename", player, name).affected_rows() > 0; });
  }

  std::optional<std::string> TokenHash(int64_t player) override {
    return InTransaction([&](pqxx::work& t) -> std::optional<std::string> {
      const pqxx::result r = t.exec_prepared("token", player);
      if (r.empty()) return std::nullopt;
      return Bytes(r[0][0]);
    });
  }

  PostResult PostRun(const NewRun& run, int perMinute) override {
    return InTransaction([&](pqxx::work& t) {
      PostResult result;
      // One player's runs one at a time: the count and the best stay true under concurrent posts.
      t.exec_prepared("lock_player", run.player);
      // With perMinute 5, a player with 4 runs in the last 60000 ms may store another and one with
      // 5 is refused. The early return commits a transaction that wrote nothing, and result.run
      // stays 0.
      if (t.exec_prepared1("recent", run.player, run.nowMs - 60000)[0].as<int64_t>() >= perMinute) {
        result.outcome = PostOutcome::RateLimited;
        return result;
      }
      // Stored whether or not it is a best, and ahead of bests and ghosts, whose rows refer to it.
      // An unknown player locked no row above and fails here on the foreign key.
      result.run = t.exec_prepared1("add_run", run.player, run.level, run.timeMs, run.splits,
                                    run.version, run.nowMs)[0]
                       .as<int64_t>();
      const pqxx::result old = t.exec_prepared("best_of", run.level, run.player);
      // Strictly faster: against a kept 42000, a run of 41999 replaces it and one of 42000 does
      // not, so a tie stays with the earlier run.
      result.best = old.empty() || run.timeMs < old[0][1].as<int64_t>();
      if (result.best) {
        t.exec_prepared("set_best", run.level, run.player, result.run, run.timeMs);
        t.exec_prepared("add_ghost", result.run, pqxx::binarystring(run.ghost));
        // Removes only the former best's ghost; its row in runs stays. Sharing the transaction
        // with the insert means a failure can't lose the old ghost without keeping the new.
        if (!old.empty()) t.exec_prepared("drop_ghost", old[0][0].as<int64_t>());
      }
      return result;
    });
  }

  std::vector<Entry> Top(const std::string& level, int n) override {
    return InTransaction(
        [&](pqxx::work& t) { return ReadEntries(t.exec_prepared("entries", level, n, 0), 1); });
  }

  std::vector<Entry> Around(const std::string& level, int64_t player, int span) override {
    return InTransaction([&](pqxx::work& t) -> std::vector<Entry> {
      const pqxx::result mine = t.exec_prepared("best_of", level, player);
      if (mine.empty()) return {};
      const int64_t ahead =
          t.exec_prepared1("ahead", level, mine[0][1].as<int64_t>(), mine[0][0].as<int64_t>())[0]
              .as<int64_t>();
      // With 10 ahead and span 2, first is 8 and the limit 5, giving ranks 9 to 13 around rank 11.
      // With 1 ahead and span 3, first stops at 0 and the limit is 5, giving ranks 1 to 5.
      const int64_t first = std::max<int64_t>(0, ahead - span);
      return ReadEntries(t.exec_prepared("entries", level, ahead - first + span + 1, first),
                         first + 1);
    });
  }

  std::optional<RunRecord> Run(int64_t run) override {
    return InTransaction([&](pqxx::work& t) -> std::optional<RunRecord> {
      const pqxx::result r = t.exec_prepared("run", run);
      if (r.empty()) return std::nullopt;
      const pqxx::row& w = r[0];
      // Filled by position, so the column order of "run" must follow the fields of RunRecord.
      return RunRecord{w[0].as<int64_t>(), w[1].as<int64_t>(),     w[2].as<std::string>(),
                       w[3].as<int64_t>(), w[4].as<std::string>(), w[5].as<std::string>(),
                       w[6].as<int64_t>()};
    });
  }

  std::optional<std::string> Ghost(int64_t run) override {
    return InTransaction([&](pqxx::work& t) -> std::optional<std::string> {
      const pqxx::result r = t.exec_prepared("ghost", run);
      if (r.empty()) return std::nullopt;
      return Bytes(r[0][0]);
    });
  }

  bool Ping() override {
    // False means another schema version; a failed connection or query comes out as an exception.
    return InTransaction(
        [&](pqxx::work& t) { return t.exec_prepared1("version")[0].as<int>() == kSchemaVersion; });
  }

  std::string Kind() const override { return "postgresql"; }

 private:
  // One transaction on a borrowed connection, committed when `body` returns.
  // A connection that broke is closed, so the next request opens a fresh one.
  template <typename Body>
  std::invoke_result_t<Body&, pqxx::work&> InTransaction(Body&& body) {
    // The lease outlives the transaction inside the try. A body must not call another method of
    // the store: with every connection lent out, the nested Borrow would wait for the one held
    // here.
    auto c = pool_.Borrow();
    try {
      pqxx::work t(*c);
      // If body throws, t is destroyed uncommitted and rolls back.
      auto result = body(t);
      t.commit();
      return result;
    } catch (const pqxx::broken_connection&) {
      // Unwinding has already destroyed t, so nothing uses the connection any more. The lease then
      // returns empty, which gives the pool room to open another.
      c.Discard();
      throw;
    }
  }

  Pool<pqxx::connection> pool_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections, Access access) {
  return std::make_unique<PostgresStore>(url, connections, access);
}

}  // namespace skyramp::server
