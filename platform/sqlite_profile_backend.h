// The profile file: one SQLite table of typed key/value rows, written in WAL
// mode with full syncs so a crash or power cut loses at most the frame being
// written, never a frame already committed.
#pragma once

#include <cstdint>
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
  };
  struct OpenResult {
    OpenStatus status = OpenStatus::Unwritable;
    std::unique_ptr<SqliteProfileBackend> backend;
    ProfileValues values;
    std::string reason;  // why the status is not Ok
  };

  // Opens (creating if missing) the file read-write, checks it and loads it.
  // An empty file becomes a fresh profile; anything else that is not a
  // profile (including an empty one beside a non-empty -wal) is
  // reported as Damaged and left as it is.
  static OpenResult Open(const std::string& path);

  // Loads a profile without writing to the file or its folder, for a file
  // that cannot be opened read-write. Never sets `backend`.
  static OpenResult LoadReadOnly(const std::string& path);

  ~SqliteProfileBackend() override;
  SqliteProfileBackend(const SqliteProfileBackend&) = delete;
  SqliteProfileBackend& operator=(const SqliteProfileBackend&) = delete;

  bool Commit(const ProfileValues& changes) override;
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

}  // namespace sky
