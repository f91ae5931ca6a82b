// SPDX-License-Identifier: GPL-3.0-or-later
// Free roam through the real "FreeMode" scene: the start with the stored car,
// the control types, the countdown, pause and restart, the gift cycle from
// the countdown to the reward, a scene that never places a gift, and the
// fall volume that puts a car back on a road.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "game/freeroam/FallCatcher.h"
#include "game/freeroam/FreeRoamMap.h"
#include "game/freeroam/freeMode.h"
#include "game/session/Booster.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "tests/game/menu_helpers.h"
#include "tests/test_support.h"

namespace {

using menutest::Press;
using menutest::Shown;
using menutest::TextOf;
using skyramp::freeMode;
using skytest::FindAny;

// Gives a test its own world and the freeMode found in the loaded scene, and acts on them through
// stored values, button presses, a moved car and stepped frames. Open makes the world, fills the
// profile, loads the scene and runs two frames; results are then read from the scene's objects,
// the profile store and freeMode's public fields. The helpers work on world, so it has to be set
// first, and a second Open replaces both members. ControlTypeFromTheProfile fills world by hand
// and leaves fm null.
class FreeRoam : public testing::Test {
 protected:
  // Loads "FreeMode" on a profile prepared by `setup`; `beforeStart` runs
  // between the load and the first frame (the scene's values as set in the file).
  void Open(const std::function<void(sky::ProfileStore&)>& setup = {},
            const std::function<void(freeMode&)>& beforeStart = {}, uint32_t seed = 1) {
    world = skytest::MakeWorld(seed);
    if (setup) setup(world->store());
    // A failed ASSERT returns from Open only; the calling test goes on with whatever fm holds
    // then. The macro also needs a function that returns void, so Open cannot return fm.
    ASSERT_TRUE(world->scenes().LoadNow("FreeMode"));
    fm = FindAny(*world, "FreeMode")->GetComponent<freeMode>();
    ASSERT_NE(fm, nullptr);
    if (beforeStart) beforeStart(*fm);
    // The number of frames counts: the test of the waits adds two frame times to the timer to get
    // back to the wait that was drawn.
    skytest::RunFrames(*world, 2);
  }
  sky::GameObject* Gift() { return world->FindWithTag("Gift"); }
  // Tells the phases of a run apart: 1 while driving, 0 when paused, 0.2 with the gift's first
  // panel open, 0.3 from the contact with the gift until RewardOK.
  float Scale() { return world->time().timeScale; }
  sky::GameObject* Car() { return world->FindWithTag("Player"); }
  // Puts the car at `at` at rest, the way a revive does.
  void Place(const glm::vec3& at) {
    sky::GameObject* car = Car();
    auto* rb = car->GetComponent<sky::Rigidbody>();
    // The body is kinematic while it is moved and dynamic again afterwards. The rotation is left
    // as it is, so a test that needs a heading sets it itself, as the fall test does.
    rb->SetKinematic(true);
    car->transform().SetPosition(at);
    rb->SetKinematic(false);
  }

