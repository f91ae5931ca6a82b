// SPDX-License-Identifier: GPL-3.0-or-later
// Notices to the player: timed ones go on real time (also while the game's
// clock is stopped), dismissable ones wait for a confirm or back press and
// take it, and scripts can wait for them.
#include "platform/notices.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/harness.h"
#include "platform/input.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

// Presses one key for one frame, as the device layer does.
class KeyPress : public sky::InputSource {
 public:
  void Poll(sky::World& world) override {
    for (sky::Key k : {sky::Key::Confirm, sky::Key::Back}) world.input().SetKey(k, k == next);
    next = sky::Key::Count;
  }
  sky::Key next = sky::Key::Count;
};

TEST(Notices, TimedNoticesGoOnRealTimeEvenWithTheGameStopped) {
  auto world = skytest::MakeWorld();
  world->time().timeScale = 0.0f;  // a pause panel is up
  sky::Notices& n = world->notices();
  n.Show("The screen could not be opened", 2.0f);
  skytest::RunFor(*world, 1.0);
  EXPECT_TRUE(n.Contains("could not be opened"));
  // The same text again restarts its time instead of showing twice.
  n.Show("The screen could not be opened", 2.0f);
  EXPECT_EQ(n.timed().size(), 1u);
  skytest::RunFor(*world, 1.5);
  EXPECT_TRUE(n.Contains("could not be opened"));
  skytest::RunFor(*world, 0.6);
  EXPECT_FALSE(n.Contains("could not be opened"));
  // A burst keeps the newest few.
  for (int i = 0; i < 5; ++i) n.Show("message " + std::to_string(i));
  ASSERT_EQ(n.timed().size(), sky::Notices::kMaxTimed);
  EXPECT_EQ(n.timed().back().text, "message 4");
  EXPECT_FALSE(n.Contains("message 1"));
  EXPECT_FALSE(n.blocking());
}

TEST(Notices, DismissableNoticesWaitTheirTurnAndTakeTheKeyThatClosesThem) {
  auto world = skytest::MakeWorld();
  KeyPress keys;
  world->SetInputSource(&keys);
  sky::Notices& n = world->notices();
  n.ShowDismissable("Your profile could not be read");
  n.ShowDismissable("Second warning");
  skytest::RunFor(*world, 30.0);
  ASSERT_TRUE(n.blocking());
  EXPECT_TRUE(n.Contains("could not be read"));
  EXPECT_FALSE(n.Contains("Second")) << "only the first waiting notice is on screen";
  for (sky::Key k : {sky::Key::Confirm, sky::Key::Back}) {
    world->Frame(1.0f / 60.0f);  // nothing held
    keys.next = k;
    world->Frame(1.0f / 60.0f);
    EXPECT_FALSE(world->input().GetKeyDown(k)) << "the press reached the screen under the notice";
  }
  EXPECT_FALSE(n.blocking());
  // With nothing to dismiss, the keys reach the game again.
  world->Frame(1.0f / 60.0f);
  keys.next = sky::Key::Back;
  world->Frame(1.0f / 60.0f);
  EXPECT_TRUE(world->input().GetKeyDown(sky::Key::Back));
  // Taken down by id, timed or not.
  const uint64_t id = n.ShowDismissable("by id");
  EXPECT_TRUE(n.Remove(id));
  EXPECT_FALSE(n.Remove(id));
  world->SetInputSource(nullptr);
}

TEST(Notices, ScriptsWaitForANoticeAndSayWhatIsUp) {
  auto world = skytest::MakeWorld();
  std::ostringstream out;
  sky::Harness h(*world, out);
  world->notices().Show("Not enough coins");
  EXPECT_TRUE(h.RunLine("expect notice \"enough coins\"", 1)) << out.str();
  EXPECT_FALSE(h.RunLine("expect notice \"Welcome\"", 2));
  EXPECT_NE(h.lastError().find("\"Not enough coins\""), std::string::npos) << h.lastError();
  EXPECT_TRUE(h.RunLine("wait-real 4", 3));
  EXPECT_FALSE(h.RunLine("expect notice \"enough coins\"", 4));
  EXPECT_NE(h.lastError().find("no notice up"), std::string::npos) << h.lastError();
}

}  // namespace
