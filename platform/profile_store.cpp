/*
 * Holds a player's settings, progress and recordings in memory and saves the changes in batches to
 * an SQLite backend. Reads are answered from values_ and recordings_, while a change goes both
 * there and into a pending list, which Commit hands to the backend and clears only on success.
 * Open picks the mode: a locked, writable profile, or a store without a backend whose changes stay
 * in memory. When SaveForExit cannot save, the pending values go to a text recovery file beside
 * the profile. The next Open that gets a backend merges them back as new pending changes.
 */
#include "platform/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/durable_write.h"
#include "platform/log.h"
#include "platform/sqlite_profile_backend.h"
#include "platform/translate.h"

namespace sky {

using ProfileValues = std::map<std::string, ProfileValue, std::less<>>;

namespace {

// Away from zero, so any fraction of progress counts: 0.2 reads as 1, -0.2 as -1.
int32_t FloatToInt(float f) {
  // NaN would fail both range checks below and reach the cast, which is undefined for it.
  if (std::isnan(f)) return 0;
  const double d = f > 0 ? std::ceil(static_cast<double>(f)) : std::floor(static_cast<double>(f));
  // Clamped before the cast, because casting an out-of-range double to int32_t is undefined: 3e9
  // reads as 2147483647. The comparison is made in double, which holds both limits exactly; a
  // float cannot hold the upper one.
  if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

// `why` lands in the middle of a sentence, so callers pass a clause without a full stop.
std::string NotSavedWarning(const std::string& why) {
  return Fill(Tr("Your progress will not be saved this session: %1."), {why});
}

// The profile's lock: an exclusive flock on the profile file itself, held for
// the life of the store. (A lock file beside it would change a read-only
// profile's folder.) flock is separate from SQLite's own POSIX locks.
enum class Lock { Held, Busy, None };
// Only Held leaves fd open, and it must stay open, since closing it gives up the flock. Busy means
// another open descriptor holds the lock; None means the file could not be opened or flock failed
// for some other reason. Both leave fd at -1.
Lock TakeLock(const std::string& path, int& fd) {
  // O_CREAT makes an empty file on a first start, so there is something to lock before SQLite
  // opens it. O_CLOEXEC keeps a program started from here from inheriting the descriptor and, with
  // it, the lock.
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  // A read-only profile can still be locked, as flock does not ask for write access on a local
  // file.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Lock::None;  // cannot be read or created: the open below says why
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::Held;
  // Read before close, which may overwrite errno.
  const int err = errno;
  ::close(fd);
  fd = -1;
  return err == EWOULDBLOCK ? Lock::Busy : Lock::None;
}

std::string NewerWarning(const std::string& path, const std::string& reason) {
  return "Your profile at " + path + " cannot be opened: " + reason +
         ". It was left as it is; update Skyramp to play it, or start with --fresh.";
}

// The -1 makes a second call do nothing; otherwise it could close an unrelated file that had been
// given the same number.
void ReleaseLock(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Only an absolute XDG path counts; a relative one would move with the working folder.
std::string EnvPath(const char* name) {
  // An unset, empty or relative value comes back as an empty string, which DefaultPath takes as
  // not set.
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : "";
}

}  // namespace

ProfileStore::ProfileStore() = default;

// Takes a ready backend and loads nothing from it: values_ and recordings_ start empty, and a
// recovery file already at recoveryPath is not merged here.
ProfileStore::ProfileStore(std::unique_ptr<ProfileBackend> backend, std::string recoveryPath)
    : backend_(std::move(backend)), recoveryPath_(std::move(recoveryPath)) {}

ProfileStore::~ProfileStore() {
  // One last try, with its result ignored: no retries and no recovery file. A caller that wants
  // those calls SaveForExit first.
  if (HasPendingWrites()) Commit();
  // SQLite's connection goes before the lock's descriptor: closing any
  // descriptor of a file drops the process's POSIX locks on it.
  backend_.reset();
  ReleaseLock(lockFd_);
}

// Returns a store in every case, never null. The checks run in order: folder, kind of file, lock,
// SQLite open, recovery file. Each early return leaves backend_ null, so Get and Set still work
// but Commit only drops the pending lists, and warning_ holds the text that explains it.
std::unique_ptr<ProfileStore> ProfileStore::Open(const std::string& path) {
  auto store = std::make_unique<ProfileStore>();
  if (path.empty()) {
    Log::Error("profile: no profile path given; keeping the profile in memory");
    store->warning_ = NotSavedWarning(Tr("no profile location was given"));
    return store;
  }

  // A bare file name has an empty parent, and then there is no folder to create.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      Log::Error("profile: cannot create the folder ", parent.string(), " for ", path, " (", ec.message(),
                 "); keeping the profile in memory, progress will not be saved");
      store->warning_ =
          NotSavedWarning(Fill(Tr("the folder %1 cannot be created (%2)"), {parent.string(), ec.message()}));
      return store;
    }
  }

