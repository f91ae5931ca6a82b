// SPDX-License-Identifier: GPL-3.0-or-later
// What the game reads from a scores server and checks before sending: how
// long a Retry-After asks it to stay away, and the names the server takes.
#include <gtest/gtest.h>

#include "platform/scores_sync.h"

namespace {

TEST(RetryAfter, ReadsSecondsAndHttpDatesAndNothingElse) {
  // 1994-11-06 08:49:37 UTC.
  constexpr int64_t kNow = 784111777;
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"60", 60},
      {" 5 ", 5},
      {"0", 0},
      {"99999999999999999999999", int64_t{1} << 31},  // longer than any wait: still a wait
      {"Sun, 06 Nov 1994 08:50:07 GMT", 30},
      {"Sun, 06 Nov 1994 08:49:00 GMT", 0},  // already past
      {"Mon, 07 Nov 1994 08:49:37 GMT", 86400},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"soon", std::nullopt},
      {"Sun, 06 Nov 1994 08:50:07 UTC", std::nullopt},
      {"Sun, 06 Foo 1994 08:50:07 GMT", std::nullopt},
      {"Sun, 32 Nov 1994 08:50:07 GMT", std::nullopt},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
  };
  for (const auto& [text, seconds] : cases) {
    const auto got = sky::ParseRetryAfter(text, kNow);
    ASSERT_EQ(got.has_value(), seconds.has_value()) << "'" << text << "'";
    if (got) {
      EXPECT_EQ(got->count(), *seconds) << "'" << text << "'";
    }
  }
}

TEST(PlayerName, OneToTwentyFourPrintableCharactersWithNoSpaceAtEitherEnd) {
  const std::pair<std::string, const char*> cases[] = {
      {"Ann", nullptr},
      {"Ann the Quick", nullptr},
      {"\u00c5sa \u00d6berg", nullptr},  // letters beyond ASCII count as one each
      {std::string(24, 'x'), nullptr},
      {std::string(12, 'x') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", nullptr},
      {"", "at least one character"},
      {std::string(25, 'x'), "at most 24"},
      {" Ann", "start or end with a space"},
      {"Ann ", "start or end with a space"},
      {"Ann\tB", "control characters"},
      {std::string("A\x7f"), "control characters"},
  };
  for (const auto& [name, why] : cases) {
    std::string error;
    EXPECT_EQ(sky::ValidPlayerName(name, error), why == nullptr) << "'" << name << "'";
    if (why) {
      EXPECT_NE(error.find(why), std::string::npos) << "'" << name << "': " << error;
    }
  }
}

}  // namespace
