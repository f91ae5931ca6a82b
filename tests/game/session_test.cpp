// SPDX-License-Identifier: GPL-3.0-or-later
// The level session through the real level scenes: start, steering modes,
// the dispatcher's buttons, the car's trigger events, the level intro and the
// guided first run from the first driving hint to "Next".
#include <algorithm>

#include <gtest/gtest.h>

#include "game/monetisation/RewardManager.h"
#include "game/presentation/SceneCameraRotator.h"
#include "game/session/Booster.h"
#include "game/session/Carcontroller.h"
#include "game/session/GamePlay.h"
#include "game/session/StuntEnabler.h"
#include "game/startup/LoadingScript.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

using skyramp::Carcontroller;
using skyramp::GamePlay;
using skyramp::LoadingScript;
using skytest::FindAny;

// Tests that need a clean start replace the world, set the profile, and then call Open, in that
// order, because the level reads its values on starting. gp() goes through the gamePlay pointer,
// which a test must set itself when it loads a scene without Open.
class Session : public skytest::LevelTest {};

TEST_F(Session, StartsTheStoredLevelWithTheStoredCarAtItsSpawnPoint) {
  // One row for each level set. Level, car and expected grid position all differ, so reading the
  // other set's key is noticed.
  struct Case {
    const char* scene;
    const char* levelKey;
    int level, car;
    const char* gridKey;
    float grid;
  };
  const Case cases[] = {{"LevelsScene", "SelectedLevel", 4, 3, "ContainerPos", 1690.393f},
                        {"ImpossibleStunts", "SelectedLevel1", 13, 9, "ContainerPos1", -3045.526f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    world = skytest::MakeWorld();
    prefs().SetInt(c.levelKey, c.level);
    prefs().SetInt("vehical", c.car);
    Open(c.scene);
    // Exactly one of the fifteen level objects may be active; two at once would put two tracks
    // into the scene.
    for (int i = 0; i < 15; ++i)
      EXPECT_EQ(gp().levels[size_t(i)]->activeSelf(), i == c.level) << "level index " << i;
    EXPECT_EQ(gp().level, c.level);
    // The index counts from 0 and the label from 1: index 4 reads "Level : 5".
    EXPECT_EQ(gp().levelNumber->text, "Level : " + std::to_string(c.level + 1));
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->name, "Car" + std::to_string(c.car));
    EXPECT_TRUE(car()->activeSelf());
    EXPECT_FALSE(gp().vehicals[size_t(c.car)]->activeSelf()) << "the template stays a template";
    const glm::vec3 spawn = world->Find("SpawnPoint")->transform().position();
    // The car is a physics body that may have moved slightly since it was placed, so a distance is
    // compared and not an exact position.
    EXPECT_LT(glm::distance(car()->transform().position(), spawn), 0.5f);
    EXPECT_TRUE(gp().drivingCamera->activeSelf());
    EXPECT_TRUE(car()->GetComponent<sky::VehicleController>()->enabled());
    // Starting a level also stores where its grid should open next time. Index 13 gives -3045.526,
    // the right end of the strip in the grid tests.
    EXPECT_FLOAT_EQ(prefs().GetFloat(c.gridKey), c.grid);
    EXPECT_EQ(world->render().sleepTimeout(), sky::RenderSettings::kNeverSleep);
    // First-run defaults of the level session.
    EXPECT_EQ(prefs().GetInt("CarControl"), 0);
    EXPECT_TRUE(prefs().HasKey("CivicUnlock"));
    EXPECT_TRUE(prefs().HasKey("Rateus"));
    EXPECT_EQ(prefs().GetInt("LikePanel"), 1);
    EXPECT_EQ(prefs().GetInt("Next"), 1);
    // The clock runs on game time from the start.
    Run(1.0);
    EXPECT_NEAR(gp().timer, 1.0f, 0.05f);
  }
}

