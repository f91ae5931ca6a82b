/*
 * Keeps accounts, scores and achievement progress in one SQLite file, or in a memory database when
 * that file cannot be used. Open picks between the two and hands back a store either way, with a
 * warning text where something went wrong. Scores and progress are first queued in memory with
 * their time, then Commit writes the whole queue in one transaction and reports outcomes only once
 * that has succeeded. The leaderboard and achievement readers check each row's type and range, as
 * the file may hold anything. Registrations and outgoing runs for a scores server use two further
 * tables, made on first use, and are written at once instead of being queued.
 */
#include "platform/games_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/log.h"
#include "platform/sqlite_profile_backend.h"

namespace sky {
namespace {

using OpenStatus = SqliteProfileBackend::OpenStatus;

// Two games starting at once on a new file may both find it empty; the
// second's creation, serialised behind the first by BEGIN IMMEDIATE, then
// finds the tables there and changes nothing.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS accounts("
    "id TEXT PRIMARY KEY NOT NULL,"
    "profile TEXT NOT NULL UNIQUE,"
    "name TEXT NOT NULL,"
    "created INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS scores("
    "id INTEGER PRIMARY KEY,"
    "board TEXT NOT NULL,"
    "account TEXT NOT NULL,"
    "score INTEGER NOT NULL,"
    "posted INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_board ON scores(board, account, score);"
    "CREATE TABLE IF NOT EXISTS achievements("
    "account TEXT NOT NULL,"
    "achievement TEXT NOT NULL,"
    "progress REAL NOT NULL,"
    "unlocked INTEGER,"
    "updated INTEGER NOT NULL,"
    "PRIMARY KEY(account, achievement)) WITHOUT ROWID;"
    "PRAGMA application_id=1397446983;"  // kApplicationId
    "PRAGMA user_version=1;";            // kFormatVersion
// The SQL text above spells these two numbers out as digits, so a change to either constant stops
// the build until the text is changed with it.
static_assert(GamesStore::kApplicationId == 1397446983);
static_assert(GamesStore::kFormatVersion == 1);

struct TableShape {
  const char* name;
  std::vector<const char*> columns;
};
// Must follow kTables column by column: CheckTables reports a file as Damaged when a name or its
// position differs, and Open then moves that file aside.
const TableShape kShapes[] = {
    {"accounts", {"id", "profile", "name", "created"}},
    {"scores", {"id", "board", "account", "score", "posted"}},
    {"achievements", {"account", "achievement", "progress", "unlocked", "updated"}},
};

// Compares column names and their order, not types or constraints. The two failures lead to
// different ends: Unwritable means the tables could not be read, and Open leaves the file in
// place, while Damaged means they were read and are wrong, and Open moves the file aside.
OpenStatus CheckTables(sqlite3* db, std::string& reason) {
  for (const TableShape& shape : kShapes) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("PRAGMA table_info(") + shape.name + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      // SQLite's own message goes into the reason because Open searches it for "locked" to decide
      // whether to try again.
      reason = std::string("cannot read the tables: ") + sqlite3_errmsg(db);
      return OpenStatus::Unwritable;
    }
    std::vector<std::string> got;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      // Column 1 of a table_info row is the column's name.
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      got.emplace_back(name ? name : "");
    }
    sqlite3_finalize(stmt);
    // A loop that ended on an error has seen only some of the columns. Without this test a busy
    // file would look like one with a wrong table and be called Damaged.
    if (rc != SQLITE_DONE) {
      reason = std::string("cannot read the tables: ") + sqlite3_errmsg(db);
      return OpenStatus::Unwritable;
    }
    // A missing table gives no rows at all, so it fails here on the count: 0 against 4 for
    // accounts.
    bool same = got.size() == shape.columns.size();
    for (size_t i = 0; same && i < got.size(); ++i) same = got[i] == shape.columns[i];
    if (!same) {
      reason = std::string("its ") + shape.name + " table is not the one this build writes";
      return OpenStatus::Damaged;
    }
  }
  return OpenStatus::Ok;
}

