// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions of harness scripts, as `until COND [TIMEOUT]` waits for and
// `expect COND` checks:
//   scene NAME | key KEY OP VALUE | active PATH | inactive PATH
//   | text PATH ==|!= "..." | timescale OP V | log "substring"
//   | notice "substring" (a notice on screen holds it)
// OP: == != < <= > >=. A missing key reads as 0 or "", as the game sees it.
#pragma once

#include <string>
#include <vector>

#include "platform/script_words.h"

namespace sky {

class World;

namespace script {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// Whether a condition holds now, and what was found instead.
struct Check {
  bool holds = false;
  std::string got;
  std::string error;  // the condition cannot be checked at all
};

struct Condition {
  enum class Kind { Scene, Key, Active, Inactive, Text, TimeScale, Log, Notice };
  Kind kind = Kind::Scene;
  std::string subject;  // scene name, key, object path or log text
  Op op = Op::Eq;
  Token value;
  float number = 0.0f;

  // Reads the condition that starts at t[pos] and moves `pos` past it;
  // returns why it cannot be read, or "".
  static std::string Parse(const std::vector<Token>& t, size_t& pos, Condition& c);
  // As failure messages name it: "scene Main", "'Panel' active", ...
  std::string Describe() const;
  Check Evaluate(World& world) const;
};

}  // namespace script
}  // namespace sky