TEST_F(Session, StoredIndicesOutsideTheirListsStartTheFirstLevelWithTheFirstCar) {
  // "Next" after the last level leaves 15 behind; a damaged profile can hold anything.
  for (auto [level, car] : {std::pair{15, 10}, std::pair{-2, -1}, std::pair{1000, 77}}) {
    // Both values are out of range in every pair. Level 15 is the first past the last index, 14,
    // and the negative pair covers the other side.
    world = skytest::MakeWorld();
    prefs().SetInt("SelectedLevel", level);
    prefs().SetInt("vehical", car);
    sky::Log::ClearRecent();
    Open();
    EXPECT_TRUE(gp().levels[0]->activeSelf()) << level;
    EXPECT_EQ(gp().levelNumber->text, "Level : 1");
    // The loop's binding named car hides the fixture's method, so the method has to be reached
    // through this.
    ASSERT_NE(this->car(), nullptr);
    EXPECT_EQ(this->car()->name, "Car0");
    EXPECT_TRUE(sky::Log::Contains("outside its list")) << level << " / " << car;
  }
}

TEST_F(Session, SteeringModeFromTheStoreAndFromTheModeButtons) {
  struct Start {
    int mode;
    bool tilt, wheelBtn, lr, accel;
  };
  // The scene shows "Tilday" and "Steering" and hides "LRbtn"; mode 3 (the
  // wheel) is applied as its button applies it, whatever an earlier level left.
  const Start starts[] = {{0, true, true, false, false},
                          {1, false, true, true, true},
                          {2, false, false, true, true},
                          {3, true, false, false, false}};
  for (const Start& s : starts) {
    SCOPED_TRACE(s.mode);
    world = skytest::MakeWorld();
    prefs().SetInt("CarControl", s.mode);
    // The flag starts as the opposite of what the mode should give. Mode 3 finds false and must
    // set true, the others find true and must clear it, so a start that leaves the flag alone
    // fails in every row.
    world->physics().steering().useSteeringWheel = s.mode != 3;  // left from an earlier level
    Open();
    EXPECT_EQ(gp().tildaybtn->activeSelf(), s.tilt);
    EXPECT_EQ(gp().steeringbtn->activeSelf(), s.wheelBtn);
    EXPECT_EQ(gp().LRbtn->activeSelf(), s.lr);
    EXPECT_EQ(world->physics().steering().useAccelerometer, s.accel);
    EXPECT_EQ(world->physics().steering().useSteeringWheel, s.mode == 3);
  }

  // From here the buttons are pressed one after another in the world left by the last row, mode 3,
  // where "Tilday" is visible. Each press relies on the visibility that the one before it left.
  Press("Tilday");
  EXPECT_EQ(prefs().GetInt("CarControl"), 1);
  EXPECT_FALSE(gp().tildaybtn->activeSelf());
  EXPECT_FALSE(gp().steeringbtn->activeSelf());
  EXPECT_TRUE(gp().LRbtn->activeSelf());
  EXPECT_TRUE(world->physics().steering().useAccelerometer);
  EXPECT_FALSE(world->physics().steering().useSteeringWheel);

  Press("LRbtn");
  EXPECT_EQ(prefs().GetInt("CarControl"), 0);
  EXPECT_TRUE(gp().tildaybtn->activeSelf());
  EXPECT_FALSE(gp().LRbtn->activeSelf());
  EXPECT_FALSE(world->physics().steering().useAccelerometer);

  // The wheel button was hidden by the "Tilday" press, so the test shows it itself before pressing
  // it. The sound is paused as well, to see that this press turns it on again.
  gp().steeringbtn->SetActive(true);
  world->audio().SetPaused(true);
  Press("Steering");
  EXPECT_EQ(prefs().GetInt("CarControl"), 3);
  EXPECT_FALSE(gp().steeringbtn->activeSelf());
  EXPECT_FALSE(gp().LRbtn->activeSelf());
  EXPECT_TRUE(gp().tildaybtn->activeSelf());
  EXPECT_TRUE(world->physics().steering().useSteeringWheel);
  EXPECT_FALSE(world->physics().steering().useAccelerometer);
  EXPECT_FALSE(world->audio().paused());
}

TEST_F(Session, TheSkyNeverComesFromTheLastMaterialOfTheList) {
  // The pick is random, so one world proves little. If all three materials were equally likely,
  // twelve picks would all miss the last one with a chance of (2/3)^12, under 1 percent.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    world = skytest::MakeWorld(seed);
    Open();
    ASSERT_EQ(gp().skyboxes.size(), 3u);
    ASSERT_NE(world->render().skybox, nullptr);
    EXPECT_NE(world->render().skybox, gp().skyboxes.back()) << "seed " << seed;
  }
  // A one-entry list always gives that entry.
  gp().skyboxes.resize(1);
  // Clearing the sky first makes sure that the material found below was set by this call. Leaving
  // out the last entry of a one-entry list would leave nothing to choose from, hence the special
  // case.
  world->render().skybox = nullptr;
  gp().ChangeSkyboxes();
  EXPECT_EQ(world->render().skybox, gp().skyboxes[0]);
}

