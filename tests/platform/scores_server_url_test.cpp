// SPDX-License-Identifier: GPL-3.0-or-later
// The scores server's address: only http(s) to the host the player named.
#include <gtest/gtest.h>

#include "platform/scores_server_url.h"

namespace {

// Origin() gives scheme, host and port in one fixed form. The host is lower-cased, a lone trailing
// slash is dropped, and a missing port is filled in from the scheme: 80 for http, 443 for https.
// An IPv6 host keeps its brackets, so its own colons stay apart from the one before the port.
TEST(ScoresServerUrl, AcceptsAHostAndAPortOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://Scores.Example.org/", "https://scores.example.org:443"},
      {"http://club-42.lan", "http://club-42.lan:80"},
      {"http://[::1]:9000", "http://[::1]:9000"},
  };
  for (const auto& [text, origin] : cases) {
    std::string error;
    const auto url = sky::ParseScoresServerUrl(text, error);
    // This has to stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(url) << text << ": " << error;
    EXPECT_EQ(url->Origin(), origin);
  }
}

TEST(ScoresServerUrl, RefusesAnythingElseSayingWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"scores.example.org", "not an http:// or https:// address"},
      {"file:///etc/passwd", "not an http:// or https:// address"},
      {"HTTP://host", "not an http:// or https:// address"},
      {"http://", "names no host"},
      {"http://host/v1/runs", "has a path, a query or a fragment"},
      {"http://host?x=1", "has a path, a query or a fragment"},
      {"http://evil@host", "has a user name in it"},
      {"http://host:0", "bad port"},
      {"http://host:65536", "bad port"},
      {"http://host:", "empty port"},
      {"http://ho st", "bad host name"},
      {"http://-host", "bad host name"},
      {"http://[::1", "unclosed ["},
      {"http://[zz]:80", "bad IPv6 address"},
  };
  for (const auto& [text, why] : cases) {
    std::string error;
    EXPECT_FALSE(sky::ParseScoresServerUrl(text, error)) << text;
    // Only a fragment of the message is matched, so the wording around it can change freely.
    EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
  }
}

}  // namespace