  std::unique_ptr<sky::World> world;
  // Belongs to the loaded scene, not to the fixture. After a restart it still holds the old
  // scene's address, so the restart test fetches freeMode::instance again and uses fm for the
  // comparison alone.
  freeMode* fm = nullptr;
};

TEST_F(FreeRoam, StartDrivesTheStoredCarWithItsStoredValues) {
  // The keys end in the car's number, so "vehical" 3 makes speed3, steering3 and accel3 the ones
  // that count.
  Open([](sky::ProfileStore& p) {
    p.SetInt("vehical", 3);
    p.SetInt("speed3", 150);
    p.SetFloat("steering3", 28.5f);
    p.SetInt("accel3", 24000);
  });
  EXPECT_EQ(freeMode::instance.get(), fm);
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_EQ(world->render().sleepTimeout(), sky::RenderSettings::kNeverSleep);
  for (int n = 0; n < 10; ++n)
    EXPECT_EQ(Shown(*world, "Cars/Car" + std::to_string(n)), n == 3) << n;
  auto* vc = FindAny(*world, "Cars/Car3")->GetComponent<sky::VehicleController>();
  EXPECT_EQ(vc->topSpeed, 150.0f);
  EXPECT_EQ(vc->steerAngle, 28.5f);
  EXPECT_EQ(vc->engineTorque, 24000.0f);
  EXPECT_TRUE(sky::Log::Contains("GHSDAGJK24000"));
  // The countdown runs from one of the scene's waits; the sky is never the list's last.
  EXPECT_TRUE(fm->countTimer);
  // The shortest wait is 20 s and only two frames have run, so 15 leaves ample room.
  EXPECT_GT(fm->timer, 15.0f);
  EXPECT_NE(world->render().skybox, fm->skyboxes.back());
  EXPECT_NE(world->render().skybox, nullptr);
  // The nitro button is there from the start and its bar never drains here.
  EXPECT_TRUE(Shown(*world, "HUD/NOS"));
  auto* nos = FindAny(*world, "HUD/NOS")->GetComponent<skyramp::Booster>();
  nos->OnPointerDown();
  // Held for eight seconds, the boost must still be on: the top speed has gone from the stored 150
  // to 200 and the bar is still at 1. The release comes after the checks because they are about
  // the held state.
  skytest::RunFor(*world, 8.0);
  EXPECT_EQ(vc->topSpeed, 200.0f);
  EXPECT_EQ(FindAny(*world, "HUD/NOS/NosBar")->GetComponent<sky::Image>()->fillAmount(), 1.0f);
  EXPECT_TRUE(Shown(*world, "HUD/NOS"));
  EXPECT_FALSE(Shown(*world, "HUD/NOS/NosBg"));
  nos->OnPointerUp();
}

TEST_F(FreeRoam, ARunOfSeedsDrawsEverySkyButTheLastAndEveryWait) {
  std::set<size_t> skies;
  std::set<float> waits;
  // The seeds are fixed, so the result repeats from run to run. Comparing whole sets fails both on
  // a value that must not be drawn and on one that never came up; a change in the order of random
  // draws may call for more seeds.
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    Open({}, {}, seed);
    const auto& list = fm->skyboxes;
    // A sky that is not in the list gives the list's size as its index, which is not in drawable,
    // so the comparison below fails on it too.
    skies.insert(size_t(std::find(list.begin(), list.end(), world->render().skybox) - list.begin()));
    // Undoes the two frames Open has run. With frames of 0.02 s, a wait of 35 reads 34.96; adding
    // 0.04 and rounding gives 35 again, free of float error.
    waits.insert(std::round(fm->timer + world->time().deltaTime * 2));
  }
  std::set<size_t> drawable;
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty list.
  for (size_t i = 0; i + 1 < fm->skyboxes.size(); ++i) drawable.insert(i);
  EXPECT_EQ(skies, drawable);
  EXPECT_EQ(waits, (std::set<float>{20, 35, 50}));
}

TEST_F(FreeRoam, ControlTypeFromTheProfile) {
  struct Case {
    int stored;  // -1: no key
    bool tilday, steering, lr, tilt, wheel;
  };
  // 3 (the wheel, set here or in a level) steers by the on-screen wheel, as in a level.
  for (const Case& c : {Case{-1, true, true, false, false, false}, Case{0, true, true, false, false, false},
                        Case{1, false, true, true, true, false}, Case{2, false, false, true, true, false},
                        Case{3, true, false, false, false, true}}) {
    SCOPED_TRACE(c.stored);
    // Open is not used here because the steering flags have to be set between making the world and
    // loading the scene, and its setup gets only the profile store.
    world = skytest::MakeWorld();
    if (c.stored >= 0) world->store().SetInt("CarControl", c.stored);
    // What the screen before left on: each mode sets both.
    world->physics().steering().useAccelerometer = true;
    // No case expects both flags true, so a start that left them alone would fail in each case.
    world->physics().steering().useSteeringWheel = true;
    ASSERT_TRUE(world->scenes().LoadNow("FreeMode"));
    skytest::RunFrames(*world, 2);
    EXPECT_EQ(world->store().GetInt("CarControl"), c.stored < 0 ? 0 : c.stored);
    // In the -1 case the start has to write the 0 itself; HasKey tells that from a default value.
    EXPECT_TRUE(world->store().HasKey("CarControl"));
    EXPECT_EQ(Shown(*world, "HUD/Tilday"), c.tilday);
    EXPECT_EQ(Shown(*world, "HUD/Steering"), c.steering);
    EXPECT_EQ(Shown(*world, "HUD/LRbtn"), c.lr);
    EXPECT_EQ(world->physics().steering().useAccelerometer, c.tilt);
    EXPECT_EQ(world->physics().steering().useSteeringWheel, c.wheel);
    EXPECT_EQ(Shown(*world, "Controls/Touch/SteeringWheel/Wheel"), c.wheel);
    EXPECT_EQ(Shown(*world, "Controls/Touch/Left"), !c.wheel);
  }
}