TEST_F(Session, NextStoresTheFollowingLevelAndLeavesForTheRightScreen) {
  // The fields up to next are the profile before the press; expectScene and the After fields are
  // what the press must leave behind.
  struct Case {
    const char* scene;
    int gtLevel, impLevel, earn, next;
    const char* expectScene;
    int gtAfter, impAfter, nextAfter;
  };
  // In the first row the one-time branch clears "Next" from 1 to 0; in the second it is already 0
  // and stays so. Rows with no coins keep it at 1. Finishing index 14 stores 15 for the own set,
  // which is one past the end, and leads to "Main".
  const Case cases[] = {
      // The first win of GT level 0 with enough coins: the one-time branch.
      {"LevelsScene", 0, 0, 500, 1, "LevelSelction", 1, 0, 0},
      {"LevelsScene", 0, 0, 500, 0, "LevelSelction", 1, 0, 0},
      {"LevelsScene", 5, 3, 0, 1, "LevelSelction", 6, 3, 1},
      // After the last level each set parks the other set's key at 14.
      {"LevelsScene", 14, 6, 0, 1, "Main", 15, 14, 1},
      {"ImpossibleStunts", 2, 14, 0, 1, "Main", 14, 15, 1},
      {"ImpossibleStunts", 2, 3, 0, 1, "LevelSelctionImpossibe", 2, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.gtLevel) + "/" + std::to_string(c.impLevel));
    world = skytest::MakeWorld();
    prefs().SetInt("SelectedLevel", c.gtLevel);
    prefs().SetInt("SelectedLevel1", c.impLevel);
    prefs().SetInt("Next", c.next);
    prefs().SetInt("earn", c.earn);
    Open(c.scene);
    // No level was finished here, so the panel and the button group that hold "Next" are switched
    // on by hand.
    gp().onClaimActiveButtons->SetActive(true);
    gp().completePanel->SetActive(true);
    // A slowed clock such as the claim hint leaves behind. The press must restore normal speed
    // before the next screen opens.
    world->time().timeScale = 0.3f;
    Press("Next");
    EXPECT_EQ(prefs().GetInt("SelectedLevel"), c.gtAfter);
    EXPECT_EQ(prefs().GetInt("SelectedLevel1"), c.impAfter);
    // The shared static must follow the set being played, because a grid copies it into its own
    // key on opening.
    EXPECT_EQ(skyramp::GamePlay::selectedLevel, std::string(c.scene) == "LevelsScene" ? c.gtLevel + 1 : c.impLevel + 1);
    EXPECT_EQ(prefs().GetInt("Next"), c.nextAfter);
    EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
    EXPECT_EQ(LoadingScript::Loading_Index, 0);
    // The press only requests the scene; the change takes effect in the next frame. The store and
    // the statics are therefore checked before it.
    Frames(1);
    EXPECT_EQ(world->scenes().activeName(), c.expectScene);
  }
}

TEST_F(Session, HomeAndRestartLeaveWithTimeRunningAndSoundOn) {
  Open();
  // Time stopped and sound paused, as behind a pause panel. Both belong to the world and not to
  // the scene, so they would outlast the scene change if the button did not reset them.
  world->time().timeScale = 0.0f;
  world->audio().SetPaused(true);
  gp().pausPanel->SetActive(true);
  gp().upperBar->SetActive(true);
  Press("Restart");
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  EXPECT_FALSE(world->audio().paused());
  EXPECT_FALSE(gp().upperBar->activeSelf());
  // A restart ends in a scene of the same name, so the name alone proves nothing. This reference
  // becomes empty when the old controller is destroyed, which shows that the scene was rebuilt.
  sky::Ref<GamePlay> before = &gp();
  Frames(2);
  EXPECT_EQ(world->scenes().activeName(), "LevelsScene");
  EXPECT_FALSE(before) << "the level scene was built again";
  ASSERT_TRUE(GamePlay::instance);

  // The fixture still points at the destroyed controller. It has to be moved to the new one before
  // gp() is used again.
  gamePlay = GamePlay::instance.get();
  gp().pausPanel->SetActive(true);
  world->time().timeScale = 0.0f;
  world->audio().SetPaused(true);
  Press("Home");
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  EXPECT_FALSE(world->audio().paused());
  Frames(1);
  EXPECT_EQ(world->scenes().activeName(), "Main");
}