  // Nothing but a regular file (or nothing yet) may stand in the profile's
  // place: opening a FIFO would hang the start, a folder is never a profile.
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // stat follows symbolic links, so a link to a regular file does not get here. When stat fails,
    // as it does for a missing file, Open simply goes on.
    const bool folder = S_ISDIR(st.st_mode);
    Log::Error("profile: ", path, " is ", folder ? "a folder" : "not a regular file",
               ", not a profile; keeping the profile in memory, progress will not be saved");
    store->warning_ = Fill(folder ? Tr("Your profile at %1 is a folder, not a profile file.")
                                  : Tr("Your profile at %1 is not a regular file, not a profile file."),
                           {path}) +
                      " " + NotSavedWarning(Tr("it cannot be used"));
    return store;
  }

  // Only a store that ends up with a backend_ merges or writes this file; the in-memory ones below
  // never touch it.
  store->recoveryPath_ = path + ".recovery";
  // None goes on just like Held: whether the path is usable is left to SqliteProfileBackend::Open,
  // and a file whose file system refuses flock is used without a lock.
  switch (TakeLock(path, store->lockFd_)) {
    case Lock::Held:
    case Lock::None:
      break;
    case Lock::Busy: {
      Log::Error("profile: ", path, " is in use by another Skyramp process; it is not opened for writing, "
                 "progress will not be saved");
      store->warning_ = std::string(Tr("Your profile is in use by another Skyramp window.")) + " " +
                        NotSavedWarning(Tr("only one game at a time can save to it"));
      store->inUse_ = true;
      // Takes a copy of what is saved now, so the player can go on with it. No backend_ is set, so
      // changes made here stay in this process, and the recovery file is left for the process that
      // holds the lock.
      auto loaded = SqliteProfileBackend::LoadReadOnly(path);
      if (loaded.status == SqliteProfileBackend::OpenStatus::Ok) {
        store->values_ = std::move(loaded.values);
        store->recordings_ = std::move(loaded.recordings);
        store->readOnlySource_ = path;
      } else if (loaded.status == SqliteProfileBackend::OpenStatus::Newer) {
        // Replaces the in-use warning set above; inUse_ stays true.
        store->RefuseNewer(path, loaded.reason);
      }
      return store;
    }
  }

  auto opened = SqliteProfileBackend::Open(path);
  // A newer profile is refused and stays in place. Only Damaged leads to the file being moved
  // aside.
  if (opened.status == SqliteProfileBackend::OpenStatus::Newer) {
    store->RefuseNewer(path, opened.reason);
    return store;
  }
  if (opened.status == SqliteProfileBackend::OpenStatus::Damaged) {
    const MoveAsideResult moved = MoveDamagedProfile(path);
    if (!moved.ok) {
      Log::Error("profile: ", path, " is not a readable profile (", opened.reason,
                 ") and cannot be moved aside (", moved.error,
                 "); it is left untouched and the profile is kept in memory, progress will not be saved");
      store->warning_ =
          Fill(Tr("Your profile at %1 is damaged and could not be moved aside, so it was left as it is."), {path}) +
          " " + NotSavedWarning(Tr("a fresh profile cannot be started in its place"));
      return store;
    }
    Log::Warn("profile: ", path, " is not a readable profile (", opened.reason, "); moved it to ", moved.movedTo,
              " and started a fresh profile at ", path);
    store->warning_ = Fill(Tr("Your profile was damaged and could not be read. It was kept as %1 and a fresh "
                              "profile was started."),
                           {moved.movedTo});
    // The lock moved with the old file; the fresh one gets its own.
    ReleaseLock(store->lockFd_);
    // TakeLock creates the file at the path that the move left vacant. Another process may have
    // done so first, between the move and this call, and then it owns the fresh profile. As above,
    // None goes on.
    if (TakeLock(path, store->lockFd_) == Lock::Busy) {
      Log::Error("profile: another Skyramp process took ", path, " meanwhile; progress will not be saved");
      // Appended rather than assigned, so the player still reads where the damaged file went.
      store->warning_ += " " + NotSavedWarning(Tr("another Skyramp window is using the fresh profile"));
      store->inUse_ = true;
      return store;
    }
    opened = SqliteProfileBackend::Open(path);
    // Anything but Ok ends here, so the status checks further down only ever judge the first open,
    // or a fresh profile that opened well.
    if (opened.status != SqliteProfileBackend::OpenStatus::Ok) {
      Log::Error("profile: cannot start a fresh profile at ", path, " (", opened.reason,
                 "); keeping the profile in memory, progress will not be saved");
      store->warning_ += " " + NotSavedWarning(Tr("the fresh profile cannot be created"));
      return store;
    }
  }

  if (opened.status == SqliteProfileBackend::OpenStatus::NotAFile) {
    Log::Error("profile: ", path, " cannot be used (", opened.reason, "); keeping the profile in memory");
    store->warning_ = Fill(Tr("Your profile at %1 cannot be used (%2)."), {path, opened.reason}) + " " +
                      NotSavedWarning(Tr("it is not a profile file"));
    return store;
  }

  if (opened.status == SqliteProfileBackend::OpenStatus::Unwritable) {
    Log::Error("profile: cannot write ", path, " (", opened.reason,
               "); keeping the profile in memory, progress will not be saved");
    store->warning_ = NotSavedWarning(Fill(Tr("%1 cannot be written (%2)"), {path, opened.reason}));
    std::error_code ec;
    // Without a file there is nothing to read back, and the session starts empty.
    if (std::filesystem::exists(path, ec)) {
      // Still play on with what was saved before.
      auto loaded = SqliteProfileBackend::LoadReadOnly(path);
      if (loaded.status == SqliteProfileBackend::OpenStatus::Ok) {
        Log::Info("profile: read ", loaded.values.size(), " key(s) from ", path, " (read-only)");
        store->values_ = std::move(loaded.values);
        store->recordings_ = std::move(loaded.recordings);
        store->readOnlySource_ = path;
      } else if (loaded.status == SqliteProfileBackend::OpenStatus::Newer) {
        store->RefuseNewer(path, loaded.reason);
      } else {
        Log::Warn("profile: cannot read ", path, " either (", loaded.reason, "); starting from an empty profile");
      }
    }
    return store;
  }

  store->values_ = std::move(opened.values);
  store->recordings_ = std::move(opened.recordings);
  store->backend_ = std::move(opened.backend);
  Log::Info("profile: opened ", path, " (", store->values_.size(), " key(s))");
  // Must come after the load: Set puts the recovered values over the loaded ones, while in the
  // other order the assignment to values_ would throw them away.
  store->MergeRecovery();
  return store;
}