SqliteFileFormat GamesFormat() {
  SqliteFileFormat f;
  f.what = "games file";
  f.applicationId = GamesStore::kApplicationId;
  f.formatVersion = GamesStore::kFormatVersion;
  f.createSchema = std::string("BEGIN IMMEDIATE;") + kTables + "COMMIT;";
  f.checkTables = CheckTables;
  return f;
}

// A prepared statement that finalizes itself.
class Stmt {
 public:
  // When preparing fails, s_ stays null and ok_ false. Binding then has no effect and Step returns
  // SQLITE_ERROR, so callers need only look at the result of Step.
  Stmt(sqlite3* db, const char* sql) : db_(db) {
    ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK;
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return ok_; }
  // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the text at once,
  // so a temporary string may be passed.
  Stmt& Bind(int i, const std::string& v) {
    sqlite3_bind_text64(s_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
  }
  // Integers must arrive as int64_t: a plain int converts equally well to int64_t and double, and
  // the call would be ambiguous.
  Stmt& Bind(int i, int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Stmt& Bind(int i, double v) {
    sqlite3_bind_double(s_, i, v);
    return *this;
  }
  int Step() { return ok_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  // The text is fetched before its length, since sqlite3_column_text may convert the value and so
  // change the byte count. Using the length keeps embedded zero bytes, and NULL becomes an empty
  // string.
  std::string Text(int c) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s_, c))) : std::string();
  }
  int64_t Int(int c) const { return sqlite3_column_int64(s_, c); }
  double Real(int c) const { return sqlite3_column_double(s_, c); }
  bool Null(int c) const { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
  // The message belongs to the connection, not to this statement, so read it before another call
  // on the same database replaces it.
  std::string Error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

// Gives "p" and 16 hex digits, 17 characters in all. Each digit uses the low 4 bits of one random
// number, which makes 64 random bits.
std::string NewAccountId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device rd;
  std::string id = "p";
  for (int i = 0; i < 16; ++i) id += kHex[rd() & 15u];
  return id;
}

// The caller owns the handle, or gets null on failure. Every call makes a separate, empty
// database.
sqlite3* OpenMemory() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed to free
    // it.
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  return db;
}

std::string NewerWarning(const std::string& path, const std::string& reason) {
  return "The scores and achievements file at " + path + " cannot be opened: " + reason +
         ". It was left as it is; update Skyramp to play, or start with --fresh.";
}

std::string NotSaved(const std::string& why) {
  return "Your scores and achievements will not be saved this session: " + why + ".";
}

// What this game writes: scores of 0 or more and times from 1970 to the end
// of year 9999. A row outside that was not written by us (a tampered or
// foreign file) and is left out of what is read, with a log line.
constexpr int64_t kLatestTime = 253402300799;
// A condition for queries that name the scores table s. The typeof tests are needed because a
// SQLite column can hold another type than the declared one, and text compares greater than any
// number, so a text score would pass "score >= 0" alone.
std::string ScoreInRange() {
  return "typeof(s.score) = 'integer' AND s.score >= 0 AND typeof(s.posted) = 'integer' AND "
         "s.posted BETWEEN 0 AND " +
         std::to_string(kLatestTime);
}

// Made only once a scores server is set; older games leave them alone.
constexpr const char* kScoresTables =
    "CREATE TABLE IF NOT EXISTS scores_servers("
    "server TEXT NOT NULL,"
    "profile TEXT NOT NULL,"
    "player INTEGER NOT NULL,"
    "token TEXT NOT NULL,"
    "PRIMARY KEY(server, profile)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS scores_outbox("
    "id INTEGER PRIMARY KEY,"
    "server TEXT NOT NULL,"
    "profile TEXT NOT NULL,"
    "level TEXT NOT NULL,"
    "body TEXT NOT NULL,"
    "queued INTEGER NOT NULL);";

}  // namespace

// Takes ownership of db, which may be null when even the memory database could not be made. The
// time source gives whole seconds since 1970.
GamesStore::GamesStore(sqlite3* db, std::string path, bool persistent)
    : db_(db), path_(std::move(path)), persistent_(persistent) {
  clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
}