TEST_F(Session, PromptButtonsStoreTheirAnswers) {
  // An answer of -1 means that the row says nothing about that key, and its check is skipped.
  struct Case {
    const char* button;
    const char* panel;  // shown before, hidden after
    int rateus, like, civic;
    bool rateShownAfter;
  };
  const Case cases[] = {{"Yes", "RateUsPanel", 0, -1, -1, false},
                        {"No", "RateUsPanel", 1, -1, -1, false},
                        {"LikeYes", "LikePanel", -1, 0, -1, true},
                        {"LikeNo", "LikePanel", 1, 0, -1, false},
                        {"CivicNo", "CivicUnlockPanel", -1, -1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    world = skytest::MakeWorld();
    // None of the buttons writes 7, so a 0 or 1 found afterwards must come from the press, even
    // where it equals the first-run default.
    prefs().SetInt("Rateus", 7);
    prefs().SetInt("LikePanel", 7);
    prefs().SetInt("CivicUnlock", 7);
    Open();
    FindAny(*world, std::string("Panels/") + c.panel)->SetActive(true);
    Press(c.button);
    EXPECT_FALSE(Shown(std::string("Panels/") + c.panel));
    if (c.rateus >= 0) {
      EXPECT_EQ(prefs().GetInt("Rateus"), c.rateus);
    }
    if (c.like >= 0) {
      EXPECT_EQ(prefs().GetInt("LikePanel"), c.like);
    }
    if (c.civic >= 0) {
      EXPECT_EQ(prefs().GetInt("CivicUnlock"), c.civic);
    }
    // "LikeYes" goes on to the rating prompt, while "LikeNo" stores the rating answer as well and
    // shows nothing more.
    EXPECT_EQ(Shown("Panels/RateUsPanel"), c.rateShownAfter);
    // Of the five answers, "Yes" to the rating prompt is the one that opens a page outside the
    // game.
    EXPECT_EQ(world->app().openedUrls().size(), std::string(c.button) == "Yes" ? 1u : 0u);
  }

  // "CivicYes" moves the set on and goes to the garage.
  world = skytest::MakeWorld();
  prefs().SetInt("SelectedLevel", 4);
  Open();
  gp().CivicUnlockPanel->SetActive(true);
  // A value other than 0, so that the reset made by the button can be seen.
  LoadingScript::Loading_Index = 3;
  Press("CivicYes");
  EXPECT_EQ(prefs().GetInt("SelectedLevel"), 5);
  EXPECT_EQ(LoadingScript::Loading_Index, 0);
  Frames(1);
  EXPECT_EQ(world->scenes().activeName(), "Main");
}

// --- the car's trigger events --------------------------------------------------------

TEST_F(Session, CoinsFlyToTheCounterAndASecondCoinTakesOverTheFlight) {
  Open();
  EXPECT_EQ(GamePlay::coinCollector, 0);
  // Held as a reference that empties when the object is destroyed, so the test can later tell a
  // coin left in the level from one that is gone.
  sky::Ref<sky::GameObject> first = world->Find("Coin");
  ASSERT_TRUE(first);
  const glm::vec3 start = first->transform().position();
  DriveInto("Coin");
  EXPECT_EQ(gp().levelCoins->text, "1");
  EXPECT_EQ(carController()->coinsMover.get(), first.get());

  // Within 0.1 s a second coin: it becomes the flying one, the first stops where it is.
  std::vector<sky::GameObject*> coins = world->FindGameObjectsWithTag("Coins");
  sky::Ref<sky::GameObject> second;
  for (sky::GameObject* c : coins)
    if (c != first.get()) second = c;
  ASSERT_TRUE(second);
  auto* rb = car()->GetComponent<sky::Rigidbody>();
  // The car is put straight onto the second coin, because the contact has to come while the first
  // is still in its 0.1 s flight. The two frames that follow take about 0.03 s.
  rb->Teleport(second->transform().position() + glm::vec3(0, 0.6f, 0), second->transform().rotation());
  Frames(2);
  EXPECT_EQ(GamePlay::coinCollector, 2);
  EXPECT_EQ(gp().levelCoins->text, "2");
  EXPECT_EQ(carController()->coinsMover.get(), second.get());
  const glm::vec3 stopped = first->transform().position();
  // Half a second is five times the flight time, so the second coin must have finished and the
  // first has had ample time to move if anything still drove it.
  Run(0.5);
  EXPECT_TRUE(first) << "the replaced coin stays in the level";
  EXPECT_LT(glm::distance(first->transform().position(), stopped), 1e-4f);
  EXPECT_GT(glm::distance(stopped, start), 0.1f) << "it had started to fly";
  EXPECT_FALSE(second) << "the flying coin is gone 0.1 s later";
}

TEST_F(Session, CheckpointsSpeedZonesAndTheStuntEnabler) {
  Open();
  DriveInto("Checkpoint1");
  // The checkpoint is already switched off at this point. FindAny also returns inactive objects,
  // and the full path names the one in the level being played.
  sky::GameObject* cp = FindAny(*world, "Levels/Level1/Built/Checkpoint1");
  EXPECT_FALSE(cp->activeSelf());
  EXPECT_EQ(carController()->checkPosition.get(), cp);

  auto* vc = car()->GetComponent<sky::VehicleController>();
  DriveInto("TriggerEnter");
  // The zones set fixed values and do not scale the old ones: 600 and 2500 on entry, 40 and 3000
  // on exit. Unlike the entry zone, the exit zone is used up by its first contact.
  EXPECT_FLOAT_EQ(vc->topSpeed, 600.0f);
  EXPECT_FLOAT_EQ(vc->engineTorque, 2500.0f);
  EXPECT_TRUE(world->Find("TriggerEnter")) << "the zone acts on every entry";
  DriveInto("TriggerExit");
  EXPECT_FLOAT_EQ(vc->topSpeed, 40.0f);
  EXPECT_FLOAT_EQ(vc->engineTorque, 3000.0f);
  EXPECT_FALSE(world->Find("TriggerExit"));

  // Leaving an "Enabler" volume starts a stunt; another start waits 5 s of game time.
  skyramp::StuntEnabler* stunt = skyramp::StuntEnabler::instance.get();
  ASSERT_NE(stunt, nullptr);
  DriveInto("Enabler");
  // The stunt starts on leaving the volume, so the car is sent somewhere else. isEnable then stays
  // false for five seconds of game time, and 5.1 s is just past that.
  DriveInto("SpawnPoint");
  EXPECT_FALSE(stunt->isEnable);
  Run(5.1);
  EXPECT_TRUE(stunt->isEnable);
  EXPECT_TRUE(stunt->isDisable);
}

TEST_F(Session, ANitroCanisterShowsTheButtonAndFillsTheBar) {
  Open();
  EXPECT_FALSE(FindAny(*world, "HUD/NOS")->activeSelf()) << "hidden until a canister";
  skyramp::Booster* booster = skyramp::Booster::instance.get();
  ASSERT_NE(booster, nullptr);
  // A partly empty bar, so that the refill to 1 is a visible change.
  booster->fillNos->SetFillAmount(0.2f);
  sky::Ref<sky::GameObject> canister = world->Find("NosCanister");
  DriveInto("NosCanister");
  EXPECT_FALSE(canister->activeSelf());
  EXPECT_TRUE(FindAny(*world, "HUD/NOS")->activeSelf());
  EXPECT_FLOAT_EQ(booster->fillNos->fillAmount(), 1.0f);
  // index is the number of canisters collected so far and also the next free place in Nos, so the
  // first one lies at 0. NosActive goes through the recorded ones and switches them on again.
  EXPECT_EQ(carController()->index, 1);
  EXPECT_EQ(carController()->Nos[0].get(), canister.get());
  carController()->NosActive();
  EXPECT_TRUE(canister->activeSelf());
}

TEST_F(Session, EveryNitroCanisterIsRecordedPastTheTwentiethAndComesBack) {
  Open();
  Carcontroller* cc = carController();
  std::vector<sky::Ref<sky::GameObject>> canisters;
  // Twenty-three canisters go past twenty places, so the list has to grow. The trigger method is
  // called directly with a tagged box, which spares driving to each one.
  for (int i = 0; i < 23; ++i) {
    sky::GameObject* o = world->CreateObject("Canister" + std::to_string(i));
    o->tag = "NOS";
    auto* box = o->AddComponent<sky::BoxCollider>();
    box->isTrigger = true;
    canisters.emplace_back(o);
    cc->OnTriggerEnter(*box);
  }
  EXPECT_EQ(cc->index, 23);
  for (const auto& c : canisters) EXPECT_FALSE(c->activeSelf());
  cc->NosActive();
  for (int i = 0; i < 23; ++i) EXPECT_TRUE(canisters[size_t(i)]->activeSelf()) << i;
}

TEST_F(Session, AFallIsHandledOnceUntilItReArmsAndNeverAfterTheFinish) {
  Open();
  DriveInto("GameOverZone");
  EXPECT_EQ(LoadingScript::Loading_Index, 3);
  EXPECT_TRUE(gp().loading->activeSelf());
  EXPECT_TRUE(Shown("Loading/LoadGameOver"));
  // isgameover works as an armed flag: true means that a fall will be handled. The fall clears it,
  // and contacts during the wait are ignored.
  EXPECT_FALSE(carController()->isgameover);
  // 1.4 s and then 1.6 s after the fall, one on each side of the 1.5 s wait.
  Run(1.4);
  EXPECT_FALSE(carController()->isgameover);
  Run(0.2);
  EXPECT_TRUE(carController()->isgameover) << "re-armed 1.5 s after the fall";

  world = skytest::MakeWorld();
  Open();
  DriveInto("Finish");
  // A handled fall would write 3 here, so 1 serves as a marker that must survive.
  LoadingScript::Loading_Index = 1;
  DriveInto("GameOverZone");
  EXPECT_EQ(LoadingScript::Loading_Index, 1) << "a fall after the finish changes nothing";
  EXPECT_TRUE(carController()->isgameover);
}

// After its scene is gone a controller's static slot reads as empty: the car,
// the nitro button and the intro of the next scene go on without it.
constexpr const char* kAfterLevel = R"({"objects": [
  {"id": "racer", "name": "Racer", "components": [{"type": "VehicleInput", "readKeys": false}]},
  {"prefab": "prefabs/car0.json", "components": [{"type": "Carcontroller"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "nos", "name": "NOS", "components": [{"type": "Image"}, {"type": "Booster", "racer": "#racer", "fillNos": "#bar"}],
     "children": [{"id": "bar", "name": "Bar", "components": [{"type": "Image"}]}]}]},
  {"name": "Intro", "components": [{"type": "SceneCameraRotator", "timer": 1}]}]})";

