/*
 * Converts between colour texts and float colours with channels in 0..1. Reading tries the hex
 * form first and then a table of names, and reports failure as an empty optional; only HexColor
 * replaces a failure with a visible colour and a log line. Writing clamps and rounds each channel
 * to a byte.
 */
#include "platform/color_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/log.h"

namespace sky {
namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// Names must be lower-case here, because SameNoCase lowers only the text it is given.
constexpr NamedColor kNamedColors[] = {
    {"red", 0xFF0000},       {"cyan", 0x00FFFF},   {"blue", 0x0000FF},    {"darkblue", 0x00008B},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00},  {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},  {"silver", 0xC0C0C0},  {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xFFA500},  {"brown", 0xA52A2A},
    {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},      {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
};

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase(std::string_view text, std::string_view lowerName) {
  if (text.size() != lowerName.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (Lower(text[i]) != lowerName[i]) return false;
  return true;
}

// Rounds to the nearest byte: 0.5 gives 127.5, which becomes 128 and prints as 80.
int Byte(float v) {
  if (!(v > 0.0f)) return 0;  // NaN too
  if (v >= 1.0f) return 255;
  return static_cast<int>(std::lround(v * 255.0f));
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<glm::vec4> ParseHexColor(std::string_view text) {
  const std::string_view h = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  // Lengths 3, 4, 6, 7 and 8 remain, so d below cannot overflow.
  if (h.size() < 3 || h.size() > 8 || h.size() == 5) return std::nullopt;
  int d[8];
  for (size_t i = 0; i < h.size(); ++i)
    if ((d[i] = HexDigit(h[i])) < 0) return std::nullopt;
  auto pair = [&](size_t at) { return float(d[at] * 16 + d[at + 1]) / 255.0f; };
  // Times 17 doubles the digit: 8 becomes 136, which is 0x88, and F becomes 255.
  auto single = [&](size_t at) { return float(d[at] * 17) / 255.0f; };
  if (h.size() == 8) return glm::vec4{pair(0), pair(2), pair(4), pair(6)};
  if (h.size() == 6) return glm::vec4{pair(0), pair(2), pair(4), 1.0f};
  // Three, four and seven digits end here; only the four-digit form carries alpha.
  return glm::vec4{single(0), single(1), single(2), h.size() == 4 ? single(3) : 1.0f};
}

std::optional<glm::vec4> ParseColorText(std::string_view text) {
  if (auto c = ParseHexColor(text)) return c;
  for (const NamedColor& n : kNamedColors) {
    if (!SameNoCase(text, n.name)) continue;
    return glm::vec4{float((n.rgb >> 16) & 0xFF) / 255.0f, float((n.rgb >> 8) & 0xFF) / 255.0f,
                     float(n.rgb & 0xFF) / 255.0f, 1.0f};
  }
  return std::nullopt;
}

std::string FormatHexColor(const glm::vec4& c, bool withAlpha) {
  // The longest text is "#", eight digits and the terminating zero, 10 bytes.
  char buf[12];
  if (withAlpha)
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  else
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b));
  return buf;
}

glm::vec4 HexColor(std::string_view text) {
  if (auto c = ParseColorText(text)) return *c;
  Log::Error("colour \"", text, "\" in the code is no colour text; drawn magenta");
  return {1.0f, 0.0f, 1.0f, 1.0f};
}

}  // namespace sky
