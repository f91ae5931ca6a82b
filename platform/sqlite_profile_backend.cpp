#include "platform/sqlite_profile_backend.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace sky {
namespace {

using OpenStatus = SqliteProfileBackend::OpenStatus;
using OpenResult = SqliteProfileBackend::OpenResult;

// Long enough to ride out another connection's commit, short enough that a
// stuck lock costs one hitch rather than a frozen game.
constexpr int kBusyTimeoutMs = 200;

// The `type` column holds the ProfileValue alternative index.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// A float row keeps its value in `fval` for anyone reading the file, and its
// exact bits in `ival`: REAL loses -0.0 and NaN (SQLite stores NaN as NULL).
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE profile("
    "key TEXT PRIMARY KEY NOT NULL,"
    "type INTEGER NOT NULL,"
    "ival INTEGER,"
    "fval REAL,"
    "sval TEXT) WITHOUT ROWID;"
    "CREATE TABLE recordings(name TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL) WITHOUT ROWID;"
    "PRAGMA application_id=1397446994;"  // kApplicationId
    "PRAGMA user_version=1;"             // kFormatVersion
    "COMMIT;";
static_assert(SqliteProfileBackend::kApplicationId == 1397446994);
static_assert(SqliteProfileBackend::kFormatVersion == 1);

struct Column {
  const char* name;
  const char* type;
  int notNull;
  int pk;
};
constexpr Column kColumns[] = {
    {"key", "TEXT", 1, 1},
    {"type", "INTEGER", 1, 0},
    {"ival", "INTEGER", 0, 0},
    {"fval", "REAL", 0, 0},
    {"sval", "TEXT", 0, 0},
};

class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt** out() { return &stmt_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Closes the connection unless it was handed on.
class Connection {
 public:
  ~Connection() { sqlite3_close_v2(db_); }
  sqlite3** out() { return &db_; }
  sqlite3* get() const { return db_; }
  sqlite3* release() { return std::exchange(db_, nullptr); }
  void reset() { sqlite3_close_v2(release()); }

 private:
  sqlite3* db_ = nullptr;
};

// Corruption and "not a database" mean the file is not a profile; anything
// else (I/O, permissions, locks, memory) says nothing about its contents.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool Fail(OpenResult& r, OpenStatus status, std::string reason) {
  r.status = status;
  r.reason = std::move(reason);
  return false;
}

bool FailSql(OpenResult& r, sqlite3* db, int rc, const char* what) {
  return Fail(r, IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unwritable,
              std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

bool QueryInt(sqlite3* db, const char* sql, int64_t& value, OpenResult& r) {
  Statement stmt;
  int rc = sqlite3_prepare_v2(db, sql, -1, stmt.out(), nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return FailSql(r, db, rc, "cannot read the file");
  value = sqlite3_column_int64(stmt.get(), 0);
  return true;
}

bool QuickCheck(sqlite3* db, OpenResult& r) {
  Statement stmt;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, stmt.out(), nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return FailSql(r, db, rc, "cannot check the file");
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  std::string result = text ? text : "";
  if (result == "ok") return true;
  // The report is several lines; the log wants one.
  if (result.size() > 200) result = result.substr(0, 200) + "...";
  for (char& c : result) c = c == '\n' ? ' ' : c;
  return Fail(r, OpenStatus::Damaged, "the file is corrupt (" + result + ")");
}

bool CheckColumns(sqlite3* db, OpenResult& r) {
  Statement stmt;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(profile)", -1, stmt.out(), nullptr);
  if (rc != SQLITE_OK) return FailSql(r, db, rc, "cannot open the profile");
  size_t count = 0;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    if (count == std::size(kColumns)) return Fail(r, OpenStatus::Damaged, "the profile table has extra columns");
    const Column& want = kColumns[count++];
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 2));
    if (!name || !type || std::strcmp(name, want.name) != 0 || sqlite3_stricmp(type, want.type) != 0 ||
        sqlite3_column_int(stmt.get(), 3) != want.notNull || sqlite3_column_int(stmt.get(), 5) != want.pk) {
      return Fail(r, OpenStatus::Damaged,
                  std::string("the profile table has an unexpected column (") + (name ? name : "?") + ")");
    }
  }
  if (rc != SQLITE_DONE) return FailSql(r, db, rc, "cannot open the profile");
  if (count == 0) return Fail(r, OpenStatus::Damaged, "it has no profile table");
  if (count != std::size(kColumns)) return Fail(r, OpenStatus::Damaged, "the profile table is missing columns");
  return true;
}

std::string NewerReason(int64_t version, const SqliteFileFormat& format) {
  return "it was written by a newer version of Skyramp (format " + std::to_string(version) +
         "; this version reads format " + std::to_string(format.formatVersion) + ")";
}

// Checks the file is one of ours, of a format we read. `fresh` is set for a
// file with nothing in it at all (new, or zero bytes), which starts empty.
bool CheckFormat(sqlite3* db, const SqliteFileFormat& format, OpenResult& r, bool& fresh) {
  int64_t appId = 0, version = 0, objects = 0;
  if (!QueryInt(db, "PRAGMA application_id", appId, r) || !QueryInt(db, "PRAGMA user_version", version, r) ||
      !QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects, r)) {
    return false;
  }
  fresh = appId == 0 && version == 0 && objects == 0;
  if (fresh) return true;
  if (appId != format.applicationId)
    return Fail(r, OpenStatus::Damaged, "it is a SQLite database but not a Skyramp " + format.what);
  if (version > format.formatVersion)
    return Fail(r, OpenStatus::Newer, NewerReason(version, format));
  if (version < 1)
    return Fail(r, OpenStatus::Damaged,
                "unknown " + format.what + " format " + std::to_string(version));
  if (!format.checkTables) return true;
  std::string reason;
  const OpenStatus status = format.checkTables(db, reason);
  return status == OpenStatus::Ok || Fail(r, status, reason);
}

std::string ColumnString(sqlite3_stmt* stmt, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// Reads a float row; false when its columns cannot hold a float. A finite
// value beyond the 32-bit range is clamped to it, with `clamped` set.
bool ReadFloat(sqlite3_stmt* stmt, float& out, bool& clamped) {
  bool haveBits = false;
  float fromBits = 0.0f;
  if (sqlite3_column_type(stmt, 2) == SQLITE_INTEGER) {
    const int64_t bits = sqlite3_column_int64(stmt, 2);
    if (bits < 0 || bits > std::numeric_limits<uint32_t>::max()) return false;
    fromBits = std::bit_cast<float>(static_cast<uint32_t>(bits));
    haveBits = true;
  } else if (sqlite3_column_type(stmt, 2) != SQLITE_NULL) {
    return false;
  }
  switch (sqlite3_column_type(stmt, 3)) {
    case SQLITE_NULL:  // NaN
      if (!haveBits || !std::isnan(fromBits)) return false;
      out = fromBits;
      return true;
    case SQLITE_FLOAT: {
      const double value = sqlite3_column_double(stmt, 3);
      if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        out = value > 0 ? FLT_MAX : -FLT_MAX;
        clamped = true;
        return true;
      }
      const float f = static_cast<float>(value);
      // The bits win when they agree with the value (they keep -0.0); a value
      // edited by hand without the bits still counts.
      out = haveBits && fromBits == f ? fromBits : f;
      return true;
    }
    default:
      return false;
  }
}

// One bad row is not a bad profile: a value that cannot be read is logged and
// left out (it reads as missing), a number beyond its type is clamped. Only a
// file that is not a profile at all is moved aside.
class RowReport {
 public:
  void Skipped(const std::string& key, const char* what) { Note("key " + Shown(key) + " " + what + "; read as missing"); }
  void Clamped(const std::string& key, const std::string& to) { Note("key " + Shown(key) + " is out of range; read as " + to); }
  void Flush() const {
    if (count_ > kShown) Log::Warn("profile: ", count_ - kShown, " more unreadable value(s)");
  }

