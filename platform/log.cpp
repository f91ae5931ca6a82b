/*
 * Formats each message, then prints and stores it under one lock, so stderr and the kept lines
 * share the same order. Searches, copies and setting changes take that same lock on one shared
 * state. Echo settings filter only stderr, never what is kept.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace sky {
namespace {

constexpr size_t kKeptLines = 4096;

struct LogState {
  std::mutex mutex;  // the background scene loader logs from its thread
  std::deque<std::string> recent;
  LogLevel echoLevel = LogLevel::Info;
  bool echo = true;
};

// Built on the first call, so logging from another file's static initializer works too.
LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "";
    case LogLevel::Info: return "";
    case LogLevel::Warn: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

}  // namespace

// Matches exactly and case-sensitively; on false, `out` is left untouched.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
  static const std::pair<std::string_view, LogLevel> kNames[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warn},
      {"error", LogLevel::Error}};
  for (const auto& [name, level] : kNames)
    if (text == name) {
      out = level;
      return true;
    }
  return false;
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::string line = std::string(Prefix(level)) + std::string(text);
  std::lock_guard lock(s.mutex);
  // Must print before the move below empties `line`. Levels compare by enum order: at Warn, an
  // Info line is kept but not printed.
  if (s.echo && level >= s.echoLevel) std::fprintf(stderr, "%s\n", line.c_str());
  s.recent.push_back(std::move(line));
  if (s.recent.size() > kKeptLines) s.recent.pop_front();
}

// Searches the stored text, prefix included, so "error: " finds Error lines.
bool Log::Contains(std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  for (const std::string& line : s.recent)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> Log::Recent() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Copies under the lock, so later writes cannot disturb the caller's list.
  return {s.recent.begin(), s.recent.end()};
}

void Log::ClearRecent() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.recent.clear();
}

void Log::SetEchoLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.echoLevel = level;
}

void Log::SetEcho(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = on;
}

}  // namespace sky
