// SPDX-License-Identifier: GPL-3.0-or-later
// How long a scores server's Retry-After asks the game to stay away.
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

}  // namespace