 private:
  static constexpr int kShown = 10;
  static std::string Shown(const std::string& key) {
    return "\"" + (key.size() > 60 ? key.substr(0, 60) + "..." : key) + "\"";
  }
  void Note(const std::string& line) {
    if (++count_ <= kShown) Log::Warn("profile: ", line);
  }
  int count_ = 0;
};

bool LoadRows(sqlite3* db, ProfileValues& values, OpenResult& r) {
  Statement stmt;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, ival, fval, sval FROM profile", -1, stmt.out(), nullptr);
  if (rc != SQLITE_OK) return FailSql(r, db, rc, "cannot read the profile");
  sqlite3_stmt* s = stmt.get();
  RowReport report;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    // The type first: reading a column as text converts it.
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
      report.Skipped("?", "is not a text key");
      continue;
    }
    std::string key = ColumnString(s, 0);
    if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) {
      report.Skipped(key, "has no type");
      continue;
    }
    switch (sqlite3_column_int64(s, 1)) {
      case kTypeInt: {
        if (sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
          report.Skipped(key, "does not hold an integer");
          break;
        }
        const int64_t v = sqlite3_column_int64(s, 2);
        const int64_t clamped = std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (clamped != v) report.Clamped(key, std::to_string(clamped));
        values.emplace(std::move(key), static_cast<int32_t>(clamped));
        break;
      }
      case kTypeFloat: {
        float f = 0.0f;
        bool clamped = false;
        if (!ReadFloat(s, f, clamped)) {
          report.Skipped(key, "does not hold a float");
          break;
        }
        if (clamped) report.Clamped(key, f > 0 ? "the largest float" : "the lowest float");
        values.emplace(std::move(key), f);
        break;
      }
      case kTypeString:
        if (sqlite3_column_type(s, 4) != SQLITE_TEXT) {
          report.Skipped(key, "does not hold a string");
          break;
        }
        values.emplace(std::move(key), ColumnString(s, 4));
        break;
      default:
        report.Skipped(key, "has an unknown type");
        break;
    }
  }
  report.Flush();
  if (rc != SQLITE_DONE) return FailSql(r, db, rc, "cannot read the profile");
  return true;
}