TEST_F(FreeRoam, TiltAndButtonsSwitchTheControlType) {
  Open();
  Press(*world, "Tilday");
  EXPECT_EQ(world->store().GetInt("CarControl"), 1);
  EXPECT_FALSE(Shown(*world, "HUD/Tilday"));
  // A press of Tilday hides Steering, whereas a load with the same stored 1 shows it, as the table
  // above expects.
  EXPECT_FALSE(Shown(*world, "HUD/Steering"));
  EXPECT_TRUE(Shown(*world, "HUD/LRbtn"));
  EXPECT_TRUE(world->physics().steering().useAccelerometer);
  Press(*world, "LRbtn");
  EXPECT_EQ(world->store().GetInt("CarControl"), 0);
  EXPECT_TRUE(Shown(*world, "HUD/Tilday"));
  EXPECT_FALSE(Shown(*world, "HUD/LRbtn"));
  EXPECT_FALSE(world->physics().steering().useAccelerometer);
  EXPECT_FALSE(world->physics().steering().useSteeringWheel);

  Open();
  Press(*world, "Steering");
  skytest::RunFrames(*world, 1);
  EXPECT_EQ(world->store().GetInt("CarControl"), 3);
  EXPECT_FALSE(Shown(*world, "HUD/Steering"));
  EXPECT_TRUE(world->physics().steering().useSteeringWheel);
  EXPECT_TRUE(Shown(*world, "Controls/Touch/SteeringWheel/Wheel"));
  EXPECT_FALSE(Shown(*world, "Controls/Touch/Left"));
}