TEST_F(Session, SlotsOfAnEndedLevelAreNeverFollowed) {
  Open();
  // A level controller whose car is gone: the revive reward reaches nothing.
  world->Destroy(car());
  Frames(1);
  EXPECT_FALSE(Carcontroller::instance);
  // The sound is paused beforehand to show that the reward still does its remaining work, turning
  // the sound on, when there is no car to put back.
  world->audio().SetPaused(true);
  gp().ReviveReward();
  EXPECT_FALSE(world->audio().paused());

  // The level scene itself gone, its controller with it.
  prefs().SetInt("TutStates", 6);
  ASSERT_TRUE(skytest::LoadScene(*world, kAfterLevel, "FreeMode"));
  // The controller went with its scene, so the fixture's pointer is cleared and gp() must not be
  // used in the rest of this test.
  gamePlay = nullptr;
  Frames(2);
  EXPECT_FALSE(GamePlay::instance);
  Carcontroller* cc = Carcontroller::instance.get();
  ASSERT_NE(cc, nullptr);
  // The intro in this scene has a timer of 1, so 1.1 s is just past its hand-over.
  Run(1.1);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.3f) << "the intro handed over without a level controller";

  prefs().SetInt("TutStates", 7);
  // One volume for each of five tags the car reacts to. Each goes through OnTriggerEnter with no
  // level controller present, so coins and canisters are still counted while the controller's own
  // work is left out.
  for (const char* tag : {"Coins", "NOS", "Finish", "gameover", "checkpoint"}) {
    sky::GameObject* o = world->CreateObject(std::string("Volume") + tag);
    o->tag = tag;
    auto* box = o->AddComponent<sky::BoxCollider>();
    box->isTrigger = true;
    cc->OnTriggerEnter(*box);
  }
  EXPECT_EQ(GamePlay::coinCollector, 1);
  EXPECT_EQ(cc->index, 1);
  EXPECT_TRUE(cc->isgameover) << "no level controller: no fall to handle";
  // Step 7 waits for the nitro button. The press must store 8 and end the slow motion even without
  // a level controller.
  skyramp::Booster::instance->OnPointerDown();
  EXPECT_EQ(prefs().GetInt("TutStates"), 8);
  Run(3.0);
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
}

