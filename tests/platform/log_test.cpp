// SPDX-License-Identifier: GPL-3.0-or-later
// The log's levels: what reaches the terminal at each echo level, and that
// every line, debug ones too, is kept for the scripts and tests to search.
#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

// Logs one debug and one info line at each echo level, captures stderr to see which were shown,
// and searches the kept lines for both. A second test checks the level names that ParseLogLevel
// takes and refuses.
TEST(Log, DebugLinesAreKeptButEchoedOnlyWhenAskedFor) {
  const struct {
    sky::LogLevel echo;
    bool debugShown, infoShown;
  } cases[] = {{sky::LogLevel::Info, false, true},
               {sky::LogLevel::Debug, true, true},
               {sky::LogLevel::Warn, false, false}};
  for (const auto& c : cases) {
    sky::Log::SetEchoLevel(c.echo);
    // Without this, lines kept from the previous row would satisfy the Contains checks below.
    sky::Log::ClearRecent();
    testing::internal::CaptureStderr();
    sky::Log::Debug("a debug line");
    sky::Log::Info("an info line");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown.find("a debug line") != std::string::npos, c.debugShown) << shown;
    EXPECT_EQ(shown.find("an info line") != std::string::npos, c.infoShown) << shown;
    EXPECT_TRUE(sky::Log::Contains("a debug line"));
    EXPECT_TRUE(sky::Log::Contains("an info line"));
  }
  // The echo level is shared by the whole process, so later tests would otherwise run at Warn, the
  // last row's level.
  sky::Log::SetEchoLevel(sky::LogLevel::Info);
}

TEST(Log, LevelNames) {
  // Starts at Error so that the first row, "debug", has to change it; each later row also expects
  // a different level from the one before.
  sky::LogLevel level = sky::LogLevel::Error;
  const std::pair<const char*, sky::LogLevel> known[] = {{"debug", sky::LogLevel::Debug},
                                                         {"info", sky::LogLevel::Info},
                                                         {"warning", sky::LogLevel::Warn},
                                                         {"error", sky::LogLevel::Error}};
  for (const auto& [name, want] : known) {
    ASSERT_TRUE(sky::ParseLogLevel(name, level)) << name;
    EXPECT_EQ(level, want) << name;
  }
  // Names must match exactly: empty, upper-case and unknown names are refused, and so is one with
  // a trailing space.
  for (const char* bad : {"", "DEBUG", "verbose", "warn "}) EXPECT_FALSE(sky::ParseLogLevel(bad, level)) << bad;
}

}  // namespace
