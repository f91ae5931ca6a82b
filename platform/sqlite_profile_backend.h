// SPDX-License-Identifier: GPL-3.0-or-later
// The profile file: one SQLite table of typed key/value rows (and one of named
// recordings), written in WAL
// mode with full syncs so a crash or power cut loses at most the frame being
// written, never a frame already committed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/profile_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sky {

using ProfileValues = std::map<std::string, ProfileValue, std::less<>>;

class SqliteProfileBackend final : public ProfileBackend {
 public:
  // Marks the file as ours ("SKYR" in PRAGMA application_id) and gives its
  // format version (PRAGMA user_version).
  static constexpr int32_t kApplicationId = 0x534B5952;
  static constexpr int32_t kFormatVersion = 1;

  enum class OpenStatus {
    Ok,          // `backend` is set and `values` holds the profile
    Damaged,     // the file is not a readable profile; nothing was changed
    Unwritable,  // the file or its folder cannot be written; nothing was changed
    NotAFile,    // something other than a regular file (a folder, a FIFO) is in its place
    Newer,       // a newer version of the game wrote it; nothing was changed
  };
  struct OpenResult {
    OpenStatus status = OpenStatus::Unwritable;
    std::unique_ptr<SqliteProfileBackend> backend;
    ProfileValues values;
    ProfileRecordings recordings;
    std::string reason;  // why the status is not Ok
  };

  // Opens (creating if missing) the file read-write, checks it and loads it.
  // An empty file becomes a fresh profile; a file of a newer format is
  // Newer; anything else that is not a profile (including an empty one
  // beside a non-empty -wal) is reported as Damaged. Either is left as it is.
  static OpenResult Open(const std::string& path);

  // Loads a profile without writing to the file or its folder, for a file
  // that cannot be opened read-write. Never sets `backend`.
  static OpenResult LoadReadOnly(const std::string& path);

  ~SqliteProfileBackend() override;
  SqliteProfileBackend(const SqliteProfileBackend&) = delete;
  SqliteProfileBackend& operator=(const SqliteProfileBackend&) = delete;

  bool Commit(const ProfileValues& changes) override;
  bool CommitAll(const ProfileValues& changes, const ProfileRecordings& recordings) override;
  std::string Describe() const override;

 private:
  SqliteProfileBackend(std::string path, sqlite3* db);
  bool Prepare();
  // Logs a failed commit once per run of identical failures (it is retried every frame).
  void ReportFailure(size_t changeCount, const std::string& what);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* putRecording_ = nullptr;
  sqlite3_stmt* dropRecording_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  int failedCommits_ = 0;
  std::string lastFailure_;
};

// Moves a damaged profile and its SQLite side files (-wal, -shm, -journal)
// to "<path>.damaged-<YYYYMMDD-HHMMSS>" (local time, "-1", "-2"... appended
// when taken). Never replaces an existing file. On success `movedTo` is the
// new path of the main file; otherwise `error` says what failed.
struct MoveAsideResult {
  bool ok = false;
  std::string movedTo;
  std::string error;
};
MoveAsideResult MoveDamagedProfile(const std::string& path);

// The open rules every SQLite file of the game follows (the profile, the games
// service file): the header is looked at before SQLite touches side files, an
// empty file beside a non-empty -wal is damage, the file is checked
// (quick_check, application id, format version, tables) before anything is
// written, and only then is it switched to WAL with full syncs.
struct SqliteFileFormat {
  std::string what;  // "profile", "games file": named in the reasons
  int32_t applicationId = 0;
  int32_t formatVersion = 1;
  // Run on a file with nothing in it: makes the tables and sets the
  // application id and version, in one transaction.
  std::string createSchema;
  // Checks (and may read) the tables of a file that carries our id and a
  // version we read. Anything but Ok leaves the file as it is.
  std::function<SqliteProfileBackend::OpenStatus(sqlite3* db, std::string& reason)> checkTables;
};

// An opened file: owns the connection until it is released.
class SqliteFile {
 public:
  SqliteFile() = default;
  ~SqliteFile();
  SqliteFile(SqliteFile&& other) noexcept;
  SqliteFile& operator=(SqliteFile&& other) noexcept;
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  SqliteProfileBackend::OpenStatus status = SqliteProfileBackend::OpenStatus::Unwritable;
  std::string reason;  // why the status is not Ok
  bool fresh = false;  // the tables were just created
  sqlite3* db() const { return db_; }
  sqlite3* release();

 private:
  friend SqliteFile OpenSqliteFile(const std::string&, const SqliteFileFormat&);
  friend SqliteFile OpenSqliteFileReadOnly(const std::string&, const SqliteFileFormat&);
  sqlite3* db_ = nullptr;
};

// Opens (creating if missing) the file read-write under the rules above.
SqliteFile OpenSqliteFile(const std::string& path, const SqliteFileFormat& format);
// Opens the file read-only without writing to it or its folder, for a file
// that cannot be opened read-write. A missing or empty file is Ok with no
// connection (nothing to read).
SqliteFile OpenSqliteFileReadOnly(const std::string& path, const SqliteFileFormat& format);

}  // namespace sky