// --- the level intro -------------------------------------------------------------------

TEST_F(Session, TheIntroHandsOverAfterAWholeNumberOfSecondsOnly) {
  struct Case {
    float timer;
    double handOver;  // seconds after start; < 0: never
  };
  // The count must meet zero exactly. From 3 it goes 2, 1, 0 and hands over; from 0 it does so in
  // the first frame. From 2.5 whole steps give 1.5, 0.5, -0.5 and pass zero by, and -1 is already
  // below it.
  const Case cases[] = {{3.0f, 3.0}, {0.0f, 0.0}, {2.5f, -1.0}, {-1.0f, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    world = skytest::MakeWorld();
    prefs().SetInt("TutStates", 16);
    // Loaded directly and not through Open, because the track and the timer must be set before the
    // first frame starts the components.
    ASSERT_TRUE(world->scenes().LoadNow("LevelsScene"));
    gamePlay = FindAny(*world, "GamePlay")->GetComponent<GamePlay>();
    for (const auto& level : gp().levels)
      level->GetComponent<skyramp::TrackBuilder>()->track = skytest::ShortTrack();
    FindAny(*world, "IntroRig")->GetComponent<skyramp::SceneCameraRotator>()->timer = c.timer;
    // The intro destroys itself on handing over, and this reference is how the test notices.
    sky::Ref<sky::GameObject> rig = FindAny(*world, "IntroRig");
    auto* camera = FindAny(*world, "DrivingCamera")->GetComponent<sky::Camera>();
    world->Frame(1 / 60.0f);
    if (c.handOver > 0.0) {
      EXPECT_FALSE(camera->enabled);
      EXPECT_FALSE(Shown("Controls"));
      // For a timer of 3 the driving camera is checked at 2.9 s and again at 3.1 s. A timer of 0
      // skips this block and is judged after the single frame above.
      Run(c.handOver - 0.1);
      EXPECT_FALSE(camera->enabled);
      Run(0.2);
    }
    if (c.handOver >= 0.0) {
      EXPECT_TRUE(camera->enabled);
      EXPECT_TRUE(Shown("Controls"));
      EXPECT_FALSE(rig) << "the intro removes itself";
    } else {
      // Six seconds is twice the longest valid timer here, enough to tell never from late.
      Run(6.0);
      EXPECT_FALSE(camera->enabled);
      EXPECT_TRUE(rig);
    }
    EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f) << "outside the first run the time scale stays";
    EXPECT_FALSE(Shown("Panels/TutPanel0"));
  }
}