// Makes one last attempt to save what is queued. If that fails too, the queue goes with the
// object.
GamesStore::~GamesStore() {
  if (!pending_.empty()) Commit();
  sqlite3_close_v2(db_);
}

// Returns a store even on failure, so callers can use the pointer without a test.
std::unique_ptr<GamesStore> GamesStore::InMemory() {
  sqlite3* db = OpenMemory();
  std::unique_ptr<GamesStore> store(new GamesStore(db, "", false));
  if (!db || !store->Exec(kTables)) Log::Error("games: cannot make the in-memory games store");
  return store;
}

// For "save/profile.db" this gives "save/games.db"; a bare file name gives just "games.db".
std::string GamesStore::PathBeside(const std::string& profilePath) {
  return (std::filesystem::path(profilePath).parent_path() / "games.db").string();
}

// Copies the file's content into a memory store, so later writes stay in memory. An empty path, a
// newer file or a failed copy leaves the store empty.
std::unique_ptr<GamesStore> GamesStore::ReadInMemory(const std::string& path) {
  auto store = InMemory();
  if (path.empty()) return store;
  SqliteFile old = OpenSqliteFileReadOnly(path, GamesFormat());
  if (old.status == OpenStatus::Newer) store->RefuseNewer(path, old.reason);
  if (old.status == OpenStatus::Ok && old.db()) {
    // The backup replaces the whole memory database, including the empty tables InMemory made. A
    // step of -1 copies all pages in one go, and finish accepts null when init failed.
    sqlite3_backup* b = sqlite3_backup_init(store->db_, "main", old.db(), "main");
    const bool copied = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    sqlite3_backup_finish(b);
    if (copied)
      Log::Info("games: read ", path, " (read-only)");
    else
      Log::Warn("games: cannot read ", path, "; starting empty");
  }
  return store;
}

// Newer files are left alone and an empty memory store is used; damaged ones are moved aside and a
// new file is started; anything else that is not Ok falls back to memory. The result is never
// null.
std::unique_ptr<GamesStore> GamesStore::Open(const std::string& path) {
  // Kept in memory, with what the file held when it can still be read.
  const auto inMemory = [&path](std::string warning, bool copyFile) {
    auto store = copyFile ? ReadInMemory(path) : InMemory();
    // ReadInMemory may itself find a newer file and set its own warning, which says more than the
    // general one and is kept.
    if (!store->newerVersion_) store->warning_ = std::move(warning);
    return store;
  };

  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent folder, and there is nothing to create.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      Log::Error("games: cannot create the folder ", parent.string(), " (", ec.message(),
                 "); keeping scores and achievements in memory");
      return inMemory(NotSaved("the folder " + parent.string() + " cannot be created"), false);
    }
  }

  // Another game may be setting the file up or committing this moment: a lock
  // is waited out, for long enough that a busy machine does not cost the
  // player their saved scores.
  const auto open = [&path] {
    // Up to 100 further attempts, 50 ms apart, add about 5 seconds of waiting. Only a reason
    // containing "locked" is retried; another cause ends the loop at once.
    SqliteFile f = OpenSqliteFile(path, GamesFormat());
    for (int attempt = 0; attempt < 100 && f.status == OpenStatus::Unwritable &&
                          f.reason.find("locked") != std::string::npos;
         ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      f = OpenSqliteFile(path, GamesFormat());
    }
    return f;
  };
  SqliteFile file = open();
  if (file.status == OpenStatus::Newer) {
    auto store = InMemory();
    store->RefuseNewer(path, file.reason);
    return store;
  }
  std::string warning;
  if (file.status == OpenStatus::Damaged) {
    const MoveAsideResult moved = MoveDamagedProfile(path);
    if (!moved.ok) {
      Log::Error("games: ", path, " is not a readable games file (", file.reason,
                 ") and cannot be moved aside (", moved.error,
                 "); it is left untouched and scores are kept in memory");
      return inMemory("The games file at " + path + " is damaged and could not be moved aside. " +
                          NotSaved("a fresh one cannot be started in its place"),
                      false);
    }
    Log::Warn("games: ", path, " is not a readable games file (", file.reason, "); moved it to ",
              moved.movedTo, " and started a fresh one");
    // Kept in a variable because the second open can fail as well. The player is then told both
    // things: where the old file went and that nothing will be saved.
    warning = "The scores and achievements file was damaged. It was kept as " + moved.movedTo +
              " and a fresh one was started.";
    file = open();
  }
  if (file.status != OpenStatus::Ok) {
    Log::Error("games: cannot write ", path, " (", file.reason,
               "); keeping scores and achievements in memory");
    // The file is copied into memory only if it exists and was merely Unwritable, so a player with
    // a read-only file still sees the old scores. Damaged content is not copied.
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    return inMemory((warning.empty() ? "" : warning + " ") +
                        NotSaved(path + " cannot be written (" + file.reason + ")"),
                    exists && file.status == OpenStatus::Unwritable);
  }
  // release() hands the connection to the store, which closes it in its destructor.
  std::unique_ptr<GamesStore> store(new GamesStore(file.release(), path, true));
  store->warning_ = std::move(warning);
  Log::Info("games: opened ", path);
  return store;
}

