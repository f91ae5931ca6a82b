// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated ad networks: where their callbacks run, their settings, and
// the harness command that changes them.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/ads.h"
#include "platform/harness.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

// Checks the simulated ad networks from two sides: when their events arrive, and how their
// settings are changed by text, by file and by harness command. Requests and posts from other
// threads only queue a report, and the next world frame delivers it on the main thread, so the
// tests look at the results both before and after a frame. Settings that are refused must give a
// telling message and leave the earlier values in place.
TEST(AdNetworks, CallbacksRunOnTheMainThreadDuringAFrameNeverInsideTheCall) {
  auto world = skytest::MakeWorld();
  sky::AdNetworks& ads = world->ads();
  // With no delay the load report is due in the very next frame, so one Frame call is enough.
  ads.settings().of(sky::AdSdk::Main).fillDelay = 0.0f;
  auto unit = ads.CreateInterstitial(sky::AdSdk::Main, "i");
  std::vector<std::string> seen;
  const std::thread::id main = std::this_thread::get_id();
  unit->events.loaded = [&] {
    EXPECT_EQ(std::this_thread::get_id(), main);
    seen.push_back("loaded");
  };
  unit->events.opened = [&] { seen.push_back("opened"); };
  unit->LoadAd({});
  EXPECT_TRUE(seen.empty());
  world->Frame(1 / 60.0f);
  ASSERT_EQ(seen, std::vector<std::string>{"loaded"});
  ASSERT_TRUE(unit->Show());
  EXPECT_EQ(seen.size(), 1u) << "opened waits for the frame";

  // A report posted from another thread (as a real network does) waits for the frame too.
  std::thread worker([&] { world->mainThread().Post([&] { seen.push_back("from a worker"); }); });
  // Joining first makes sure the post has happened, so the unchanged size below shows that it is
  // waiting and not merely late. The posted function touches the list during Frame on this thread,
  // so the list needs no lock.
  worker.join();
  EXPECT_EQ(seen.size(), 1u);
  world->Frame(1 / 60.0f);
  // Reports come out in the order they went in: Show queued "opened" before the worker posted.
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opened", "from a worker"}));

  unit->Destroy();
  ads.CloseShowing();
  EXPECT_FALSE(ads.CloseShowing()) << "an interstitial may be closed only after its wait";
}

TEST(AdNetworks, SettingsFileAndHarnessCommandRefuseWhatTheyDoNotKnow) {
  sky::AdSimSettings s;
  EXPECT_EQ(s.LoadText(R"({"main": {"fill": false, "viewer": "skip"}, "videoLength": 3})"), "");
  EXPECT_FALSE(s.of(sky::AdSdk::Main).fill);
  EXPECT_EQ(s.of(sky::AdSdk::Main).viewer, sky::AdSimNetwork::Viewer::Skip);
  EXPECT_FLOAT_EQ(s.videoLength, 3.0f);
  const std::pair<const char*, const char*> bad[] = {
      {R"({"main": {"fil": true}})", "unknown key 'fil'"},
      {R"({"videoLength": -1})", "0 or more"},
      {R"({"video": {"reward": "thrice"}})", "'reward' must be"},
      {"not json", "ad settings:1:3: not valid JSON (parse error"},
      {"{\"main\": {\"fill\": tr", "ad settings:1:21: not valid JSON (parse error"},  // cut off
      {"{\"comment\": \"x\",\n \"videoLength\": 1e999}",
       "ad settings:2:17: not valid JSON (number overflow"},
      {"[1, 2]", "ad settings: must be a JSON object, got a list of 2"},
  };
  for (auto [text, why] : bad) {
    // The settings carry over from the good text above, so videoLength is 3 here and a slip back
    // to a default or a half-applied text would show.
    sky::AdSimSettings before = s;
    const std::string err = s.LoadText(text);
    EXPECT_NE(err.find(why), std::string::npos) << text << " -> " << err;
    EXPECT_FLOAT_EQ(s.videoLength, before.videoLength) << "a bad file changes nothing";
  }
  EXPECT_NE(s.LoadFile("/no/such/ads.json").find("/no/such/ads.json: cannot open"),
            std::string::npos);
  const std::string cut = skytest::WriteTempFile("ads.json", "{\"video\": {\"fill\": false,\n");
  EXPECT_NE(s.LoadFile(cut).find(cut + ":2:1: not valid JSON"), std::string::npos)
      << s.LoadFile(cut);
  // This device never reaches an end of file, so it has to be refused before anything tries to
  // read it whole.
  EXPECT_NE(s.LoadFile("/dev/zero").find("/dev/zero: not a regular file"), std::string::npos);

  auto world = skytest::MakeWorld();
  std::ostringstream out;
  sky::Harness h(*world, out);
  EXPECT_TRUE(h.RunLine("ads all nofill", 1));
  EXPECT_TRUE(h.RunLine("ads video delay 0.5", 2));
  // Second was never named in a command, so this shows that "all" reached it.
  EXPECT_FALSE(world->ads().settings().of(sky::AdSdk::Second).fill);
  EXPECT_FLOAT_EQ(world->ads().settings().of(sky::AdSdk::Video).fillDelay, 0.5f);
  EXPECT_FALSE(h.RunLine("ads moon fill", 3));
  EXPECT_NE(h.lastError().find("main, second, video or all"), std::string::npos);
  EXPECT_FALSE(h.RunLine("ads main sometimes", 4));
  // Reset undoes the earlier "nofill", which the last check sees on the same network.
  EXPECT_TRUE(h.RunLine("ads all reset", 5));
  EXPECT_TRUE(world->ads().settings().of(sky::AdSdk::Second).fill);
}

}  // namespace
