// SPDX-License-Identifier: GPL-3.0-or-later
// Standard base64 (RFC 4648, padded), how ghosts travel inside JSON: the
// scores server reads it, the game's sender writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sky {

std::string EncodeBase64(std::string_view bytes);
// Null for anything but canonical padded base64 (no spaces, no line breaks).
std::optional<std::string> DecodeBase64(std::string_view text);
// How many bytes `text` would decode to (rounded up), without decoding it.
size_t DecodedSizeBound(size_t textLength);

}  // namespace sky