// Setting newerVersion_ also keeps Open from replacing this warning with its general one.
void GamesStore::RefuseNewer(const std::string& path, const std::string& reason) {
  Log::Error("games: ", path, " cannot be opened (", reason, "); it is left as it is");
  newerVersion_ = true;
  warning_ = NewerWarning(path, reason);
}

// A failed statement inside a transaction can leave it open, with its lock held and the next BEGIN
// bound to fail. Autocommit being off shows that case, and the transaction is rolled back here, so
// callers need no cleanup after a failed Exec.
bool GamesStore::Exec(const char* sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    Log::Error("games: ", err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    if (db_ && !sqlite3_get_autocommit(db_))
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

// Finds the account of a profile or makes one. The write lock is taken before the lookup, so two
// games starting together cannot both miss the account and then both insert it. A found account
// keeps its stored name, whatever userName says.
std::optional<GamesAccount> GamesStore::AccountFor(const std::string& profileKey,
                                                   const std::string& userName) {
  if (!db_ || !Exec("BEGIN IMMEDIATE")) return std::nullopt;
  GamesAccount account;
  bool found = false;
  {
    // The inner block finalizes this query before the transaction ends.
    Stmt q(db_, "SELECT id, name FROM accounts WHERE profile = ?1");
    q.Bind(1, profileKey);
    if (q.Step() == SQLITE_ROW) {
      account = {q.Text(0), q.Text(1)};
      found = true;
    }
  }
  if (!found) {
    // Keeps displayed names apart: if "Ann" is taken, profile "p2" gets "Ann (p2)".
    Stmt taken(db_, "SELECT 1 FROM accounts WHERE name = ?1");
    taken.Bind(1, userName);
    account.id = NewAccountId();
    account.name = taken.Step() == SQLITE_ROW ? userName + " (" + profileKey + ")" : userName;
    Stmt add(db_, "INSERT INTO accounts(id, profile, name, created) VALUES(?1, ?2, ?3, ?4)");
    add.Bind(1, account.id).Bind(2, profileKey).Bind(3, account.name).Bind(4, clock());
    if (add.Step() != SQLITE_DONE) {
      Log::Error("games: cannot make an account: ", add.Error());
      Exec("ROLLBACK");
      return std::nullopt;
    }
  }
  if (!Exec("COMMIT")) return std::nullopt;
  return account;
}

// Nothing reaches the database until Commit. The time is taken now, so a score saved after several
// retries still carries the moment it was queued.
void GamesStore::QueueScore(const std::string& accountId, const std::string& board, int64_t score) {
  pending_.push_back({true, accountId, board, score, 0.0, clock()});
}

void GamesStore::QueueProgress(const std::string& accountId, const std::string& achievement,
                               double progress) {
  // clamp would let NaN through, and SQLite stores NaN as NULL, which the NOT NULL column refuses.
  // That one entry would then fail the whole batch on every retry. Other values are limited, so
  // 130 becomes 100 and -5 becomes 0.
  if (std::isnan(progress)) progress = 0.0;
  pending_.push_back({false, accountId, achievement, 0, std::clamp(progress, 0.0, 100.0), clock()});
}

// All or nothing: on any failure the transaction is rolled back, the queue is kept whole for the
// next call and the result is empty. An empty result therefore means either nothing to do or
// nothing saved.
std::vector<GamesStore::Outcome> GamesStore::Commit() {
  std::vector<Outcome> outcomes;
  if (pending_.empty() || !db_) return outcomes;
  std::string failure;
  // Calls sqlite3_exec directly because Exec logs each failure, while here only the first of a run
  // of failures is logged.
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) failure = sqlite3_errmsg(db_);
  for (size_t i = 0; ok && i < pending_.size(); ++i) {
    const Pending& p = pending_[i];
    // Marked as successful in advance, which holds because outcomes are returned only after COMMIT
    // has worked.
    Outcome o{true, p.isScore, p.id, false};
    if (p.isScore) {
      Stmt add(db_, "INSERT INTO scores(board, account, score, posted) VALUES(?1, ?2, ?3, ?4)");
      add.Bind(1, p.id).Bind(2, p.account).Bind(3, p.score).Bind(4, p.at);
      ok = add.Step() == SQLITE_DONE;
      if (!ok) failure = add.Error();
    } else {
      bool wasUnlocked = false;
      {
        Stmt q(db_, "SELECT unlocked FROM achievements WHERE account = ?1 AND achievement = ?2");
        q.Bind(1, p.account).Bind(2, p.id);
        // Read before the upsert, which would hide the earlier state. It also sees earlier entries
        // of this batch, so two reports of 100 for one achievement give newlyUnlocked only for the
        // first.
        wasUnlocked = q.Step() == SQLITE_ROW && !q.Null(0);
      }
      const bool unlocks = p.progress >= 100.0;
      // Progress only grows and the first unlock time stays, whoever wrote last.
      Stmt up(db_,
              "INSERT INTO achievements(account, achievement, progress, unlocked, updated) "
              "VALUES(?1, ?2, ?3, CASE WHEN ?3 >= 100 THEN ?4 END, ?4) "
              "ON CONFLICT(account, achievement) DO UPDATE SET "
              "progress = max(progress, excluded.progress), "
              "unlocked = coalesce(unlocked, excluded.unlocked), updated = excluded.updated");
      // With 60 stored and 40 queued, progress stays 60 and only the update time moves. With 100
      // queued, the unlock time is set if there was none; below 100 the CASE gives NULL and
      // coalesce keeps what is stored.
      up.Bind(1, p.account).Bind(2, p.id).Bind(3, p.progress).Bind(4, p.at);
      ok = up.Step() == SQLITE_DONE;
      if (!ok) failure = up.Error();
      o.newlyUnlocked = unlocks && !wasUnlocked;
    }
    outcomes.push_back(std::move(o));
  }
  if (ok) {
    ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) failure = sqlite3_errmsg(db_);
  }
  if (!ok) {
    // SQLite ends the transaction by itself after some errors, and a ROLLBACK would then be an
    // error of its own.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (failedCommits_++ == 0)
      Log::Error("games: could not save ", pending_.size(), " score(s) or achievement(s) to ",
                 path_, " (", failure, "); they are kept and will be retried");
    return {};
  }
  if (failedCommits_ > 0)
    Log::Info("games: saved again after ", failedCommits_, " failed attempt(s)");
  failedCommits_ = 0;
  pending_.clear();
  return outcomes;
}

