// Application services: opening links, quitting, the local clock and the
// HTML colour texts the game stores paint colours in.
#include "platform/app_services.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <tuple>

#include "platform/log.h"
#include "platform/world.h"

namespace sky {
namespace {

// Decides which links may be opened, passes quit requests to the World, gives the local time and
// converts between colour texts and float vectors. OpenUrl puts a link through UrlProblem first; a
// refused one reaches only the log, by way of Printable, while an accepted one is recorded and
// then handed to the host's opener. ParseHtmlColor and ToHtmlColor run in opposite directions,
// with components of 0..1 in memory and 0..255 in the text.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `s` is lowered, so `prefix` must be given in lower case; a capital in it can never match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != prefix[i]) return false;
  return true;
}

// Control and non-ASCII bytes written as \xNN so a refused link cannot garble the log.
std::string Printable(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned, since a negative char would index before the start of the hex
  // table. A newline comes out as \x0A.
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Empty when the link may be opened, else why not.
std::string_view UrlProblem(std::string_view url) {
  size_t schemeLen = 0;
  if (StartsWithNoCase(url, "https://"))
    schemeLen = 8;
  else if (StartsWithNoCase(url, "http://"))
    schemeLen = 7;
  else
    return "only http:// and https:// links are opened";
  if (url.size() == schemeLen) return "the link has no address";
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F) return "the link holds spaces or unprintable characters";
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// Names must be lower-case, because the lookup lowers only the text it is given.
constexpr NamedColor kNamedColors[] = {
    {"red", 0xFF0000},       {"cyan", 0x00FFFF},   {"blue", 0x0000FF},    {"darkblue", 0x00008B},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00},  {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},  {"silver", 0xC0C0C0},  {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xFFA500},  {"brown", 0xA52A2A},
    {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},      {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
};

glm::vec4 FromRgb(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          1.0f};
}

// Rounds to the nearest byte and clamps out-of-range input: 0.5 gives 127.5 and so 128.
int ToByte(float v) {
  if (!(v > 0.0f)) return 0;  // NaN too
  if (v >= 1.0f) return 255;
  return static_cast<int>(std::lround(v * 255.0f));
}

}  // namespace

AppServices::AppServices(World& world) : world_(world) {}

void AppServices::OpenUrl(std::string_view url) {
  if (std::string_view problem = UrlProblem(url); !problem.empty()) {
    Log::Warn("refused to open link \"", Printable(url), "\": ", problem);
    return;
  }
  std::string link(url);
  Log::Info("open link: ", link);
  // Recorded before the opener runs, so the list also holds links the system then failed to open.
  opened_.push_back(link);
  if (urlOpener && !urlOpener(link)) Log::Warn("the system could not open the link ", link);
}

void AppServices::Quit() {
  Log::Info("quit requested");
  world_.RequestQuit();
}

bool IsCalendarDate(int y, int m, int d) {
  // The month is checked before it is used as an index into kDays.
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year by the 400 rule, 1900 is not by the 100 rule.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Compares field by field from the year down, so the first difference decides; equal times count
// as not later.
bool NotLater(const LocalDateTime& a, const LocalDateTime& b) {
  auto key = [](const LocalDateTime& t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  return key(a) <= key(b);
}

LocalDateTime AppServices::Now() const {
  if (fixedNow) return *fixedNow;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If the conversion fails the caller gets the default, midnight on 1 January 1970.
  if (!localtime_r(&now, &local)) return {};
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return t;
}

std::optional<glm::vec4> AppServices::ParseHtmlColor(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    for (const NamedColor& n : kNamedColors) {
      const std::string_view name = n.name;
      // Equal length plus a matching prefix means the whole name matches, so "redder" is not taken
      // for red.
      if (name.size() == text.size() && StartsWithNoCase(text, name)) return FromRgb(n.rgb);
    }
    return std::nullopt;
  }
  const std::string_view hex = text.substr(1);
  if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
  int digits[8];
  for (size_t i = 0; i < hex.size(); ++i)
    if ((digits[i] = HexDigit(hex[i])) < 0) return std::nullopt;
  // Alpha starts at 1 and is overwritten only by the eight-digit form.
  glm::vec4 c{1.0f};
  if (hex.size() == 3) {
    // Multiplying by 17 doubles the digit: 8 becomes 136, which is 0x88.
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(digits[i] * 17) / 255.0f;
  } else {
    for (int i = 0; i < static_cast<int>(hex.size()) / 2; ++i)
      c[i] = static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
  }
  return c;
}

std::string AppServices::ToHtmlColor(const glm::vec4& c, bool withAlpha) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "#";
  for (int i = 0; i < (withAlpha ? 4 : 3); ++i) {
    // Components outside 0..1 are clamped, so each always yields exactly two digits.
    const int b = ToByte(c[i]);
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace sky