// Rounding comes first, so that seconds never read 60: 59.6 becomes 60 and then "1 : 00", where
// splitting first would give "0 : 60". In the same way 125.5 becomes 126, which is 2 minutes and 6
// seconds. A timer slightly below zero, -0.2, rounds to zero and must show no minus sign.
TEST(FreeRoamCountdown, RoundsTheWholeTimerThenSplitsIt) {
  struct Case {
    float seconds;
    const char* text;
  };
  for (const Case& c : {Case{65.4f, "1 : 05"}, Case{60.0f, "1 : 00"}, Case{59.6f, "1 : 00"},
                        Case{59.4f, "0 : 59"}, Case{0.4f, "0 : 00"}, Case{-0.2f, "0 : 00"},
                        Case{125.5f, "2 : 06"}})
    EXPECT_EQ(freeMode::CountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(FreeRoam, PauseStopsTheCountdownAndRestartReloadsAtFullSpeed) {
  Open();
  skytest::RunFor(*world, 1.0);
  EXPECT_EQ(TextOf(*world, "HUD/GiftClock/Time"), freeMode::CountdownText(fm->timer));
  Press(*world, "Paus");
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_TRUE(world->audio().paused());
  skytest::RunFrames(*world, 1);
  EXPECT_TRUE(Shown(*world, "Panels/PausePanel"));
  const float left = fm->timer;
  // Frames still run while the game clock stands still. Exact equality is right, since a scale of
  // 0 takes nothing off the timer.
  skytest::RunFor(*world, 3.0);
  EXPECT_EQ(fm->timer, left);
  Press(*world, "Resume");
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(world->audio().paused());
  EXPECT_FALSE(Shown(*world, "Panels/PausePanel"));
  skytest::RunFor(*world, 1.0);
  EXPECT_LT(fm->timer, left);

  Press(*world, "Paus");
  Press(*world, "Restart");
  // Checked before another frame runs, so the press itself has to resume the audio, not the reload
  // that follows.
  EXPECT_FALSE(world->audio().paused());
  skytest::RunFrames(*world, 3);
  EXPECT_EQ(world->scenes().activeName(), "FreeMode");
  freeMode* again = freeMode::instance.get();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, fm);
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(Shown(*world, "Panels/PausePanel"));
}

TEST_F(FreeRoam, HomeGoesToTheMainMenu) {
  Open();
  Press(*world, "Paus");
  Press(*world, "Home");
  skytest::RunFrames(*world, 3);
  EXPECT_EQ(world->scenes().activeName(), "Main");
}

TEST_F(FreeRoam, AGiftIsPlacedAfterTheWaitAndPaysItsRewardWhenDrivenInto) {
  Open([](sky::ProfileStore& p) {
    p.SetInt("earn", 100);
    p.SetInt("TotalStars", 7);
    p.SetInt("Score", 40);
  });
  EXPECT_EQ(TextOf(*world, "HUD/CoinBox/Value"), "100");
  // Shortens the wait: after 0.4 s about 0.1 s is left and there is no gift yet, and the next 0.3
  // s takes the timer past zero.
  fm->timer = 0.5f;
  skytest::RunFor(*world, 0.4);
  EXPECT_EQ(Gift(), nullptr);
  skytest::RunFor(*world, 0.3);
  sky::GameObject* gift = Gift();
  ASSERT_NE(gift, nullptr);
  EXPECT_FALSE(fm->countTimer);
  EXPECT_EQ(fm->timer, 0.0f);
  EXPECT_EQ(TextOf(*world, "HUD/GiftClock/Time"), "0 : 00");
  EXPECT_EQ(Scale(), 0.2f);
  EXPECT_TRUE(Shown(*world, "Panels/GirlPanel"));
  // On one of the first three spots.
  bool onSpot = false;
  for (const auto& spot : fm->giftPos)
    onSpot |= glm::distance(spot->transform().position(), gift->transform().position()) < 0.01f;
  EXPECT_TRUE(onSpot);

  Press(*world, "GirlOk");
  EXPECT_FALSE(Shown(*world, "Panels/GirlPanel"));
  EXPECT_EQ(Scale(), 1.0f);

  // The car put down in the box.
  Place(gift->transform().position() + glm::vec3(0.0f, 0.6f, 0.0f));
  skytest::RunFor(*world, 0.2);
  EXPECT_EQ(Scale(), 0.3f);
  EXPECT_TRUE(sky::Log::Contains("Triger Enter"));
  // The payout comes 0.2 s of game time after the contact. At a scale of 0.3 this one second gives
  // 0.3 s of game time, which is enough.
  skytest::RunFor(*world, 1.0);
  ASSERT_TRUE(Shown(*world, "Panels/RewardPanel"));
  EXPECT_EQ(Gift(), nullptr);
  const std::string text = TextOf(*world, "Panels/RewardPanel/Card/RewardText");
  // "Congratulations!. You achieved a " AMOUNT " Coins" | " Stars" | " Score"
  const std::string lead = "Congratulations!. You achieved a ";
  ASSERT_EQ(text.rfind(lead, 0), 0u) << text;
  // Cuts the amount and the kind out of the text: an ending of "50 Coins" gives number "50" and
  // kind "Coins". The digit check lets stoi run without throwing on a text that holds no number.
  const size_t space = text.find(' ', lead.size());
  ASSERT_NE(space, std::string::npos) << text;
  const std::string number = text.substr(lead.size(), space - lead.size());
  ASSERT_FALSE(number.empty());
  ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << text;
  const int amount = std::stoi(number);
  const std::string kind = text.substr(space + 1);
  ASSERT_TRUE(kind == "Coins" || kind == "Stars" || kind == "Score") << text;
  // The kind of reward is drawn at random, so the text decides which key and which starting amount
  // to check.
  const char* key = kind == "Coins" ? "earn" : kind == "Stars" ? "TotalStars" : "Score";
  const int before = kind == "Coins" ? 100 : kind == "Stars" ? 7 : 40;
  const std::vector<int>& list = kind == "Coins" ? fm->coins : kind == "Stars" ? fm->stars : fm->scors;
  // Only the first three entries may be drawn, and the list must hold at least three for begin() +
  // 3 to be valid. std::find returns its end, here begin() + 3, when the amount is not among them.
  EXPECT_NE(std::find(list.begin(), list.begin() + 3, amount), list.begin() + 3);
  EXPECT_EQ(world->store().GetInt(key), before + amount);
  EXPECT_EQ(fm->randomReward, kind == "Coins" ? 0 : kind == "Stars" ? 1 : 2);
  EXPECT_EQ(Scale(), 0.3f);

  Press(*world, "RewardOK");
  EXPECT_FALSE(Shown(*world, "Panels/RewardPanel"));
  EXPECT_TRUE(fm->countTimer);
  EXPECT_GT(fm->timer, 15.0f);
  EXPECT_EQ(Scale(), 1.0f);
  EXPECT_EQ(world->store().GetInt(key), before + amount);  // paid once
}

// A car that bounces out of the box and back in before the first contact has
// paid (0.2 s of game time) is paid for one gift, once.
TEST_F(FreeRoam, AGiftEnteredTwiceInQuickSuccessionPaysOnce) {
  Open([](sky::ProfileStore& p) {
    p.SetInt("earn", 100);
    p.SetInt("TotalStars", 7);
    p.SetInt("Score", 40);
  });
  fm->timer = 0.05f;
  skytest::RunFor(*world, 0.2);
  sky::GameObject* gift = Gift();
  ASSERT_NE(gift, nullptr);
  Press(*world, "GirlOk");
  const glm::vec3 in = gift->transform().position() + glm::vec3(0.0f, 0.6f, 0.0f);
  const glm::vec3 spawn = FindAny(*world, "SpawnPoint")->transform().position();
  // In, out and in again within six frames. At 1/60 s a frame that is 0.1 s even at full speed, so
  // the second contact comes before the first has paid.
  Place(in);
  skytest::RunFrames(*world, 3);
  Place(spawn);
  skytest::RunFrames(*world, 3);
  Place(in);
  skytest::RunFor(*world, 2.0);
  ASSERT_TRUE(Shown(*world, "Panels/RewardPanel"));
  const std::string text = TextOf(*world, "Panels/RewardPanel/Card/RewardText");
  const std::string lead = "Congratulations!. You achieved a ";
  ASSERT_EQ(text.rfind(lead, 0), 0u) << text;
  const int amount = std::stoi(text.substr(lead.size()));
  const sky::ProfileStore& p = world->store();
  // Adds up the gains of all three counters, so it does not matter which kind was drawn. A reward
  // of 50 stars gives 0 + 50 + 0; a second payout of any kind would make the sum too large.
  EXPECT_EQ(p.GetInt("earn") - 100 + p.GetInt("TotalStars") - 7 + p.GetInt("Score") - 40, amount);
}

TEST_F(FreeRoam, WithIsgiftapearSetNoGiftIsEverPlaced) {
  // Set before the first frame because the start decides whether the countdown runs. The 70 s
  // below outlast the longest wait of 50.
  Open({}, [](freeMode& f) { f.isgiftapear = true; });
  EXPECT_FALSE(fm->countTimer);
  skytest::RunFor(*world, 70.0);
  EXPECT_EQ(Gift(), nullptr);
  EXPECT_FALSE(Shown(*world, "Panels/GirlPanel"));
}

TEST_F(FreeRoam, AFallPutsTheCarBackOnARoadWithNothingLost) {
  Open([](sky::ProfileStore& p) { p.SetInt("earn", 321); });
  skytest::RunFor(*world, 1.0);
  const float countdown = fm->timer;
  // Near the hub's east edge, away from the bridge, facing east: drive off it.
  Car()->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  Place({85.0f, 40.6f, 60.0f});
  skytest::RunFor(*world, 0.5);
  FindAny(*world, "Racer")->GetComponent<sky::VehicleInput>()->gas = 1.0f;
  skytest::RunFor(*world, 1.0);
  FindAny(*world, "Racer")->GetComponent<sky::VehicleInput>()->gas = 0.0f;
  auto* catcher = FindAny(*world, "Map/Built/FallZone")->GetComponent<skyramp::FallCatcher>();
  ASSERT_NE(catcher, nullptr);
  double waited = 0;
  // Polls in steps of 0.1 s because the length of the fall is not fixed, and gives up after 10 s
  // so that a car that is never caught fails the test with both heights printed.
  while (catcher->putBacks == 0 && waited < 10.0) {
    skytest::RunFor(*world, 0.1);
    waited += 0.1;
  }
  ASSERT_EQ(catcher->putBacks, 1) << "car at y " << Car()->transform().position().y << " zone at y "
                                  << catcher->transform().position().y;
  skytest::RunFor(*world, 2.0);
  const glm::vec3 at = Car()->transform().position();
  // Standing on a road of the map (it came back at rest and settled), near where it fell.
  const auto* map = FindAny(*world, "Map")->GetComponent<skyramp::FreeRoamMap>();
  const skyramp::MapRoadPoint* road = map->NearestRoad(at);
  ASSERT_NE(road, nullptr);
  // The distance on the ground and the height are checked apart, as the car's origin need not lie
  // at the height of the road point.
  EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(road->position.x, road->position.z)), 3.0f);
  EXPECT_NEAR(at.y, road->position.y, 1.5f);
  EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(90.0f, 60.0f)), 40.0f);
  EXPECT_LT(at.x, 95.0f);  // back on the island, not out over the edge
  EXPECT_FALSE(Shown(*world, "Fade/FadeImage"));
  EXPECT_EQ(world->store().GetInt("earn"), 321);
  EXPECT_TRUE(fm->countTimer);
  EXPECT_LT(fm->timer, countdown);
  EXPECT_EQ(world->scenes().activeName(), "FreeMode");
}

}  // namespace