TEST_F(Session, TheIntroSpritePulsesTowardItsTargetsWithoutWritingThem) {
  ASSERT_TRUE(world->scenes().LoadNow("LevelsScene"));
  gamePlay = FindAny(*world, "GamePlay")->GetComponent<GamePlay>();
  for (const auto& level : gp().levels) level->GetComponent<skyramp::TrackBuilder>()->track = skytest::ShortTrack();
  // The test runs for about 7.5 s, so a timer of 30 keeps the intro, and with it the sprite, alive
  // to the end.
  FindAny(*world, "IntroRig")->GetComponent<skyramp::SceneCameraRotator>()->timer = 30.0f;
  const sky::Image* sprite = FindAny(*world, "IntroRig/IntroCanvas/IntroSprite")->GetComponent<sky::Image>();
  world->Frame(1 / 60.0f);
  Run(0.5);
  EXPECT_NEAR(sprite->color.a, 0.5f, 0.05f) << "fading out first, over a second";
  Run(1.0);
  // At 1.5 s the fade has had longer than its one second, yet alpha must stay just above 0.
  // Writing the exact target would fail here.
  EXPECT_GT(sprite->color.a, 0.0f) << "the target is approached, never written";
  EXPECT_LT(sprite->color.a, 0.05f);
  EXPECT_EQ(glm::vec3(sprite->color), glm::vec3(1.0f));
  float highest = 0.0f;
  // Six seconds of frames, keeping the highest alpha seen. This needs no knowledge of when the
  // peak comes, only that it gets above 0.9 and stays below 1.
  for (int i = 0; i < 6 * 60; ++i) {
    Frames(1);
    highest = std::max(highest, sprite->color.a);
  }
  EXPECT_GT(highest, 0.9f) << "and back in again";
  EXPECT_LT(highest, 1.0f);
}

