// SPDX-License-Identifier: GPL-3.0-or-later
// Player credentials: a random 256-bit secret per install, kept on the server
// only as its SHA-256 hash. The token a client holds is "<player>.<secret>",
// so the server finds the player by id and compares hashes in constant time
// (no lookup by secret, nothing to time).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skyramp::server {

struct Token {
  int64_t player = 0;
  std::string secret;  // 64 lower-case hex digits
};

// 32 bytes from getrandom(2), as 64 hex digits. Throws if the kernel has none to give.
std::string NewSecret();
// The SHA-256 of the secret's text: 32 raw bytes.
std::string HashSecret(std::string_view secret);
// Equal length and bytes, in time that depends on the length alone.
bool SameHash(std::string_view a, std::string_view b);

std::string FormatToken(const Token& token);
// "<player>.<secret>" (a player id above 0, exactly 64 hex digits); anything else is null.
std::optional<Token> ParseToken(std::string_view text);
// The token of an "Authorization: Bearer <token>" header value.
std::optional<Token> ParseBearer(std::string_view header);

}  // namespace skyramp::server
