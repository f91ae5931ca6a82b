// SPDX-License-Identifier: GPL-3.0-or-later
// The ghost recording on its own: samples on the rate's steps, the pose
// between them, its bytes read back as written, and steps too long for a sample.
#include <gtest/gtest.h>

#include "game/session/GhostRecording.h"

namespace {

using skyramp::GhostPose;
using skyramp::GhostRecording;

// A car on a circle of 40 m at 20 m/s, turning as it goes.
GhostPose Circle(float t) {
  // Half a radian per second on a radius of 40 m gives the 20 m/s. The height also climbs by 1 m
  // each second, so all three coordinates change.
  const float a = t * 0.5f;
  return {{40.0f * std::sin(a), 30.0f + t, 40.0f * std::cos(a)}, glm::angleAxis(a, glm::vec3(0, 1, 0))};
}

TEST(GhostRecording, ReadsBackWhatWasFedWithinCentimetresAndAFewKilobytesAMinute) {
  GhostRecording r(7);
  // Feeds 3601 frames at 60 per second, yet the recording keeps ten samples a second: 0.0 to 60.0
  // s in steps of 0.1 makes 601.
  for (int frame = 0; frame <= 60 * 60; ++frame) r.Feed(frame / 60.0f, Circle(frame / 60.0f));
  r.finishTime = 60.0f;
  EXPECT_EQ(r.samples(), 601u);
  const std::string bytes = r.Encode();
  EXPECT_LT(bytes.size(), 8u * 1024u) << "a minute of driving";
  std::string error;
  const auto back = GhostRecording::Decode(bytes, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->car(), 7);
  EXPECT_EQ(back->finishTime, 60.0f);
  // Times such as 12.34 fall between two samples, so they test the blended pose and not just
  // stored ones.
  for (float t : {0.0f, 0.05f, 1.0f, 12.34f, 33.333f, 59.95f}) {
    SCOPED_TRACE(t);
    const GhostPose want = Circle(t), got = back->PoseAt(t);
    EXPECT_LT(glm::length(got.position - want.position), 0.04f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_GT(std::abs(glm::dot(got.rotation, want.rotation)), 0.9999f);
  }
  EXPECT_EQ(back->PoseAt(-5.0f).position, back->PoseAt(0.0f).position) << "held before the start";
  EXPECT_EQ(back->PoseAt(500.0f).position, back->PoseAt(60.0f).position) << "parked after the end";
}

TEST(GhostRecording, AJumpBeyondOneSampleCatchesUpAndDecodingRefusesWhatIsNotOurs) {
  GhostRecording r;
  // The position jumps from 0 to 1000 m at sample 3, leaving the samples up to 1.0 s to make up
  // the distance.
  for (int i = 0; i <= 10; ++i) r.Feed(i / 10.0f, {{i < 3 ? 0.0f : 1000.0f, 0, 0}, {}});
  r.finishTime = 1.0f;
  std::string error;
  const auto back = GhostRecording::Decode(r.Encode(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_NEAR(back->PoseAt(1.0f).position.x, 1000.0f, 0.01f) << "a recover across the level is caught up";

  const std::string good = r.Encode();
  std::string noTime = good;
  // Clears the four bytes of the finish time and leaves the rest as written.
  noTime[16] = noTime[17] = noTime[18] = noTime[19] = 0;
  std::string hugeCount = good;
  hugeCount[15] = 0x7f;
  const std::pair<const char*, std::string> bad[] = {
      {"empty", ""},        {"another file", "PK\x03\x04 zip"}, {"one byte short", good.substr(0, good.size() - 1)},
      {"no finish time", noTime}, {"a huge count", hugeCount},   {"a byte too many", good + "x"}};
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(GhostRecording::Decode(bytes, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
