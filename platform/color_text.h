// SPDX-License-Identifier: GPL-3.0-or-later
// Colour texts, both ways, by one set of rules: every colour a scene, a
// material, a map or the profile holds, the paint field's text and the
// colours the code spells out are read here, and every colour text the game
// writes is written here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace sky {

// 0 to 15 for a hex digit of either case, else -1.
int HexDigit(char c);

// An optional "#", then 3, 4, 6 or 8 hex digits of either case: RGB, RGBA,
// RRGGBB or RRGGBBAA (a single digit A reads as the pair AA; alpha 1 when
// not given). Seven digits pass too, as the paint field's pattern
// ^#?(?:[0-9a-fA-F]{3,4}){1,2}$ admits them, and read as the short form of
// their first three. Nothing else (no spaces, no second "#").
std::optional<glm::vec4> ParseHexColor(std::string_view text);

// A hex text as ParseHexColor reads it, or a colour name of any case without
// "#": red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia,
// white, silver, grey, gray, black, orange, brown, maroon, green, olive, navy,
// teal, aqua, magenta.
std::optional<glm::vec4> ParseColorText(std::string_view text);

// "#RRGGBB", or "#RRGGBBAA" with alpha: upper-case, each channel rounded to
// 8 bits (out of range clamped, NaN as 0). ParseHexColor reads it back.
std::string FormatHexColor(const glm::vec4& c, bool withAlpha = false);

// A colour written in the code ("#FF9F1C"). A text ParseColorText refuses is
// a slip in the code: it is logged as an error and comes out magenta, so it
// shows.
glm::vec4 HexColor(std::string_view text);

}  // namespace sky