// The recovered changes go through Set, so they wait in pending_ like changes made now, and
// nothing is written until the next Commit. The file stays until that Commit succeeds, so a crash
// in between leaves it for the next start.
void ProfileStore::MergeRecovery() {
  std::error_code ec;
  if (!std::filesystem::exists(recoveryPath_, ec)) return;
  ProfileValues saved;
  std::string error;
  // Returns before recoveryMerged_ is set, which keeps Commit from removing a file whose contents
  // never got in.
  if (!ReadRecoveryFile(recoveryPath_, saved, error)) {
    Log::Error("profile: cannot read the unsaved changes in ", recoveryPath_, " (", error, "); the file is left as it is");
    AddWarning("Progress from an earlier session that could not be saved is kept in " + recoveryPath_ +
               ", but it cannot be read back.");
    return;
  }
  // Only the values are moved out; the map keeps its entries, so saved.size() below still gives
  // the count.
  for (auto& [key, value] : saved) Set(key, std::move(value));
  recoveryMerged_ = true;
  Log::Warn("profile: merged ", saved.size(), " change(s) that an earlier session could not save, from ",
            recoveryPath_);
  AddWarning("Progress from your last session could not be saved then (" + std::to_string(saved.size()) +
             " change(s)). It was kept in " + recoveryPath_ + " and has now been merged back into your profile.");
}

