#include "platform/profile_store.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/log.h"
#include "platform/sqlite_profile_backend.h"

namespace sky {
namespace {

// Away from zero, so any fraction of progress counts: 0.2 reads as 1, -0.2 as -1.
int32_t FloatToInt(float f) {
  if (std::isnan(f)) return 0;
  const double d = f > 0 ? std::ceil(static_cast<double>(f)) : std::floor(static_cast<double>(f));
  if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

std::string NotSavedWarning(const std::string& why) {
  return "Your progress will not be saved this session: " + why + ".";
}

// Only an absolute XDG path counts; a relative one would move with the working folder.
std::string EnvPath(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : "";
}

}  // namespace

ProfileStore::ProfileStore() = default;

ProfileStore::~ProfileStore() {
  if (!pending_.empty()) Commit();
}

std::unique_ptr<ProfileStore> ProfileStore::Open(const std::string& path) {
  auto store = std::make_unique<ProfileStore>();
  if (path.empty()) {
    Log::Error("profile: no profile path given; keeping the profile in memory");
    store->warning_ = NotSavedWarning("no profile location was given");
    return store;
  }

  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      Log::Error("profile: cannot create the folder ", parent.string(), " for ", path, " (", ec.message(),
                 "); keeping the profile in memory, progress will not be saved");
      store->warning_ = NotSavedWarning("the folder " + parent.string() + " cannot be created (" + ec.message() + ")");
      return store;
    }
  }

  auto opened = SqliteProfileBackend::Open(path);
  if (opened.status == SqliteProfileBackend::OpenStatus::Damaged) {
    const MoveAsideResult moved = MoveDamagedProfile(path);
    if (!moved.ok) {
      Log::Error("profile: ", path, " is not a readable profile (", opened.reason,
                 ") and cannot be moved aside (", moved.error,
                 "); it is left untouched and the profile is kept in memory, progress will not be saved");
      store->warning_ = "Your profile at " + path + " is damaged and could not be moved aside, so it was left "
                        "as it is. " + NotSavedWarning("a fresh profile cannot be started in its place");
      return store;
    }
    Log::Warn("profile: ", path, " is not a readable profile (", opened.reason, "); moved it to ", moved.movedTo,
              " and started a fresh profile at ", path);
    store->warning_ = "Your profile was damaged and could not be read. It was kept as " + moved.movedTo +
                      " and a fresh profile was started.";
    opened = SqliteProfileBackend::Open(path);
    if (opened.status != SqliteProfileBackend::OpenStatus::Ok) {
      Log::Error("profile: cannot start a fresh profile at ", path, " (", opened.reason,
                 "); keeping the profile in memory, progress will not be saved");
      store->warning_ += " " + NotSavedWarning("the fresh profile cannot be created");
      return store;
    }
  }

  if (opened.status == SqliteProfileBackend::OpenStatus::Unwritable) {
    Log::Error("profile: cannot write ", path, " (", opened.reason,
               "); keeping the profile in memory, progress will not be saved");
    store->warning_ = NotSavedWarning(path + " cannot be written (" + opened.reason + ")");
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      // Still play on with what was saved before.
      auto loaded = SqliteProfileBackend::LoadReadOnly(path);
      if (loaded.status == SqliteProfileBackend::OpenStatus::Ok) {
        Log::Info("profile: read ", loaded.values.size(), " key(s) from ", path, " (read-only)");
        store->values_ = std::move(loaded.values);
        store->readOnlySource_ = path;
      } else {
        Log::Warn("profile: cannot read ", path, " either (", loaded.reason, "); starting from an empty profile");
      }
    }
    return store;
  }

  store->values_ = std::move(opened.values);
  store->backend_ = std::move(opened.backend);
  Log::Info("profile: opened ", path, " (", store->values_.size(), " key(s))");
  return store;
}

std::string ProfileStore::DefaultPath() {
  if (std::string xdg = EnvPath("XDG_DATA_HOME"); !xdg.empty()) return xdg + "/skyramp/profile.db";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/skyramp/profile.db";
  return "./profile.db";
}

int32_t ProfileStore::GetInt(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return 0;
  if (const auto* i = std::get_if<int32_t>(&it->second)) return *i;
  if (const auto* f = std::get_if<float>(&it->second)) return FloatToInt(*f);
  return 0;
}

float ProfileStore::GetFloat(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return 0.0f;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  if (const auto* i = std::get_if<int32_t>(&it->second)) return static_cast<float>(*i);
  return 0.0f;
}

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

void ProfileStore::Set(std::string_view key, ProfileValue value) {
  if (auto it = pending_.find(key); it != pending_.end()) {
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

bool ProfileStore::Commit() {
  if (pending_.empty()) return true;
  // In memory only: there is nowhere to write, and nothing is lost by dropping the list.
  if (backend_ && !backend_->Commit(pending_)) return false;
  pending_.clear();
  return true;
}

std::string ProfileStore::Describe() const {
  if (backend_) return "profile " + backend_->Describe();
  if (!readOnlySource_.empty()) return "profile in memory (read from " + readOnlySource_ + ", not saved)";
  return "profile in memory";
}

}  // namespace sky
