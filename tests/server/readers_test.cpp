// SPDX-License-Identifier: GPL-3.0-or-later
// The small readers under the API: ghosts' base64, tokens, and the levels
// taken from the game's tracks.
#include <gtest/gtest.h>

#include "server/base64.h"
#include "server/levels.h"
#include "server/token.h"

namespace skytest {
namespace {

using namespace skyramp::server;

TEST(ServerBase64, RoundTripsEveryLengthAndTakesOnlyCanonicalText) {
  std::string bytes;
  for (int n = 0; n < 8; ++n, bytes.push_back(static_cast<char>(0xF0 + n))) {
    const auto back = DecodeBase64(EncodeBase64(bytes));
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(*back, bytes);
  }
  EXPECT_EQ(EncodeBase64("ab"), "YWI=");
  for (const char* bad :
       {"YWI", "YW=I", "Y===", "YWJ=", "YWI=YWI=", "YW I", "YWI\n", "====", "*WI="})
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

TEST(ServerToken, TakesOnlyAPlayerIdAndSixtyFourHexDigits) {
  const std::string secret = NewSecret();
  ASSERT_EQ(secret.size(), 64u);
  EXPECT_NE(NewSecret(), secret);
  const auto t = ParseBearer("Bearer 42." + secret);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->player, 42);
  EXPECT_EQ(FormatToken(*t), "42." + secret);
  std::string upper = secret;
  upper[0] = 'A';
  for (const std::string& bad :
       {"0." + secret, "-1." + secret, "+1." + secret, "." + secret, "1" + secret,
        "1." + secret.substr(1), "1." + secret + "0", "1." + upper, "x." + secret})
    EXPECT_FALSE(ParseToken(bad)) << bad;
  EXPECT_TRUE(SameHash(HashSecret(secret), HashSecret(secret)));
  EXPECT_FALSE(SameHash(HashSecret(secret), HashSecret(upper)));
  EXPECT_EQ(HashSecret(secret).size(), 32u);
}

TEST(ServerLevels, ReadsEveryLevelOfTheGameWithItsDistances) {
  std::string error;
  const auto levels = LevelRules::Load(SKYRAMP_ASSET_DIR, error);
  ASSERT_TRUE(levels) << error;
  EXPECT_EQ(levels->all().size(), 30u);
  const LevelRule* gt1 = levels->Find("GT1");
  ASSERT_NE(gt1, nullptr);
  // 383 m to the finish (docs/levels.md) at 100 m/s, two checkpoints on the way.
  EXPECT_NEAR(gt1->finishFloor, 3.83, 0.05);
  ASSERT_EQ(gt1->checkpointFloors.size(), 2u);
  EXPECT_LT(gt1->checkpointFloors[0], gt1->checkpointFloors[1]);
  EXPECT_LT(gt1->checkpointFloors[1], gt1->finishFloor);
  EXPECT_TRUE(levels->Find("IMP15"));
  EXPECT_FALSE(levels->Find("GT16"));
  EXPECT_FALSE(LevelRules::Load("/nonexistent", error));
  EXPECT_NE(error.find("tracks"), std::string::npos);
}

}  // namespace
}  // namespace skytest
