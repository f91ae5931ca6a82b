// SPDX-License-Identifier: GPL-3.0-or-later
// Pause, fail and revive through the real level scene: the overlay first, then
// the panel with time and sound stopped, the adverts after the guided first
// run, a finish that beats the fail panel, and the revive at the last checkpoint.
#include <gtest/gtest.h>

#include "game/monetisation/AdManager.h"
#include "game/monetisation/RewardManager.h"
#include "game/session/Carcontroller.h"
#include "game/session/GamePlay.h"
#include "game/startup/LoadingScript.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

using skyramp::AdManager;
using skyramp::LoadingScript;

// Adds nothing to LevelTest but a suite name; the world, the panel lookups and the Press, Run and
// DriveInto steps are inherited.
class Pause : public skytest::LevelTest {};

TEST_F(Pause, PanelComesThreeSecondsOfGameTimeAfterThePressAndResumeUndoesIt) {
  // Stored before Open so the scene starts with them. The three values differ, so a label fed from
  // the wrong key fails the text checks below.
  prefs().SetInt("Score", 70);
  prefs().SetInt("earn", 900);
  prefs().SetInt("TotalStars", 5);
  Open();
  Press("Paus");
  EXPECT_EQ(LoadingScript::Loading_Index, 2);
  EXPECT_TRUE(Shown("Loading/LoadPause"));
  EXPECT_FALSE(Shown("Loading/LoadLeave"));
  // Read after the press, so only the time behind the overlay is measured: 2.9 s of running must
  // add more than 2.8, which leaves 0.1 s for frame steps.
  const float before = gp().timer;
  Run(2.9);
  EXPECT_FALSE(Shown("Panels/PausePanel"));
  EXPECT_GT(gp().timer, before + 2.8f) << "the level runs behind the overlay";
  // The two looks fall at 2.9 s and 3.1 s, either side of the three-second wait, so neither
  // depends on the exact frame.
  Run(0.2);
  EXPECT_TRUE(Shown("Panels/PausePanel"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.0f);
  EXPECT_TRUE(world->audio().paused());
  EXPECT_TRUE(Shown("Panels/UpperBar"));
  EXPECT_EQ(gp().totalScorShow->text, "70");
  EXPECT_EQ(gp().totalCoinsShow->text, "900");
  EXPECT_EQ(gp().StarText->text, "5");
  const float paused = gp().timer;
  Run(1.0);
  EXPECT_FLOAT_EQ(gp().timer, paused);

  Press("Resume");
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  EXPECT_FALSE(world->audio().paused());
  EXPECT_FALSE(Shown("Panels/PausePanel"));
  EXPECT_FALSE(Shown("Panels/UpperBar"));
  EXPECT_EQ(LoadingScript::Loading_Index, 0);
}

TEST_F(Pause, AtTheHintTimeScaleThePanelTakesTenRealSeconds) {
  Open();
  // Set before the press, so the whole overlay runs slowed: 3 s of game time at 0.3 takes 3 / 0.3
  // = 10 s. The looks come at 9.9 s (2.97 game seconds) and 10.1 s (3.03).
  world->time().timeScale = 0.3f;
  Press("Paus");
  Run(9.9);
  EXPECT_FALSE(Shown("Panels/PausePanel"));
  Run(0.2);
  EXPECT_TRUE(Shown("Panels/PausePanel"));
}

TEST_F(Pause, PanelAdvertsWaitForTheEndOfTheFirstRun) {
  // `add` goes into "ADD" and `tut` into "TutStates"; the two flags are what must hold once the
  // panel is up. In the row with ADD 0 they equal the state set by hand before it, so the panel
  // must leave the banners alone.
  struct Case {
    int add, tut;
    bool banner, sideBanners;
  };
  // Banners shown before: the main one only after the first run; the two side
  // ones are hidden whenever adverts are on.
  const Case cases[] = {{1, 9, false, false}, {1, 16, true, false}, {0, 16, false, true}};
  for (const Case& c : cases) {
    for (bool fail : {false, true}) {
      SCOPED_TRACE(std::to_string(c.add) + "/" + std::to_string(c.tut) + (fail ? " fail" : " pause"));
      // A new world for each case, since the stopped time and open panel of the one before would
      // carry over. The keys are set before Open so the level starts with them.
      world = skytest::MakeWorld();
      AddServices();
      prefs().SetInt("ADD", c.add);
      prefs().SetInt("TutStates", c.tut);
      Open();
      AdManager* ads = AdManager::instance.get();
      // Starts from main banner hidden and side ones showing. With ADD 1 the panel therefore has
      // to hide the side ones itself, and at 16 also bring up the main one.
      ads->HideBanner();
      ads->ShowBanner02();
      ads->ShowAdmobBannerRectangle();
      if (fail)
        DriveInto("GameOverZone");
      else
        Press("Paus");
      // The overlay shows its own banners when adverts are on; the panel decides after it.
      ads->HideBanner();
      ads->ShowAdmobBannerRectangle();
      Run(3.1);
      EXPECT_TRUE(Shown(fail ? "Panels/FailPanel" : "Panels/PausePanel"));
      EXPECT_EQ(ads->isShowingBanner, c.banner);
      EXPECT_EQ(ads->isShowingBanner02, c.sideBanners);
      EXPECT_EQ(ads->isShowingRectangle, c.sideBanners);
    }
  }
}

class PauseFail : public skytest::LevelTest {};

TEST_F(PauseFail, AFallShowsTheFailPanelBehindTheGameOverOverlay) {
  Open();
  // Put up by hand, because the later check that it is gone would prove nothing if it had never
  // been showing.
  gp().RevivePanel->SetActive(true);
  DriveInto("GameOverZone");
  EXPECT_TRUE(Shown("Loading/LoadGameOver"));
  Run(2.9);
  EXPECT_FALSE(Shown("Panels/FailPanel"));
  Run(0.2);
  EXPECT_TRUE(Shown("Panels/FailPanel"));
  EXPECT_FALSE(Shown("Panels/RevivePanel"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_TRUE(Shown("Panels/UpperBar"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.0f);
  EXPECT_TRUE(world->audio().paused());
  const float stopped = gp().timer;
  Run(3.0);
  EXPECT_FLOAT_EQ(gp().timer, stopped);
}

TEST_F(PauseFail, TheFinishReachedDuringTheOverlayWins) {
  Open();
  DriveInto("GameOverZone");
  // The finish comes 1 s into the overlay, and 1.0 + 2.5 = 3.5 s is past the point where the fail
  // panel was due. Its absence then means the finish held it back, not that the look came too
  // early.
  Run(1.0);
  DriveInto("Finish");
  Run(2.5);
  EXPECT_FALSE(Shown("Panels/FailPanel"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_TRUE(Shown("Panels/CompletePanel"));
  // Opening the fail panel is what stops time and sound, so both still running shows that no part
  // of that step took place.
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  EXPECT_FALSE(world->audio().paused());
}

TEST_F(PauseFail, ReviveAsksForAVideoAndTheRewardPutsTheCarAtTheLastCheckpoint) {
  AddServices();
  Open();
  // Two checkpoints in order, so the position check at the end tells the last one from the first.
  DriveInto("Checkpoint1");
  DriveInto("Checkpoint2");
  const sky::GameObject* second = skytest::FindAny(*world, "Levels/Level1/Built/Checkpoint2");
  DriveInto("GameOverZone");
  Run(3.1);
  ASSERT_TRUE(Shown("Panels/FailPanel"));
  EXPECT_TRUE(Shown("Panels/FailPanel/Card/Revive")) << "a checkpoint was passed";

  gp().RevivePanel->SetActive(true);
  // Reset so that the value read after the click is the click's own.
  skyramp::RewardManager::Instance(*world)->RewardType = 0;
  gp().PanelButtonClick(skytest::FindAny(*world, "Panels/RevivePanel/Card/Revive"));
  EXPECT_EQ(skyramp::RewardManager::Instance(*world)->RewardType, skyramp::RewardManager::kRevive);
  EXPECT_FLOAT_EQ(world->time().timeScale, 0.0f) << "the level waits for the video";
  EXPECT_TRUE(Shown("Panels/FailPanel")) << "the button alone changes no panel";
  EXPECT_TRUE(world->audio().paused());

  // Called directly in place of a finished video. The click only noted the wanted reward; this
  // call lifts the stop, takes the panels down and moves the car.
  gp().ReviveReward();
  EXPECT_FALSE(world->audio().paused());
  EXPECT_FALSE(Shown("Panels/RevivePanel"));
  EXPECT_FALSE(Shown("Panels/FailPanel"));
  EXPECT_FALSE(Shown("Panels/UpperBar"));
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  EXPECT_LT(glm::distance(car()->transform().position(), second->transform().position()), 0.01f);
  // Physics does not move a kinematic body, so a car left that way would pass the distance check
  // below by hanging in place, yet could not be driven.
  EXPECT_FALSE(car()->GetComponent<sky::Rigidbody>()->isKinematic());
  Run(0.5);
  // The 0.01 above is checked before any frame has run and tests the placement itself; 1.5 gives
  // the car room to settle on its wheels but still catches a fall.
  EXPECT_LT(glm::distance(car()->transform().position(), second->transform().position()), 1.5f)
      << "the car stays on the road at the checkpoint";
}

}  // namespace
