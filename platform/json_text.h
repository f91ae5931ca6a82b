// SPDX-License-Identifier: GPL-3.0-or-later
// Reading content JSON (scenes, prefabs, materials, tracks, build.json) with
// every fault turned into a message that names the file: syntax errors with
// line and column, numbers outside double range, nesting past a sane depth.
// Also a bounded rendering of a value for messages, so a huge or deeply
// nested value never floods the log or recurses through the stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sky {

// Content never nests this deep; a file that does is refused before parsing.
constexpr int kMaxJsonDepth = 64;
// A content file larger than this is refused unread (the largest scene is under 1 MB).
constexpr size_t kMaxContentBytes = size_t(16) << 20;
// Quoted values in messages are cut to this many bytes.
constexpr size_t kMaxQuotedValue = 60;

// Parses `text`; on a fault returns nullopt with `error` as "NAME:LINE:COL: what".
std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& name, std::string& error);

// A number that fits a finite float / a 32-bit integer; false for anything else.
bool JsonToFloat(const nlohmann::json& j, float& out);
bool JsonToInt(const nlohmann::json& j, int& out);

// A short, single-line rendering of `j` for messages: scalars as JSON (long
// strings cut with "..."), lists and objects only by kind and size.
std::string JsonForMessage(const nlohmann::json& j);

}  // namespace sky