// One line per account, its best score; between equal scores the earliest posted wins, then the
// lowest id. The left join keeps scores whose account row is missing and shows them as "?".
std::vector<LeaderboardLine> GamesStore::Leaderboard(const std::string& board) {
  std::vector<LeaderboardLine> lines;
  if (!db_) return lines;
  const std::string sql =
      std::string(
          "SELECT account, coalesce(name, '?'), score, posted FROM ("
          " SELECT s.account, a.name, s.score, s.posted, row_number() OVER ("
          "  PARTITION BY s.account ORDER BY s.score DESC, s.posted, s.id) AS n"
          " FROM scores s LEFT JOIN accounts a ON a.id = s.account WHERE s.board = ?1 AND ") +
      ScoreInRange() + ") WHERE n = 1 ORDER BY score DESC, posted, account";
  Stmt q(db_, sql.c_str());
  q.Bind(1, board);
  while (q.Step() == SQLITE_ROW) {
    // The rank is filled in next from the line before. For scores 90, 70, 70, 50 the last one
    // finds three lines already there and gets 3 + 1 = 4.
    LeaderboardLine line{0, q.Text(0), q.Text(1), q.Int(2), q.Int(3)};
    // Equal scores share a rank; the next one skips (1, 2, 2, 4).
    line.rank = !lines.empty() && lines.back().score == line.score
                    ? lines.back().rank
                    : static_cast<int>(lines.size()) + 1;
    lines.push_back(std::move(line));
  }
  const std::string bad =
      std::string(
          "SELECT count(*), quote(min(s.score)) FROM scores s WHERE s.board = ?1 AND NOT (") +
      ScoreInRange() + ")";
  // Counts the rows the first query left out by negating the same condition. quote() turns a value
  // of any type into printable text for the log.
  Stmt left(db_, bad.c_str());
  left.Bind(1, board);
  if (left.Step() == SQLITE_ROW && left.Int(0) > 0)
    Log::Warn("games: ", left.Int(0), " score row(s) of ", board, " in ", path_,
              " are out of range (lowest ", left.Text(1), "); left out");
  return lines;
}