// The recordings table came after the first profiles: a file without it has
// no recordings. A row that is not a named blob is left out with a log line
// (what is inside a blob is for the game to judge).
bool LoadRecordings(sqlite3* db, ProfileRecordings& out, OpenResult& r) {
  int64_t tables = 0;
  if (!QueryInt(db,
                "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'recordings'",
                tables, r))
    return false;
  if (tables == 0) return true;
  Statement stmt;
  int rc = sqlite3_prepare_v2(db, "SELECT name, data FROM recordings", -1, stmt.out(), nullptr);
  if (rc != SQLITE_OK) return FailSql(r, db, rc, "cannot read the recordings");
  sqlite3_stmt* s = stmt.get();
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 1) != SQLITE_BLOB) {
      Log::Warn("profile: a recording that is not a named blob is left out");
      continue;
    }
    const auto* data = static_cast<const char*>(sqlite3_column_blob(s, 1));
    out.insert_or_assign(ColumnString(s, 0),
                         std::string(data, static_cast<size_t>(sqlite3_column_bytes(s, 1))));
  }
  if (rc != SQLITE_DONE) return FailSql(r, db, rc, "cannot read the recordings");
  return true;
}

// Everything short of writing: integrity, format, tables.
bool ReadFile(sqlite3* db, const SqliteFileFormat& format, OpenResult& r, bool& fresh) {
  if (!QuickCheck(db, r)) return false;
  // One read transaction for the whole check: another game setting the file
  // up may commit between two reads, and a file seen half before and half
  // after its set-up reads as somebody else's.
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Fail(r, OpenStatus::Unwritable, std::string("cannot read it: ") + sqlite3_errmsg(db));
  const bool ok = CheckFormat(db, format, r, fresh);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return ok;
}

// The profile's format; its table check also reads the rows into `values`.
SqliteFileFormat ProfileFormat(ProfileValues& values, ProfileRecordings& recordings) {
  SqliteFileFormat f;
  f.what = "profile";
  f.applicationId = SqliteProfileBackend::kApplicationId;
  f.formatVersion = SqliteProfileBackend::kFormatVersion;
  f.createSchema = kCreateSchema;
  f.checkTables = [&values, &recordings](sqlite3* db, std::string& reason) {
    OpenResult r;
    if (CheckColumns(db, r) && LoadRows(db, r.values, r) && LoadRecordings(db, r.recordings, r)) {
      values = std::move(r.values);
      recordings = std::move(r.recordings);
      return OpenStatus::Ok;
    }
    reason = r.reason;
    return r.status;
  };
  return f;
}

SqliteFile Opened(OpenResult& r) {
  SqliteFile f;
  f.status = r.status;
  f.reason = std::move(r.reason);
  return f;
}

