// SPDX-License-Identifier: GPL-3.0-or-later
// Application services: opening links, quitting and the local clock.
#include "platform/app_services.h"

#include <ctime>
#include <tuple>

#include "platform/log.h"
#include "platform/world.h"

namespace sky {
namespace {

// Changes ASCII letters only and ignores the C locale; other bytes pass through as they are.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `s` is lowered, so `prefix` must be given in lower case or its capitals never match.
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
  // Unsigned, so bytes from 0x80 up stay positive and `c >> 4` indexes `hex` within 0 to 15; a
  // newline (0x0A) comes out as \x0A.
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
  // Each result is empty or views a string literal, so it stays valid after the call.
  return {};
}

}  // namespace

AppServices::AppServices(World& world) : world_(world) {}

void AppServices::OpenUrl(std::string_view url) {
  if (std::string_view problem = UrlProblem(url); !problem.empty()) {
    Log::Warn("refused to open link \"", Printable(url), "\": ", problem);
    return;
  }
  std::string link(url);
  Log::Debug("open link: ", link);
  // Recorded before the opener runs, so `opened_` also holds links that had no opener or whose
  // opener failed, but no refused ones.
  opened_.push_back(link);
  if (urlOpener && !urlOpener(link)) Log::Warn("the system could not open the link ", link);
}

void AppServices::Quit() {
  Log::Debug("quit requested");
  world_.RequestQuit();
}

bool IsCalendarDate(int y, int m, int d) {
  // The month check must precede the `kDays[m - 1]` lookup.
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year through the 400 rule; 1900 is not, so 29 February 1900 is rejected.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool NotLater(const LocalDateTime& a, const LocalDateTime& b) {
  // Tuples compare field by field from the year down; equal times count as not later.
  auto key = [](const LocalDateTime& t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  return key(a) <= key(b);
}

LocalDateTime AppServices::Now() const {
  // A set `fixedNow` replaces the system clock entirely.
  if (fixedNow) return *fixedNow;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {};
  LocalDateTime t;
  // `tm_year` counts from 1900 and `tm_mon` from 0: March 2024 arrives as 124 and 2.
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return t;
}

}  // namespace sky