// Assigns warning_ instead of adding to it, so any earlier text is replaced. It sets no backend,
// and callers return the store right after.
void ProfileStore::RefuseNewer(const std::string& path, const std::string& reason) {
  Log::Error("profile: ", path, " cannot be opened (", reason, "); it is left as it is");
  newerVersion_ = true;
  warning_ = NewerWarning(path, reason);
}

void ProfileStore::AddWarning(const std::string& text) { warning_ += (warning_.empty() ? "" : " ") + text; }

// Tries an absolute XDG_DATA_HOME, then a non-empty HOME, then the working folder. It only builds
// the string; the folders are created in Open.
std::string ProfileStore::DefaultPath() {
  if (std::string xdg = EnvPath("XDG_DATA_HOME"); !xdg.empty()) return xdg + "/skyramp/profile.db";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/skyramp/profile.db";
  return "./profile.db";
}

// A missing key and a text value both read as 0, so HasKey is the way to tell whether a key
// exists. A float goes through FloatToInt: 2.1 reads as 3.
int32_t ProfileStore::GetInt(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return 0;
  if (const auto* i = std::get_if<int32_t>(&it->second)) return *i;
  if (const auto* f = std::get_if<float>(&it->second)) return FloatToInt(*f);
  return 0;
}

// Large ints lose precision, since a float has 24 significant bits: 16777217 reads as 16777216.
float ProfileStore::GetFloat(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return 0.0f;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  if (const auto* i = std::get_if<int32_t>(&it->second)) return static_cast<float>(*i);
  return 0.0f;
}

// Numbers are not turned into text: a key that holds an int or a float reads as an empty string.
std::string ProfileStore::GetString(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return {};
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return {};
}