// Success is remembered, failure is not, so the next call tries again. Call it before starting a
// transaction: a rollback would undo the tables while the flag still said they exist.
bool GamesStore::ScoresTables() {
  if (!scoresTables_ && db_) scoresTables_ = Exec(kScoresTables);
  return scoresTables_;
}

std::optional<ScoresRegistration> GamesStore::Registration(const std::string& server,
                                                           const std::string& profileKey) {
  if (!ScoresTables()) return std::nullopt;
  Stmt q(db_, "SELECT player, token FROM scores_servers WHERE server = ?1 AND profile = ?2");
  q.Bind(1, server).Bind(2, profileKey);
  // A stored row with a player number of 0 or less, or with an empty token, counts as no
  // registration.
  if (q.Step() != SQLITE_ROW || q.Int(0) <= 0 || q.Text(1).empty()) return std::nullopt;
  return ScoresRegistration{q.Int(0), q.Text(1)};
}

bool GamesStore::SaveRegistration(const std::string& server, const std::string& profileKey,
                                  const ScoresRegistration& registration) {
  if (!ScoresTables()) return false;
  // The token lets anyone post as this player: the file is the owner's alone.
  if (persistent_)
    for (const char* suffix : {"", "-wal", "-shm"})
      ::chmod((path_ + suffix).c_str(), S_IRUSR | S_IWUSR);
  // One row per server and profile: registering again replaces the player and token.
  Stmt up(db_,
          "INSERT INTO scores_servers(server, profile, player, token) VALUES(?1, ?2, ?3, ?4) "
          "ON CONFLICT(server, profile) DO UPDATE SET player = excluded.player, "
          "token = excluded.token");
  up.Bind(1, server).Bind(2, profileKey).Bind(3, registration.player).Bind(4, registration.token);
  if (up.Step() == SQLITE_DONE) return true;
  Log::Error("games: cannot keep the scores server's registration: ", up.Error());
  return false;
}

// Only the registration goes; runs waiting in the outbox for this server stay.
void GamesStore::ForgetRegistration(const std::string& server, const std::string& profileKey) {
  if (!ScoresTables()) return;
  Stmt del(db_, "DELETE FROM scores_servers WHERE server = ?1 AND profile = ?2");
  del.Bind(1, server).Bind(2, profileKey).Step();
}

