// SPDX-License-Identifier: GPL-3.0-or-later
// The engine log: one line per message, with a level. Lines at or above the
// echo level (Info unless --verbose or SKYRAMP_LOG says otherwise) go to
// stderr; every line, debug ones too, goes to a small ring buffer that the
// harness and the tests can search.
#pragma once

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// Debug: the game's own diagnostics, for a developer; Info: what a player or a
// packager may want in the terminal (the data folder, the profile, the devices).
enum class LogLevel { Debug, Info, Warn, Error };

// "debug", "info", "warning" or "error" (as SKYRAMP_LOG takes them); false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);

class Log {
 public:
  // Writes one line. Cheap enough for the rare diagnostic lines; not for a steady frame.
  static void Write(LogLevel level, std::string_view text);

  template <typename... Args>
  static void Debug(const Args&... args) { Write(LogLevel::Debug, Join(args...)); }
  template <typename... Args>
  static void Info(const Args&... args) { Write(LogLevel::Info, Join(args...)); }
  template <typename... Args>
  static void Warn(const Args&... args) { Write(LogLevel::Warn, Join(args...)); }
  template <typename... Args>
  static void Error(const Args&... args) { Write(LogLevel::Error, Join(args...)); }

  // True if any kept line contains `text`.
  static bool Contains(std::string_view text);
  // The kept lines, oldest first (the last few thousand).
  static std::vector<std::string> Recent();
  static void ClearRecent();
  // Lines below this level are not printed to stderr (they are still kept).
  static void SetEchoLevel(LogLevel level);
  static void SetEcho(bool on);

  template <typename... Args>
  static std::string Join(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
  }
};

}  // namespace sky