bool ProfileStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void ProfileStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void ProfileStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void ProfileStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// Writes the value to both maps. pending_ keeps one entry per key, so ten changes between two
// commits are saved as the last one. Nothing is compared: setting the value a key already has
// still makes it pending. The new value may also change the key's type.
void ProfileStore::Set(std::string_view key, ProfileValue value) {
  if (auto it = pending_.find(key); it != pending_.end()) {
    // Copied here, because the value is moved into values_ below; swapping the two steps would
    // save an emptied text.
    it->second = value;
  } else {
    pending_.emplace(std::string(key), value);
  }
  if (auto it = values_.find(key); it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

// The pointer leads into recordings_, so it must not be kept past a SetRecording of the same name
// or the end of the store.
const std::string* ProfileStore::GetRecording(std::string_view name) const {
  const auto it = recordings_.find(name);
  return it == recordings_.end() ? nullptr : &it->second;
}

// Empty bytes remove the recording from memory at once, yet an empty entry still goes into
// pendingRecordings_, so the backend hears of it at the next Commit.
void ProfileStore::SetRecording(std::string_view name, std::string bytes) {
  if (bytes.empty()) {
    if (const auto it = recordings_.find(name); it != recordings_.end()) recordings_.erase(it);
  } else {
    // A copy, since the same bytes are moved into pendingRecordings_ below.
    recordings_.insert_or_assign(std::string(name), bytes);
  }
  pendingRecordings_.insert_or_assign(std::string(name), std::move(bytes));
}

// On false both pending lists stay as they were, so a later Commit tries the same changes again
// together with newer ones.
bool ProfileStore::Commit() {
  if (!HasPendingWrites()) return true;
  // In memory only: there is nowhere to write, and nothing is lost by dropping the list.
  if (backend_ && !backend_->CommitAll(pending_, pendingRecordings_)) return false;
  pending_.clear();
  pendingRecordings_.clear();
  // The recovery file goes only after its changes have reached the profile; removing it earlier
  // would lose them if the write failed. A file that is already gone (ENOENT) counts as removed.
  if (recoveryMerged_) {
    recoveryMerged_ = false;
    if (std::remove(recoveryPath_.c_str()) != 0 && errno != ENOENT)
      Log::Warn("profile: the merged changes are saved but ", recoveryPath_, " cannot be removed (",
                std::strerror(errno), "); it will be merged again");
  }
  return true;
}

// Blocks the caller while it retries. Once there is a backend, all outcomes leave the pending
// lists empty, so the destructor has nothing left to commit.
ExitSave ProfileStore::SaveForExit(double retrySeconds) {
  // In memory only on purpose (--fresh, a folder that cannot be written, a
  // profile in use): the player was told at the start.
  if (!HasPendingWrites() || !backend_) return ExitSave::Saved;
  // The steady clock, so a change of the system time neither shortens nor stretches the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(retrySeconds);
  while (!Commit()) {
    // Checked after an attempt, so even 0 seconds gives one try. With 0.25 and commits that fail
    // at once, the tries come at about 0, 100, 200 and 300 ms, and the last one ends the loop.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!HasPendingWrites()) return ExitSave::Saved;
  // A ghost is not worth a recovery file: it is dropped, and the next start
  // finds the best time without its recording and says so.
  if (!pendingRecordings_.empty()) {
    Log::Error("profile: could not save ", pendingRecordings_.size(),
               " recording(s); they are lost");
    pendingRecordings_.clear();
    // With changes still pending the work goes on, and the result returned below speaks for those
    // changes alone.
    if (pending_.empty()) return ExitSave::Lost;
  }
  // Closing the connection gives back the space its -wal and -shm hold on a
  // full disk, which is often what the recovery file needs.
  const std::string where = Describe();
  // `where` is taken before this line, because Describe without a backend would only say that the
  // profile is in memory.
  backend_.reset();

  // Keep whatever an earlier run left unmerged too; this run's changes win.
  ProfileValues keep;
  std::string error;
  std::error_code ec;
  if (std::filesystem::exists(recoveryPath_, ec) && !ReadRecoveryFile(recoveryPath_, keep, error)) keep.clear();
  // insert_or_assign lets the pending value replace an older one: 5 in the file and 8 pending
  // leaves 8.
  for (const auto& [key, value] : pending_) keep.insert_or_assign(key, value);
  if (!recoveryPath_.empty() && WriteRecoveryFile(recoveryPath_, keep, error)) {
    Log::Error("profile: could not save ", pending_.size(), " change(s) to the profile (", where,
               ") within ", retrySeconds, " s; they are kept in ", recoveryPath_,
               " and will be merged back at the next start");
    pending_.clear();
    return ExitSave::Recovered;
  }
  std::string lost;
  int shown = 0;
  for (const auto& [key, value] : pending_) {
    // Keeps the log line bounded: the 21st change becomes " ..." and ends the list, and texts are
    // cut to 40 bytes.
    if (++shown > 20) {
      lost += " ...";
      break;
    }
    lost += " " + key + "=";
    if (const auto* i = std::get_if<int32_t>(&value)) lost += std::to_string(*i);
    else if (const auto* f = std::get_if<float>(&value)) lost += std::to_string(*f);
    else lost += "\"" + std::get<std::string>(value).substr(0, 40) + "\"";
  }
  Log::Error("profile: could not save ", pending_.size(), " change(s) to the profile (", where,
             ") nor to ", recoveryPath_.empty() ? "a recovery file" : recoveryPath_, " (", error,
             "); they are lost:", lost);
  pending_.clear();
  return ExitSave::Lost;
}

// --- the recovery file --------------------------------------------------------
// "skyramp-recovery 1", then one change per line: a type letter, the key in
// hex, the value (decimal int, float bits in hex, or "x" and the text in hex). Hex
// keeps any byte of a key or text safe in a line-based file.

namespace {

// ReadRecoveryFile compares the whole first line with this, so changing it makes files already on
// disk unreadable.
constexpr const char* kRecoveryHeader = "skyramp-recovery 1";

// The loop variable is unsigned on purpose: where char is signed, a byte such as 0xC3 would be
// negative and index before the table. Here it gives "c3".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Fails on an odd length or a character that is not a hex digit, and may then leave out half
// filled. An empty input succeeds with an empty result, which is why the reader checks the key
// separately.
bool Unhex(std::string_view hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
    // from_chars stops quietly at the first bad character, so the end is checked too: "4g" parses
    // as 4 but stops one character early.
    if (ec != std::errc() || end != hex.data() + i + 2) return false;
    out += static_cast<char>(v);
  }
  return true;
}

}  // namespace

// Replaces the whole file, so the caller passes in everything that is to be kept. The key "ab"
// with the int 7 becomes the line "i 6162 7".
bool WriteRecoveryFile(const std::string& path, const ProfileValues& changes, std::string& error) {
  std::string text = std::string(kRecoveryHeader) + "\n";
  for (const auto& [key, value] : changes) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
      text += "i " + Hex(key) + " " + std::to_string(*i) + "\n";
    } else if (const auto* f = std::get_if<float>(&value)) {
      char bits[16];
      // The bit pattern brings back exactly the same float, which rounded decimal text might not:
      // 1.0 is written as 3f800000.
      std::snprintf(bits, sizeof bits, "%08x", std::bit_cast<uint32_t>(*f));
      text += "f " + Hex(key) + " " + bits + "\n";
    } else {
      text += "s " + Hex(key) + " x" + Hex(std::get<std::string>(value)) + "\n";  // "x": an empty text still has a field
    }
  }
  // Written whole to a temporary name, synced, then renamed: a crash leaves
  // the old file or the new one, never half of one.
  const std::string temp = path + ".tmp";
  // O_TRUNC empties a temporary file left over from a run that was cut short.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAllAndSync(fd, text);
  // Saved before close can change it. It is used only when the write failed; a failed rename
  // reports its own errno.
  const int writeErr = errno;
  ::close(fd);
  // The rename is tried only after a complete write, so a failure leaves the earlier recovery file
  // in place. The temporary name is in the same folder, as rename cannot cross file systems.
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErr);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// All or nothing: entries collect in `read`, and out is assigned only once the last line has
// parsed, so a failure leaves the caller's map unchanged. If a key appears twice, the later line
// wins.
bool ReadRecoveryFile(const std::string& path, ProfileValues& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != kRecoveryHeader) {
    error = "not a recovery file";
    return false;
  }
  ProfileValues read;
  int lineNo = 1;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string type, hexKey, value, key;
    // Splitting at spaces works because neither hex nor numbers contain any. A missing field or an
    // empty key fails the whole file.
    if (!(fields >> type >> hexKey >> value) || !Unhex(hexKey, key) || key.empty()) {
      error = "line " + std::to_string(lineNo) + " cannot be read";
      return false;
    }
    bool ok = false;
    if (type == "i") {
      int32_t v = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      // Both checks are needed: "3000000000" is out of range and gives an error code, while "12a"
      // parses as 12 but stops before the end.
      ok = ec == std::errc() && end == value.data() + value.size();
      if (ok) read.insert_or_assign(key, v);
    } else if (type == "f") {
      uint32_t bits = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bits, 16);
      ok = ec == std::errc() && end == value.data() + value.size();
      if (ok) read.insert_or_assign(key, std::bit_cast<float>(bits));
    } else if (type == "s") {
      std::string text;
      ok = value.starts_with('x') && Unhex(std::string_view(value).substr(1), text);
      if (ok) read.insert_or_assign(key, std::move(text));
    }
    // An unknown type letter ends up here too, since no branch has set ok.
    if (!ok) {
      error = "line " + std::to_string(lineNo) + " cannot be read";
      return false;
    }
  }
  out = std::move(read);
  return true;
}

// Text for log messages. The backend comes first, because readOnlySource_ is set by Open only for
// a store that has none.
std::string ProfileStore::Describe() const {
  if (backend_) return "profile " + backend_->Describe();
  if (!readOnlySource_.empty()) return "profile in memory (read from " + readOnlySource_ + ", not saved)";
  return "profile in memory";
}

}  // namespace sky
