// SPDX-License-Identifier: GPL-3.0-or-later
// The player's profile: a persistent map from text keys to 32-bit integers,
// 32-bit floats and strings. Every write lands in memory at once, so a later
// read in the same run sees it; the writes of one frame are committed to the
// backing file in one transaction at the end of that frame (see World).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace sky {

using ProfileValue = std::variant<int32_t, float, std::string>;
// Named byte strings kept beside the keys in a table of their own (the ghosts
// of best runs). An empty string in a change list removes the recording.
using ProfileRecordings = std::map<std::string, std::string, std::less<>>;

// Where committed values go. The SQLite file is the real one; the null
// backend keeps the profile in memory only (tests, --fresh, unwritable folders).
class ProfileBackend {
 public:
  virtual ~ProfileBackend() = default;
  // Writes `changes` in one atomic transaction. False (and a logged reason) on failure.
  virtual bool Commit(const std::map<std::string, ProfileValue, std::less<>>& changes) = 0;
  // The keys and the recordings of one frame, in one transaction. A backend
  // without a recordings table keeps recordings in memory only.
  virtual bool CommitAll(const std::map<std::string, ProfileValue, std::less<>>& changes,
                         const ProfileRecordings& recordings) {
    (void)recordings;
    return changes.empty() || Commit(changes);
  }
  virtual std::string Describe() const = 0;
};

// What became of the unsaved changes at exit (ProfileStore::SaveForExit).
enum class ExitSave {
  Saved,      // everything is in the profile (or it is kept in memory on purpose)
  Recovered,  // the profile could not be written; the changes are in the recovery file
  Lost,       // neither the profile nor the recovery file could be written
};

class ProfileStore {
 public:
  // An in-memory profile: empty, never written anywhere.
  ProfileStore();
  // A profile committed to `backend` (tests use one that fails on purpose).
  // `recoveryPath` is where SaveForExit keeps changes the backend refused.
  ProfileStore(std::unique_ptr<ProfileBackend> backend, std::string recoveryPath);
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  // Opens (or creates) the profile file at `path` and locks it for the life
  // of the store. A file that is not a readable profile is moved aside as
  // "<path>.damaged-<YYYYMMDD-HHMMSS>" and a fresh profile starts in its
  // place; a folder that cannot be written, a profile another process has
  // open (`inUse()`) or a path that is not a regular file leave the store in
  // memory. A profile of a newer format is never moved aside or changed
  // (`writtenByNewerVersion()`). Changes an earlier run could not save ("<path>.recovery") are
  // merged back. Every case logs a clear message and sets `warning()`.
  // Never returns null.
  static std::unique_ptr<ProfileStore> Open(const std::string& path);

  // The default profile path: the per-user data folder
  // ($XDG_DATA_HOME or ~/.local/share)/skyramp/profile.db.
  static std::string DefaultPath();

  // Missing keys read as 0, 0.0f and "". A read under another type than the
  // one stored converts: an integer read of a float rounds away from zero,
  // a float read of an integer converts it, a numeric read of a string is 0,
  // a string read of a number is "".
  int32_t GetInt(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  // Recordings: null when there is none under `name`. Written with the keys
  // of the same frame; an empty `bytes` removes the recording.
  const std::string* GetRecording(std::string_view name) const;
  void SetRecording(std::string_view name, std::string bytes);
  const ProfileRecordings& Recordings() const { return recordings_; }

  // Commits the writes made since the last commit, in one transaction. Does
  // nothing when nothing was written. Called at the end of every frame and on quit.
  bool Commit();
  bool HasPendingWrites() const { return !pending_.empty() || !pendingRecordings_.empty(); }

  // At exit: retries a failing commit for up to `retrySeconds`, then writes
  // what is still unsaved to the recovery file beside the profile, which the
  // next Open merges back. Logs what happened.
  ExitSave SaveForExit(double retrySeconds = 3.0);

  // All keys with their values, sorted by key (for `print keys` and tests).
  const std::map<std::string, ProfileValue, std::less<>>& Values() const { return values_; }

  // Empty when the profile opened cleanly; otherwise what the player should be told.
  const std::string& warning() const { return warning_; }
  bool persistent() const { return backend_ != nullptr; }
  // Another process holds the profile: it was read but is not written.
  bool inUse() const { return inUse_; }
  // A newer version of the game wrote the profile: it was left as it is, the
  // store holds nothing, and the game must not play on it (`warning()` says why).
  bool writtenByNewerVersion() const { return newerVersion_; }
  std::string Describe() const;

 private:
  void Set(std::string_view key, ProfileValue value);
  void MergeRecovery();
  void RefuseNewer(const std::string& path, const std::string& reason);
  void AddWarning(const std::string& text);

  std::map<std::string, ProfileValue, std::less<>> values_;
  std::map<std::string, ProfileValue, std::less<>> pending_;
  ProfileRecordings recordings_;
  ProfileRecordings pendingRecordings_;
  std::unique_ptr<ProfileBackend> backend_;
  std::string warning_;
  std::string readOnlySource_;  // the file loaded read-only, when it could not be written
  std::string recoveryPath_;    // "<profile>.recovery"
  bool recoveryMerged_ = false;  // delete the recovery file once its changes are committed
  bool inUse_ = false;
  bool newerVersion_ = false;
  int lockFd_ = -1;  // holds the profile's exclusive lock
};

// The recovery file: the changes of a run that could not be saved, one per
// line. Written next to the profile at exit and merged back by the next Open.
bool WriteRecoveryFile(const std::string& path, const std::map<std::string, ProfileValue, std::less<>>& changes,
                       std::string& error);
bool ReadRecoveryFile(const std::string& path, std::map<std::string, ProfileValue, std::less<>>& out,
                      std::string& error);

}  // namespace sky
