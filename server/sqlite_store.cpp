/*
 * Keeps players, runs, bests and ghosts in one SQLite file. Each pooled Connection owns a database
 * handle and a cache of compiled Statements; a store method borrows one, fetches statements by
 * their SQL, binds, steps and copies the results out before the lease ends. Returning the
 * connection resets its statements. Writing methods first take the store's write mutex and then
 * borrow, while readers only borrow, so WAL lets them run beside a writer. The constructor
 * migrates the schema before the store can be used.
 */
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "server/pool.h"

namespace skyramp::server {

namespace {

// Forward only: step N takes a database from version N-1 to N.
const char* const kMigrations[] = {
    // 1: players, every run, each player's best per level, the ghosts of the bests.
    "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT NOT NULL, token_hash BLOB NOT NULL,"
    " created_ms INTEGER NOT NULL);"
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, player INTEGER NOT NULL REFERENCES players(id),"
    " level TEXT NOT NULL, time_ms INTEGER NOT NULL, splits TEXT NOT NULL, version TEXT NOT NULL,"
    " created_ms INTEGER NOT NULL);"
    "CREATE INDEX runs_by_player ON runs(player, created_ms);"
    "CREATE TABLE bests(level TEXT NOT NULL, player INTEGER NOT NULL REFERENCES players(id),"
    " run INTEGER NOT NULL REFERENCES runs(id), time_ms INTEGER NOT NULL,"
    " PRIMARY KEY(level, player)) WITHOUT ROWID;"
    "CREATE INDEX bests_by_time ON bests(level, time_ms, run);"
    "CREATE TABLE ghosts(run INTEGER PRIMARY KEY REFERENCES runs(id), data BLOB NOT NULL);",
};
// Ties the version number to the number of steps, so neither can change alone and send Migrate
// past the end of the array.
static_assert(std::size(kMigrations) == kSchemaVersion);

// Owns one compiled statement. The cycle is bind, step until the rows end, reset; columns can be
// read only while the last Step returned true. Parameters count from 1 and columns from 0.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // On an error SQLite sets stmt_ to null, so nothing is left to finalize when Fail throws out
    // of the constructor. The flag tells SQLite the statement will be kept for long.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      Fail("prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int i, int64_t v) {
    Check(sqlite3_bind_int64(stmt_, i, v));
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so the caller's string may go
    // before the statement is stepped.
    Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int i, const std::string& v) {
    // An empty string still has a non-null data pointer, so it is stored as a zero-length blob and
    // not as NULL, which the NOT NULL columns would refuse.
    Check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    // SQLITE_DONE is also the normal end of an INSERT, UPDATE or DELETE, so for those false means
    // success and failure throws.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail("step");
    return false;
  }
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) {
    // Serves TEXT and BLOB columns alike, and the explicit length keeps embedded zero bytes.
    // SQLite gives a null pointer for a zero-length blob, which becomes an empty string here.
    const void* p = sqlite3_column_blob(stmt_, col);
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  void Reset() {
    // The return code is ignored because it only repeats an error the last Step already threw.
    // Clearing the bindings frees copied values and keeps one request's parameters out of the
    // next.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail("bind");
  }
  [[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// One database handle with its statement cache. It is used by one thread at a time, which the
// pool's lease provides and SQLITE_OPEN_NOMUTEX relies on.
class Connection {
 public:
  explicit Connection(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // SQLite can hand back a handle even when opening fails. Its message lives in that handle,
      // so it is copied before the close; closing a null handle does nothing.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error(path + ": " + why);
    }
    // Waits up to 10000 ms for a lock held elsewhere, such as by another process on the same file;
    // write_ covers only writers within this store.
    sqlite3_busy_timeout(db_, 10000);
    // Both settings belong to the connection and not to the file, so each new one must set them.
    Exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;");
    Statement wal(db_, "PRAGMA journal_mode=WAL");
    if (!wal.Step() || wal.Text(0) != "wal")
      throw std::runtime_error(path + ": the file cannot be kept in WAL mode");
  }
  ~Connection() {
    // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
    // ones.
    statements_.clear();
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw std::runtime_error("sqlite: " + why);
    }
  }
  // The statement for this SQL, prepared once per connection; reset, ready to bind.
  Statement& Sql(const char* sql) {
    // The cache is keyed by the pointer, not the text. Callers must pass string literals or other
    // storage that lives as long as the connection; a reused buffer address would find the wrong
    // statement. Asking for the same SQL again resets the statement returned earlier.
    auto it = statements_.find(sql);
    if (it == statements_.end())
      it = statements_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
    it->second->Reset();
    return *it->second;
  }
  // Ends every statement, so no finished request holds a read snapshot open
  // (which would keep the WAL from being checkpointed).
  void Idle() {
    // The pool calls this before the connection becomes available to another thread.
    for (auto& [sql, s] : statements_) s->Reset();
  }
  // Belongs to this connection, so it must be read while the lease that did the insert is still
  // held.
  int64_t LastId() const { return sqlite3_last_insert_rowid(db_); }
  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, std::unique_ptr<Statement>> statements_;
};

// Rolls back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start. A plain BEGIN that reads first and writes later
  // can fail as busy at the upgrade if another writer has committed in between.
  explicit Transaction(Connection& c) : c_(c) { c_.Exec("BEGIN IMMEDIATE"); }
  ~Transaction() {
    // Calls SQLite directly because Exec can throw, which a destructor must not do while an
    // exception is unwinding.
    if (!done_) sqlite3_exec(c_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    c_.Exec("COMMIT");
    // Set only after COMMIT succeeds, so a failed commit is still rolled back.
    done_ = true;
  }

 private:
  Connection& c_;
  bool done_ = false;
};

// Runs under the write lock from the first check on, so two processes opening a new file take
// turns and the second finds the finished schema. An exception rolls back both tables and version.
void Migrate(Connection& c, const std::string& path) {
  Transaction t(c);
  Statement has(c.db(),
                "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='schema_version'");
  has.Step();
  if (has.Int(0) == 0) {
    // Counts every schema object, so a file holding only a view is refused as well.
    Statement any(c.db(), "SELECT count(*) FROM sqlite_master");
    any.Step();
    if (any.Int(0) != 0)
      throw std::runtime_error(path +
                               ": holds tables but no schema_version: not a scores database; "
                               "refusing to touch it");
    c.Exec(
        "CREATE TABLE schema_version(version INTEGER NOT NULL); INSERT INTO schema_version "
        "VALUES(0);");
  }
  Statement version(c.db(), "SELECT version FROM schema_version");
  if (!version.Step())
    throw std::runtime_error(path + ": schema_version is empty; refusing to touch it");
  const int64_t at = version.Int(0);
  if (at > kSchemaVersion)
    throw std::runtime_error(path + ": written by a newer server (schema " + std::to_string(at) +
                             ", this one knows " + std::to_string(kSchemaVersion) + ")");
  if (at < 0)
    throw std::runtime_error(path + ": schema_version " + std::to_string(at) +
                             " is not one of ours");
  // A new file is at 0, so v = 1 runs kMigrations[0]; a file at the current version runs none.
  for (int64_t v = at + 1; v <= kSchemaVersion; ++v) c.Exec(kMigrations[v - 1]);
  // Goes through Exec because this text is a temporary, which the pointer-keyed cache of Sql can't
  // take.
  c.Exec(("UPDATE schema_version SET version=" + std::to_string(kSchemaVersion)).c_str());
  t.Commit();
}

// Expects a bound statement with the columns of kEntries and steps it to its end, numbering the
// rows from firstRank in the order they come.
std::vector<Entry> ReadEntries(Statement& s, int64_t firstRank) {
  std::vector<Entry> out;
  while (s.Step()) out.push_back({firstRank++, s.Int(0), s.Text(1), s.Int(2), s.Int(3), s.Text(4)});
  return out;
}

// One shared pointer, so Top and Around reuse the same cached statement. The order by time and
// then run must match the comparison in Around's count.
constexpr const char* kEntries =
    "SELECT b.player, p.name, b.run, b.time_ms, r.splits FROM bests b"
    " JOIN players p ON p.id = b.player JOIN runs r ON r.id = b.run"
    " WHERE b.level = ?1 ORDER BY b.time_ms, b.run LIMIT ?2 OFFSET ?3";

class SqliteStore final : public Store {
 public:
  // At least one connection is asked for, since a size of 0 would wrap the pool's counter. The
  // path is copied into the factory, which runs again whenever the pool grows.
  SqliteStore(const std::string& path, int connections)
      : pool_(static_cast<size_t>(std::max(connections, 1)),
              [path] { return std::make_unique<Connection>(path); }) {
    auto c = pool_.Borrow();
    Migrate(*c, path);
  }

  int64_t AddPlayer(const std::string& name, const std::string& tokenHash, int64_t nowMs) override {
    // Taken before borrowing, in every writing method. Queued writers then hold no connection that
    // readers could use, and the reverse order in one method could deadlock: one thread with the
    // last connection waiting for the mutex, its owner waiting for a connection.
    std::lock_guard write(write_);
    auto c = pool_.Borrow();
    c->Sql("INSERT INTO players(name, token_hash, created_ms) VALUES(?1, ?2, ?3)")
        .Bind(1, name)
        .BindBlob(2, tokenHash)
        .Bind(3, nowMs)
        .Step();
    return c->LastId();
  }

  bool RenamePlayer(int64_t player, const std::string& name) override {
    std::lock_guard write(write_);
    auto c = pool_.Borrow();
    c->Sql("UPDATE players SET name=?2 WHERE id=?1").Bind(1, player).Bind(2, name).Step();
    // Counts the row matched by id, so an unchanged name still returns true.
    return sqlite3_changes(c->db()) > 0;
  }

  std::optional<std::string> TokenHash(int64_t player) override {
    auto c = pool_.Borrow();
    Statement& s = c->Sql("SELECT token_hash FROM players WHERE id=?1").Bind(1, player);
    if (!s.Step()) return std::nullopt;
    // The bytes are copied into the result before the lease ends and the statement is reset.
    return s.Text(0);
  }

  PostResult PostRun(const NewRun& run, int perMinute) override {
    std::lock_guard write(write_);
    auto c = pool_.Borrow();
    // Declared after the lease and the mutex, so it is destroyed first: a rollback finishes while
    // both are still held.
    Transaction t(*c);
    PostResult result;
    Statement& recent = c->Sql("SELECT count(*) FROM runs WHERE player=?1 AND created_ms > ?2")
                            .Bind(1, run.player)
                            .Bind(2, run.nowMs - 60000);
    recent.Step();
    // With perMinute 5, a fifth run within 60000 ms is stored and a sixth refused. Returning here
    // leaves t uncommitted, so it rolls back with nothing written.
    if (recent.Int(0) >= perMinute) {
      result.outcome = PostOutcome::RateLimited;
      return result;
    }
    // Comes before the writes to bests and ghosts, which refer to this row by foreign key. An
    // unknown player fails here for the same reason.
    c->Sql(
         "INSERT INTO runs(player, level, time_ms, splits, version, created_ms)"
         " VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
        .Bind(1, run.player)
        .Bind(2, run.level)
        .Bind(3, run.timeMs)
        .Bind(4, run.splits)
        .Bind(5, run.version)
        .Bind(6, run.nowMs)
        .Step();
    result.run = c->LastId();
    Statement& old = c->Sql("SELECT run, time_ms FROM bests WHERE level=?1 AND player=?2")
                         .Bind(1, run.level)
                         .Bind(2, run.player);
    const bool had = old.Step();
    const int64_t oldRun = had ? old.Int(0) : 0;
    // Strictly faster: against a kept 42000, 41999 is a new best and 42000 is not. The column is
    // read only when a row was found.
    result.best = !had || run.timeMs < old.Int(1);
    if (result.best) {
      c->Sql("INSERT OR REPLACE INTO bests(level, player, run, time_ms) VALUES(?1, ?2, ?3, ?4)")
          .Bind(1, run.level)
          .Bind(2, run.player)
          .Bind(3, result.run)
          .Bind(4, run.timeMs)
          .Step();
      c->Sql("INSERT INTO ghosts(run, data) VALUES(?1, ?2)")
          .Bind(1, result.run)
          .BindBlob(2, run.ghost)
          .Step();
      // Uses the id saved before bests was overwritten. Only the ghost goes; the former best stays
      // in runs.
      if (had) c->Sql("DELETE FROM ghosts WHERE run=?1").Bind(1, oldRun).Step();
    }
    t.Commit();
    return result;
  }

  std::vector<Entry> Top(const std::string& level, int n) override {
    auto c = pool_.Borrow();
    return ReadEntries(c->Sql(kEntries).Bind(1, level).Bind(2, n).Bind(3, 0), 1);
  }

  std::vector<Entry> Around(const std::string& level, int64_t player, int span) override {
    auto c = pool_.Borrow();
    // One read transaction, so the rank and the rows come from the same state.
    c->Exec("BEGIN");
    // Closes the read transaction on each way out, the early return and exceptions included, and
    // before the lease returns the connection. Left open, it would make the next BEGIN on that
    // connection fail.
    struct End {
      Connection& c;
      ~End() { sqlite3_exec(c.db(), "COMMIT", nullptr, nullptr, nullptr); }
    } end{*c};
    Statement& mine = c->Sql("SELECT time_ms, run FROM bests WHERE level=?1 AND player=?2")
                          .Bind(1, level)
                          .Bind(2, player);
    if (!mine.Step()) return {};
    const int64_t time = mine.Int(0), runId = mine.Int(1);
    Statement& ahead = c->Sql(
                            "SELECT count(*) FROM bests WHERE level=?1 AND"
                            " (time_ms < ?2 OR (time_ms = ?2 AND run < ?3))")
                           .Bind(1, level)
                           .Bind(2, time)
                           .Bind(3, runId);
    ahead.Step();
    // With 10 ahead and span 2, first is 8 and the limit 5: ranks 9 to 13, the player at 11. With
    // 1 ahead and span 3, first is held at 0 and the limit is 5: ranks 1 to 5.
    const int64_t first = std::max<int64_t>(0, ahead.Int(0) - span);
    return ReadEntries(
        c->Sql(kEntries).Bind(1, level).Bind(2, ahead.Int(0) - first + span + 1).Bind(3, first),
        first + 1);
  }

  std::optional<RunRecord> Run(int64_t run) override {
    auto c = pool_.Borrow();
    Statement& s =
        c->Sql(
             "SELECT id, player, level, time_ms, splits, version, created_ms FROM runs WHERE id=?1")
            .Bind(1, run);
    if (!s.Step()) return std::nullopt;
    // Positional: the SELECT's column order must follow the fields of RunRecord.
    return RunRecord{s.Int(0), s.Int(1), s.Text(2), s.Int(3), s.Text(4), s.Text(5), s.Int(6)};
  }

  std::optional<std::string> Ghost(int64_t run) override {
    auto c = pool_.Borrow();
    Statement& s = c->Sql("SELECT data FROM ghosts WHERE run=?1").Bind(1, run);
    // No row means the run is unknown or is not a current best, as PostRun stores ghosts for bests
    // and deletes the one replaced.
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
  }

  bool Ping() override {
    auto c = pool_.Borrow();
    Statement& s = c->Sql("SELECT version FROM schema_version");
    // An empty version table gives false, while an SQLite error throws.
    return s.Step() && s.Int(0) == kSchemaVersion;
  }

  std::string Kind() const override { return "sqlite"; }

 private:
  Pool<Connection> pool_;
  std::mutex write_;  // one writer at a time: SQLite's own rule, without its busy waits
};

}  // namespace

// The constructor opens and migrates the file, so its exceptions reach the caller from here.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int connections) {
  return std::make_unique<SqliteStore>(path, connections);
}

}  // namespace skyramp::server