bool Exec(sqlite3* db, const char* sql, OpenResult& r, const char* what) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  FailSql(r, db, rc, what);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool UseWal(sqlite3* db, const std::string& path, OpenResult& r) {
  Statement stmt;
  int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, stmt.out(), nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return FailSql(r, db, rc, "cannot switch the file to WAL");
  const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  // Some file systems cannot share memory between processes; the rollback
  // journal is slower but just as safe.
  if (!mode || sqlite3_stricmp(mode, "wal") != 0)
    Log::Warn("sqlite: ", path, " cannot use WAL here (journal mode is ", mode ? mode : "?", ")");
  return true;
}

std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool NonEmpty(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// SQLite deletes the WAL of an empty or missing database on open. We never
// leave one like that (WAL mode is set only once page 1 is written), so such
// a WAL may be the only copy of a profile whose main file was lost. (A
// -journal beside an empty file holds no pages and is rightly discarded: that
// is what a crash during the very first open leaves.)
bool HasLeftoverWal(const std::string& path) { return NonEmpty(path + "-wal"); }

// Looks at the first bytes before SQLite does: SQLite treats side files next
// to anything it opens as its own and may replay or delete them, which must
// not happen to files that turn out not to be a database at all.
enum class Header { MissingOrEmpty, Sqlite, NotSqlite, Unreadable, NotAFile };
struct HeaderInfo {
  Header kind = Header::Unreadable;
  uint32_t applicationId = 0;  // PRAGMA application_id, read from the bytes
  uint32_t userVersion = 0;    // PRAGMA user_version: the format
  std::string error;
};
HeaderInfo ReadHeader(const std::string& path) {
  static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  HeaderInfo info;
  // Non-blocking, so a FIFO in the profile's place cannot hang the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) {
      info.kind = Header::MissingOrEmpty;
      return info;
    }
    info.error = std::strerror(errno);
    return info;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    info.kind = Header::NotAFile;
    info.error = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    ::close(fd);
    return info;
  }
  unsigned char head[100] = {};
  size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = ::read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      info.error = std::strerror(errno);
      ::close(fd);
      return info;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got == 0) {
    info.kind = Header::MissingOrEmpty;
  } else if (got >= sizeof kMagic && std::memcmp(head, kMagic, sizeof kMagic) == 0) {
    info.kind = Header::Sqlite;
    const auto word = [&head](int at) {
      return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) |
             (uint32_t{head[at + 2]} << 8) | head[at + 3];
    };
    if (got >= 72) {
      info.userVersion = word(60);
      info.applicationId = word(68);
    }
  } else {
    info.kind = Header::NotSqlite;
  }
  return info;
}

// True when another process holds the SQLite write (RESERVED) lock on the
// file. (Locks of this process are not seen.)
bool WriterHoldsLock(const std::string& path) {
  constexpr off_t kReservedByte = 0x40000001;  // SQLite's PENDING_BYTE + 1
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kReservedByte;
  probe.l_len = 1;
  const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// A file of ours whose header already gives a newer format is refused before
// SQLite opens it, which would add side files beside it. (A newer format
// still only in its -wal is found by the checks after the open.)
bool NewerInHeader(const HeaderInfo& header, const SqliteFileFormat& format, OpenResult& r) {
  if (header.applicationId != static_cast<uint32_t>(format.applicationId) ||
      header.userVersion <= static_cast<uint32_t>(format.formatVersion) ||
      header.userVersion > INT32_MAX)
    return false;
  Fail(r, OpenStatus::Newer, NewerReason(header.userVersion, format));
  return true;
}

// Decides from the bytes alone, before SQLite opens the file read-write: an
// open may replay a hot -journal into the file, which must never happen to a
// file that is not ours. Our files always carry their application id once they
// have any content; 0 is left only by a file whose very first write was cut
// short (its content is then in the -wal, or nothing of it was kept).
bool ForeignDatabase(const std::string& path, const HeaderInfo& header,
                     const SqliteFileFormat& format, std::string& why) {
  if (header.applicationId == static_cast<uint32_t>(format.applicationId)) return false;
  if (header.applicationId != 0) {
    why = "it is a SQLite database but not a Skyramp " + format.what;
    return true;
  }
  if (NonEmpty(path + "-journal")) {
    why = "it is a SQLite database that is not a Skyramp " + format.what +
          ", with an unfinished transaction in its -journal";
    return true;
  }
  return false;
}

// "<path>.new-<pid>-<random>": a file being made whole before it is renamed
// into place. One whose game is gone (killed while making it) is removed.
constexpr const char* kTemporaryInfix = ".new-";
void RemoveStaleTemporaries(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string prefix = p.filename().string() + kTemporaryInfix;
  std::error_code ec;
  const std::filesystem::path folder = p.parent_path().empty() ? "." : p.parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      std::remove(entry.path().c_str());
  }
}

