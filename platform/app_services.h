// SPDX-License-Identifier: GPL-3.0-or-later
// Application services: links, quitting and the local date and time (colour
// texts are platform/color_text.h). The host (desktop, headless) decides what a link opens.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class World;

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

// A real calendar date (leap years counted).
bool IsCalendarDate(int year, int month, int day);
// `a` is on or before `b`.
bool NotLater(const LocalDateTime& a, const LocalDateTime& b);

class AppServices {
 public:
  explicit AppServices(World& world);

  // Opens a link in the system browser, or (headless) only logs it.
  // Only http and https links are opened; anything else is refused and logged.
  void OpenUrl(std::string_view url);
  const std::vector<std::string>& openedUrls() const { return opened_; }
  // The desktop host sets this; headless leaves it empty.
  std::function<bool(const std::string&)> urlOpener;

  void Quit();
  LocalDateTime Now() const;
  // Tests pin the clock.
  std::optional<LocalDateTime> fixedNow;

 private:
  World& world_;
  std::vector<std::string> opened_;
};

}  // namespace sky