// The guided first run in a level: "TutStates" 6 to 16 with its hints and time scales.
TEST_F(Session, GuidedFirstRunFromTheFirstDrivingHintToNext) {
  prefs().SetInt("TutStates", 6);
  // This test wants the real intro, because the first hint appears when the intro hands over at 3
  // s. The runs of 2.9 s and 0.2 s lie around that moment.
  Open("LevelsScene", /*intro=*/true);
  Run(2.9);
  EXPECT_FALSE(Shown("Panels/TutPanel0"));
  Run(0.2);
  EXPECT_TRUE(Shown("Panels/TutPanel0")) << "the first hint comes with the hand-over";
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.3f);
  Run(2.0);
  EXPECT_TRUE(Shown("Panels/TutPanel0")) << "it waits for the first throttle";
  EXPECT_EQ(prefs().GetInt("TutStates"), 6);

  // Light throttle is not yet throttle.
  auto* racer = FindAny(*world, "Racer")->GetComponent<sky::VehicleInput>();
  // A small but non-zero value: the step must wait for more than 0.05 and not for just any input.
  racer->gas = 0.05f;
  Run(0.5);
  EXPECT_EQ(prefs().GetInt("TutStates"), 6);
  // The pedal is pressed and not released in this test, so the car keeps driving to the canister
  // and on to the finish.
  FindAny(*world, "Controls/Touch/Gas")->GetComponent<sky::PointerEvents>()->PointerDown();
  Run(0.2);
  EXPECT_EQ(prefs().GetInt("TutStates"), 7);
  EXPECT_FALSE(Shown("Panels/TutPanel0"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);

  // Driving on picks up the canister: the nitro hint at 0.3 until the button is pressed.
  for (int i = 0; i < 600 && !Shown("Panels/TutPanel1"); ++i) Frames(1);
  ASSERT_TRUE(Shown("Panels/TutPanel1"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.3f);
  auto* nos = FindAny(*world, "HUD/NOS")->GetComponent<sky::PointerEvents>();
  nos->PointerDown();
  EXPECT_EQ(prefs().GetInt("TutStates"), 8);
  EXPECT_FALSE(Shown("Panels/TutPanel1"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  // The button is held for a moment before it is released. The step has already changed, since it
  // moves on the press and not on the release.
  Run(0.3);
  nos->PointerUp();

  // The finish: the claim hint at 0.3 until "Claim".
  for (int i = 0; i < 1200 && !Shown("Panels/CompletePanel"); ++i) Frames(1);
  ASSERT_TRUE(Shown("Panels/CompletePanel"));
  EXPECT_TRUE(Shown("Panels/TutPanel2"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.3f);
  Press("Claim");
  EXPECT_EQ(prefs().GetInt("TutStates"), 9);
  EXPECT_FALSE(Shown("Panels/TutPanel2"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  // The next hint comes about a second after "Claim", when the time scale is back at 1.
  Run(1.1);
  EXPECT_TRUE(Shown("Panels/TutPanel3"));
  Press("Next");
  // The step jumps from 9 straight to 16, the value other tests use for a profile outside the
  // first run.
  EXPECT_EQ(prefs().GetInt("TutStates"), 16);
  Frames(1);
  EXPECT_EQ(world->scenes().activeName(), "LevelSelction");
}

}  // namespace