// While a file is not yet known to be a profile, closing must not checkpoint
// its WAL into it or delete the WAL.
void KeepWalOnClose(sqlite3* db, bool keep) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keep ? 1 : 0, nullptr);
}

// rename() that refuses to replace `to` instead of silently clobbering it.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // The file system cannot do it atomically; the caller checked `to` is free.
  if (Exists(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Makes a missing file whole under a temporary name and renames it into
// place, so that no other game ever finds it half set up. When another
// game's file got there first, ours is dropped and theirs is used.
bool CreateWhole(const std::string& path, const SqliteFileFormat& format, OpenResult& r) {
  RemoveStaleTemporaries(path);
  char tag[32];
  std::snprintf(tag, sizeof tag, "%s%d-%08x", kTemporaryInfix, static_cast<int>(::getpid()),
                static_cast<unsigned>(std::random_device{}()));
  const std::string temp = path + tag;
  const auto dropTemp = [&temp] {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      std::remove((temp + suffix).c_str());
  };
  {
    Connection db;
    int rc = sqlite3_open_v2(temp.c_str(), db.out(),
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                             nullptr);
    if (rc != SQLITE_OK) {
      Fail(r, OpenStatus::Unwritable, std::string("cannot create it: ") + sqlite3_errstr(rc));
      dropTemp();
      return false;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Already in WAL mode, so the games opening it need not switch it over
    // (which waits for every other reader).
    bool ok = UseWal(db.get(), temp, r) &&
              Exec(db.get(), "PRAGMA synchronous=FULL", r, "cannot set up the file") &&
              Exec(db.get(), format.createSchema.c_str(), r,
                   ("cannot create the " + format.what).c_str());
    db.reset();  // folds the -wal into the file
    if (ok && NonEmpty(temp + "-wal"))
      ok = Fail(r, OpenStatus::Unwritable, "cannot create it: its -wal stays");
    if (!ok) {
      r.status = OpenStatus::Unwritable;  // nothing of it is anyone's yet
      dropTemp();
      return false;
    }
  }
  const int err = RenameNoReplace(temp, path);
  if (err != 0) {
    dropTemp();
    if (err == EEXIST) return true;  // another game made it first
    return Fail(r, OpenStatus::Unwritable, "cannot create it: " + std::string(std::strerror(err)));
  }
  // The new name must outlast a power cut like the file's contents.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (const int fd =
          ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

// Copies the file and its -wal into a private temporary folder, lets SQLite
// replay the -wal there, and keeps the result in memory; the folder goes.
// Nothing beside the original is made or changed. An SQLite result code.
int CopyIntoMemory(const std::string& path, Connection& out, std::string& error) {
  std::error_code ec;
  std::string folder = (std::filesystem::temp_directory_path(ec) / "skyramp-read-XXXXXX").string();
  if (ec || !::mkdtemp(folder.data())) {
    error = "cannot make a temporary folder: " + std::string(std::strerror(errno));
    return SQLITE_CANTOPEN;
  }
  struct RemoveFolder {
    std::string at;
    ~RemoveFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(at, ignored);
    }
  } removeFolder{folder};
  const std::string copy = folder + "/copy.db";
  for (const char* suffix : {"", "-wal"}) {
    std::filesystem::copy_file(path + suffix, copy + suffix, ec);
    if (!ec)
      std::filesystem::permissions(
          copy + suffix, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
          ec);
    if (ec) {
      error = "cannot copy " + path + suffix + ": " + ec.message();
      return SQLITE_CANTOPEN;
    }
  }
  Connection file;
  int rc = sqlite3_open_v2(copy.c_str(), file.out(), SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_open_v2(":memory:", out.out(), SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errstr(rc);
    return rc;
  }
  sqlite3_backup* backup = sqlite3_backup_init(out.get(), "main", file.get(), "main");
  rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(out.get());
  const int finished = sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE) rc = finished;
  if (rc != SQLITE_OK) error = sqlite3_errmsg(backup ? out.get() : file.get());
  return rc;
}

}  // namespace

SqliteProfileBackend::SqliteProfileBackend(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SqliteProfileBackend::~SqliteProfileBackend() {
  for (sqlite3_stmt* stmt : {begin_, upsert_, putRecording_, dropRecording_, commit_, rollback_})
    sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

SqliteFile::~SqliteFile() {
  sqlite3_close_v2(db_);
}
SqliteFile::SqliteFile(SqliteFile&& other) noexcept
    : status(other.status),
      reason(std::move(other.reason)),
      fresh(other.fresh),
      db_(std::exchange(other.db_, nullptr)) {}
SqliteFile& SqliteFile::operator=(SqliteFile&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    status = other.status;
    reason = std::move(other.reason);
    fresh = other.fresh;
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}
sqlite3* SqliteFile::release() {
  return std::exchange(db_, nullptr);
}

SqliteFile OpenSqliteFile(const std::string& path, const SqliteFileFormat& format) {
  OpenResult r;
  // The -wal before the header: a game setting a file up writes its first
  // page before its -wal, so a -wal seen with content before an empty file
  // is a leftover, never another game's set-up seen half way.
  const bool leftoverWal = HasLeftoverWal(path);
  bool created = false;
  if (!leftoverWal && !Exists(path) && !Exists(path + "-journal")) {
    if (!CreateWhole(path, format, r)) return Opened(r);
    created = true;
  }
  const HeaderInfo header = ReadHeader(path);
  std::string foreign;
  switch (header.kind) {
    case Header::NotSqlite:
      Fail(r, OpenStatus::Damaged, "it is not a SQLite database");
      break;
    case Header::NotAFile:
      Fail(r, OpenStatus::NotAFile, header.error);
      return Opened(r);
    case Header::Unreadable:
      Fail(r, OpenStatus::Unwritable, "cannot read it: " + header.error);
      return Opened(r);
    case Header::MissingOrEmpty:
      if (leftoverWal) {
        Fail(r, OpenStatus::Damaged, "it is empty or missing but its -wal file is not");
        return Opened(r);
      }
      break;
    case Header::Sqlite:
      if (NewerInHeader(header, format, r)) return Opened(r);
      if (ForeignDatabase(path, header, format, foreign)) Fail(r, OpenStatus::Damaged, foreign);
      break;
  }
  if (r.status == OpenStatus::Damaged) {
    // Another game writing the file in place holds SQLite's write lock until
    // its first pages and their -journal are done: never judge them half way.
    if (WriterHoldsLock(path))
      Fail(r, OpenStatus::Unwritable, "another game is setting it up (the file is locked)");
    return Opened(r);
  }
  Connection db;
  int rc = sqlite3_open_v2(path.c_str(), db.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // The open itself never reads the contents, so this is about access.
    Fail(r, OpenStatus::Unwritable, std::string("cannot open it: ") + sqlite3_errstr(rc));
    return Opened(r);
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  KeepWalOnClose(db.get(), true);
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    Fail(r, OpenStatus::Unwritable, "the file is read-only");
    return Opened(r);
  }
  bool fresh = false;
  if (!ReadFile(db.get(), format, r, fresh)) return Opened(r);
  // Only now, knowing the file is ours, do we write to it.
  if (!UseWal(db.get(), path, r) || !Exec(db.get(), "PRAGMA synchronous=FULL", r, "cannot set up the file"))
    return Opened(r);
  if (fresh &&
      !Exec(db.get(), format.createSchema.c_str(), r, ("cannot create the " + format.what).c_str()))
    return Opened(r);
  KeepWalOnClose(db.get(), false);  // ours: fold the WAL back in on close

  r.status = OpenStatus::Ok;
  SqliteFile f = Opened(r);
  f.fresh = fresh || created;
  f.db_ = db.release();
  return f;
}

SqliteFile OpenSqliteFileReadOnly(const std::string& path, const SqliteFileFormat& format) {
  OpenResult r;
  const HeaderInfo header = ReadHeader(path);
  switch (header.kind) {
    case Header::NotSqlite:
      Fail(r, OpenStatus::Damaged, "it is not a SQLite database");
      return Opened(r);
    case Header::NotAFile:
      Fail(r, OpenStatus::NotAFile, header.error);
      return Opened(r);
    case Header::Unreadable:
      Fail(r, OpenStatus::Unwritable, "cannot read it: " + header.error);
      return Opened(r);
    case Header::MissingOrEmpty:
      r.status = OpenStatus::Ok;
      return Opened(r);
    case Header::Sqlite:
      if (NewerInHeader(header, format, r)) return Opened(r);
      break;
  }
  // With no -wal the main file holds everything: read it as immutable, which
  // takes no locks and creates no -wal or -shm beside it. A -wal with content
  // beside a -shm may belong to a game writing the file: SQLite's WAL reader
  // joins it. A -wal without its -shm has no writer (a writer keeps the -shm),
  // so a private copy of the two reads every commit, where SQLite itself would
  // have to make the -shm (or, in a read-only folder, could not read the -wal).
  enum class Way { Immutable, WalReader, PrivateCopy };
  std::vector<Way> ways;
  if (NonEmpty(path + "-wal")) {
    if (Exists(path + "-shm")) ways.push_back(Way::WalReader);
    ways.push_back(Way::PrivateCopy);
  }
  ways.push_back(Way::Immutable);  // what was last checkpointed, when nothing better can be had
  for (const Way way : ways) {
    if (way == Way::Immutable && ways.size() > 1)
      Log::Warn("sqlite: reading ", path, " without its -wal (", r.reason,
                "); its latest commits are missing");
    r = OpenResult{};
    Connection db;
    int rc = SQLITE_OK;
    std::string error;
    if (way == Way::PrivateCopy) {
      rc = CopyIntoMemory(path, db, error);
    } else {
      const std::string name = way == Way::Immutable ? FileUri(path) + "?immutable=1" : path;
      const int flags = SQLITE_OPEN_READONLY | (way == Way::Immutable ? SQLITE_OPEN_URI : 0);
      rc = sqlite3_open_v2(name.c_str(), db.out(), flags, nullptr);
      error = sqlite3_errstr(rc);
    }
    if (rc != SQLITE_OK) {
      Fail(r, IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unwritable,
           "cannot open it: " + error);
      if (r.status == OpenStatus::Damaged) return Opened(r);
      continue;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    KeepWalOnClose(db.get(), true);
    bool fresh = false;
    if (ReadFile(db.get(), format, r, fresh)) {
      r.status = OpenStatus::Ok;
      SqliteFile f = Opened(r);
      f.fresh = fresh;
      f.db_ = db.release();
      return f;
    }
    if (r.status == OpenStatus::Damaged || r.status == OpenStatus::Newer) return Opened(r);
  }
  return Opened(r);
}

OpenResult SqliteProfileBackend::Open(const std::string& path) {
  OpenResult r;
  SqliteFile file = OpenSqliteFile(path, ProfileFormat(r.values, r.recordings));
  if (file.status != OpenStatus::Ok) {
    r.values.clear();
    r.recordings.clear();
    Fail(r, file.status, std::move(file.reason));
    return r;
  }
  std::unique_ptr<SqliteProfileBackend> backend(new SqliteProfileBackend(path, file.release()));
  if (!backend->Prepare()) {
    Fail(r, OpenStatus::Unwritable,
         std::string("cannot prepare writes: ") + sqlite3_errmsg(backend->db_));
    r.values.clear();
    return r;
  }
  r.backend = std::move(backend);
  r.status = OpenStatus::Ok;
  r.reason.clear();
  return r;
}

OpenResult SqliteProfileBackend::LoadReadOnly(const std::string& path) {
  OpenResult r;
  SqliteFile file = OpenSqliteFileReadOnly(path, ProfileFormat(r.values, r.recordings));
  if (file.status != OpenStatus::Ok) {
    r.values.clear();
    r.recordings.clear();
    Fail(r, file.status, std::move(file.reason));
    return r;
  }
  r.status = OpenStatus::Ok;
  return r;
}

bool SqliteProfileBackend::Prepare() {
  const auto prep = [&](const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
  };
  // A profile from before the recordings gets their table now.
  if (sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS recordings(name TEXT PRIMARY KEY NOT NULL, "
                   "data BLOB NOT NULL) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  return prep("BEGIN IMMEDIATE", &begin_) &&
         prep(
             "INSERT INTO profile(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
             "fval = excluded.fval, sval = excluded.sval",
             &upsert_) &&
         prep(
             "INSERT INTO recordings(name, data) VALUES(?1, ?2) "
             "ON CONFLICT(name) DO UPDATE SET data = excluded.data",
             &putRecording_) &&
         prep("DELETE FROM recordings WHERE name = ?1", &dropRecording_) &&
         prep("COMMIT", &commit_) && prep("ROLLBACK", &rollback_);
}

bool SqliteProfileBackend::Commit(const ProfileValues& changes) {
  return CommitAll(changes, {});
}

bool SqliteProfileBackend::CommitAll(const ProfileValues& changes,
                                     const ProfileRecordings& recordings) {
  if (changes.empty() && recordings.empty()) return true;
  std::string failure;
  const auto step = [&](sqlite3_stmt* stmt, const char* what) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) failure = std::string(what) + ": " + sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
  };

  bool ok = step(begin_, "cannot start the transaction");
  for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
    const std::string& key = it->first;
    const ProfileValue& value = it->second;
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
    if (const auto* i = std::get_if<int32_t>(&value)) {
      sqlite3_bind_int(upsert_, 3, *i);
      sqlite3_bind_null(upsert_, 4);
      sqlite3_bind_null(upsert_, 5);
    } else if (const auto* f = std::get_if<float>(&value)) {
      sqlite3_bind_int64(upsert_, 3, std::bit_cast<uint32_t>(*f));
      sqlite3_bind_double(upsert_, 4, *f);  // NaN binds as NULL
      sqlite3_bind_null(upsert_, 5);
    } else {
      const std::string& s = std::get<std::string>(value);
      sqlite3_bind_null(upsert_, 3);
      sqlite3_bind_null(upsert_, 4);
      sqlite3_bind_text64(upsert_, 5, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    ok = step(upsert_, "cannot write a key");
  }
  sqlite3_clear_bindings(upsert_);  // the bound text belongs to `changes`
  for (auto it = recordings.begin(); ok && it != recordings.end(); ++it) {
    const auto& [name, bytes] = *it;
    sqlite3_stmt* stmt = bytes.empty() ? dropRecording_ : putRecording_;
    sqlite3_bind_text64(stmt, 1, name.data(), name.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (!bytes.empty()) sqlite3_bind_blob64(stmt, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
    ok = step(stmt, "cannot write a recording");
    sqlite3_clear_bindings(stmt);
  }
  if (ok) ok = step(commit_, "cannot commit");
  if (!ok) {
    if (!sqlite3_get_autocommit(db_)) step(rollback_, "cannot roll back");
    ReportFailure(changes.size() + recordings.size(), failure);
    return false;
  }
  if (failedCommits_ > 0) {
    Log::Info("profile: saved to ", path_, " again after ", failedCommits_, " failed attempt(s)");
    failedCommits_ = 0;
    lastFailure_.clear();
  }
  return true;
}

void SqliteProfileBackend::ReportFailure(size_t changeCount, const std::string& what) {
  ++failedCommits_;
  if (what == lastFailure_) return;
  lastFailure_ = what;
  Log::Error("profile: could not save ", changeCount, " change(s) to ", path_, " (", what,
             "); they are kept and will be retried");
}

std::string SqliteProfileBackend::Describe() const { return path_ + " (sqlite)"; }

MoveAsideResult MoveDamagedProfile(const std::string& path) {
  MoveAsideResult result;
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".damaged-" + stamp;

  // The main file may be missing when only a leftover -wal or -journal is left.
  std::vector<std::string> suffixes;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    if (Exists(path + suffix)) suffixes.emplace_back(suffix);
  if (suffixes.empty()) {
    result.error = path + " is gone";
    return result;
  }

  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    bool taken = Exists(target);
    for (const char* side : kSideFiles) taken = taken || Exists(target + side);
    if (taken) continue;
    // The set moves together: a stale -wal or -journal left beside a fresh
    // profile would be replayed into it. On any failure, put back what moved.
    std::vector<std::string> moved;
    int err = 0;
    for (const std::string& suffix : suffixes) {
      err = RenameNoReplace(path + suffix, target + suffix);
      if (err != 0) {
        result.error = "cannot move " + path + suffix + " to " + target + suffix + ": " + std::strerror(err);
        break;
      }
      moved.push_back(suffix);
    }
    if (err != 0) {
      bool restored = true;
      for (auto undo = moved.rbegin(); undo != moved.rend(); ++undo) {
        if (RenameNoReplace(target + *undo, path + *undo) == 0) continue;
        restored = false;
        result.error += "; and cannot move " + target + *undo + " back to " + path + *undo;
      }
      if (err == EEXIST && restored) continue;  // the name was taken meanwhile
      return result;
    }
    result.ok = true;
    result.movedTo = target;
    result.error.clear();
    return result;
  }
  result.error = "no free name next to " + base;
  return result;
}

}  // namespace sky
