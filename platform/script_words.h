// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a harness script: a line split into tokens, numbers read from
// them, values written back into messages, and the objects a NAME or PATH
// stands for. Shared by the commands (harness.cpp) and the conditions
// (script_condition.cpp).
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/profile_store.h"

namespace sky {

class World;
class GameObject;

namespace script {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line on blanks; "..." is one token with \" and \\ escapes.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& error);

// The whole of `s` as a number (a leading '+' allowed; floats must be finite).
template <typename T>
bool ParseNumber(std::string_view s, T& out) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// The shortest text that reads back as `v`.
std::string FloatText(float v);
// `s` in double quotes, with " and \ escaped as Tokenize reads them.
std::string Quote(std::string_view s);
// A profile value with its type: 3 (int), 0.5 (float), "x" (string).
std::string ValueText(const ProfileValue& v);

// The objects named by their name or by a path (from the scene root, or the
// tail of a full path): active ones first (in creation order), then inactive.
std::vector<GameObject*> FindAll(World& world, std::string_view nameOrPath);
GameObject* FindActive(World& world, std::string_view nameOrPath);

}  // namespace script
}  // namespace sky