// At most one run waits per server, profile and level, because a new one replaces the old. Both
// steps share a transaction, so a failed insert brings the old run back. The new row's id is above
// those still waiting, which puts it at the end of the queue.
bool GamesStore::QueueOutgoingRun(const std::string& server, const std::string& profileKey,
                                  const std::string& level, const std::string& body) {
  if (!ScoresTables() || !Exec("BEGIN IMMEDIATE")) return false;
  Stmt del(db_, "DELETE FROM scores_outbox WHERE server = ?1 AND profile = ?2 AND level = ?3");
  del.Bind(1, server).Bind(2, profileKey).Bind(3, level);
  Stmt add(db_,
           "INSERT INTO scores_outbox(server, profile, level, body, queued) "
           "VALUES(?1, ?2, ?3, ?4, ?5)");
  add.Bind(1, server).Bind(2, profileKey).Bind(3, level).Bind(4, body).Bind(5, clock());
  if (del.Step() != SQLITE_DONE || add.Step() != SQLITE_DONE) {
    Log::Error("games: cannot queue a run for the scores server: ", add.Error());
    Exec("ROLLBACK");
    return false;
  }
  return Exec("COMMIT");
}

// Reads the waiting run with the lowest id but does not remove it. The same run comes back on each
// call until DropOutgoingRun deletes it or a newer run of its level replaces it.
std::optional<OutgoingRun> GamesStore::NextOutgoingRun(const std::string& server,
                                                       const std::string& profileKey) {
  if (!ScoresTables()) return std::nullopt;
  Stmt q(db_,
         "SELECT id, level, body FROM scores_outbox WHERE server = ?1 AND profile = ?2 "
         "ORDER BY id LIMIT 1");
  q.Bind(1, server).Bind(2, profileKey);
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  return OutgoingRun{q.Int(0), q.Text(1), q.Text(2)};
}

void GamesStore::DropOutgoingRun(int64_t id) {
  if (!ScoresTables()) return;
  Stmt del(db_, "DELETE FROM scores_outbox WHERE id = ?1");
  del.Bind(1, id).Step();
}

int GamesStore::OutgoingRunCount(const std::string& server, const std::string& profileKey) {
  if (!ScoresTables()) return 0;
  Stmt q(db_, "SELECT count(*) FROM scores_outbox WHERE server = ?1 AND profile = ?2");
  q.Bind(1, server).Bind(2, profileKey);
  return q.Step() == SQLITE_ROW ? static_cast<int>(q.Int(0)) : 0;
}

// Returns the account's achievements ordered by id. Rows with impossible values are skipped and
// counted, and the log gets one line for all of them.
std::vector<AchievementState> GamesStore::Achievements(const std::string& accountId) {
  std::vector<AchievementState> out;
  if (!db_) return out;
  Stmt q(db_,
         "SELECT achievement, progress, unlocked, typeof(progress), typeof(unlocked) FROM "
         "achievements WHERE account = ?1 ORDER BY achievement");
  q.Bind(1, accountId);
  int dropped = 0;
  std::string firstDropped;
  while (q.Step() == SQLITE_ROW) {
    // The stored types are checked as well as the values, since SQLite converts on reading: the
    // text 'abc' would come back as progress 0.0 and pass the range test.
    const std::string progressType = q.Text(3), unlockedType = q.Text(4);
    const double progress = q.Real(1);
    const bool progressOk = (progressType == "real" || progressType == "integer") &&
                            progress >= 0.0 && progress <= 100.0;
    const bool unlockedOk = unlockedType == "null" ||
                            (unlockedType == "integer" && q.Int(2) >= 0 && q.Int(2) <= kLatestTime);
    if (!progressOk || !unlockedOk) {
      if (dropped++ == 0) firstDropped = q.Text(0);
      continue;
    }
    AchievementState s{q.Text(0), progress, std::nullopt};
    // unlockedAt stays empty for an achievement without an unlock time, which keeps it apart from
    // one unlocked at time 0.
    if (!q.Null(2)) s.unlockedAt = q.Int(2);
    out.push_back(std::move(s));
  }
  if (dropped > 0)
    Log::Warn("games: ", dropped, " achievement row(s) in ", path_, " (first: ", firstDropped,
              ") hold progress or an unlock time out of range; left out");
  return out;
}

}  // namespace sky
