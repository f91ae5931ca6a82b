// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON bodies clients send, read strictly: each fault is a message for the
// client and the status it goes back with (400 unreadable, 413 too large,
// 422 readable but wrong). Nothing here touches the database.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/levels.h"

namespace skyramp::server {

// Bodies over this are refused before they are read.
constexpr size_t kMaxBodyBytes = size_t(1) << 20;
constexpr size_t kMaxNameChars = 24;

struct BodyFault {
  int status = 0;  // 0: none
  std::string message;
  explicit operator bool() const { return status != 0; }
};

// POST /v1/players, PATCH /v1/players/{id}: {"name": "..."} (optional on registering).
struct PlayerBody {
  std::optional<std::string> name;
};

// POST /v1/runs: {"level": "GT1", "time": 31.52, "splits": [12.3, null, 25.0],
//                 "version": "0.1", "ghost": "<base64 of the game's recording>"}
struct RunBody {
  std::string level;
  RunTimes times;
  std::string version;
  std::string ghost;  // decoded, and known to decode as a recording
};

BodyFault ReadPlayerBody(std::string_view body, bool nameRequired, PlayerBody& out);
BodyFault ReadRunBody(std::string_view body, RunBody& out);

// Empty when `name` is 1 to 24 printable characters (UTF-8, no control
// characters, no space at either end); else why not.
std::string CheckName(std::string_view name);
// Level ids as the game names them: letters, digits, '-' and '_', 1 to 32 of them.
bool IsLevelId(std::string_view id);

}  // namespace skyramp::server
