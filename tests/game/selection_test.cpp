// SPDX-License-Identifier: GPL-3.0-or-later
// Mode selection and the two level grids, played through the real scenes:
// first-run defaults, locks and stars from stored values, the tutorial steps,
// the clicks that start a level and the scroll position.
#include <gtest/gtest.h>

#include "game/selection/levelselection.h"
#include "game/selection/modeselection.h"
#include "game/session/GamePlay.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;
using menutest::Shown;
using menutest::TextOf;
using skyramp::levelselection;

// Log checks search the recent messages, so these are emptied before each test; otherwise a line
// written by an earlier test could satisfy sky::Log::Contains.
class Selection : public testing::Test {
 protected:
  void SetUp() override { sky::Log::ClearRecent(); }

  // Call it with one of the two grid scenes open: the lookup is dereferenced without a check. The
  // reference belongs to that scene's object, so it must not be kept across a scene change.
  static sky::Rect& Container(sky::World& w) {
    return *skytest::FindAny(w, "Canvas/Viewport/Container")->GetComponent<sky::Rect>();
  }
  // Playability is shown twice on a card, by the button and by the lock image, and the two must be
  // opposites. A mismatch is reported here, so every test that asks for playability also checks
  // the lock; the button's state is what is returned.
  static bool Playable(sky::World& w, int level) {
    sky::GameObject* b =
        skytest::FindAny(w, "Canvas/Viewport/Container/Level" + std::to_string(level));
    const bool interactable = b->GetComponent<sky::Button>()->interactable;
    const bool lockShown = b->transform().Find("Lock")->gameObject().activeSelf();
    EXPECT_NE(interactable, lockShown) << "level " << level << ": lock and button disagree";
    return interactable;
  }
  // Adds up the visible images among Star1 to Star3, giving 0 to 3. It counts them without regard
  // to position, so a result of 2 does not tell which two are lit.
  static int StarsShown(sky::World& w, int level) {
    int n = 0;
    for (int k = 1; k <= 3; ++k)
      n += Shown(w, "Canvas/Viewport/Container/Level" + std::to_string(level) + "/Stars/Star" +
                        std::to_string(k));
    return n;
  }
};

// --- mode selection ------------------------------------------------------------

TEST_F(Selection, ModeScreenShowsCoinsAndScoreAndMovesTheFirstRunOnHalfASecondLater) {
  auto w = menutest::Open(
      "ModeSelection",
      [](sky::ProfileStore& p) {
        // The three numbers differ from each other, so a label bound to the wrong key shows up in
        // the text checks.
        p.SetInt("earn", 4125);
        p.SetInt("Score", 360);
        p.SetInt("TutStates", 4);
      },
      0.4);
  EXPECT_EQ(TextOf(*w, "Canvas/Coins/Value"), "4125");
  EXPECT_EQ(TextOf(*w, "Canvas/Score/Value"), "360");
  EXPECT_EQ(w->store().GetInt("TutStates"), 4);
  // The scene has already run 0.4 s, so this brings it to 0.6 s. The step is still 4 before the
  // half second and 5 after it.
  skytest::RunFor(*w, 0.2);
  EXPECT_EQ(w->store().GetInt("TutStates"), 5);
  EXPECT_TRUE(Shown(*w, "Canvas/TutHint"));
  menutest::ExpectReachable(*w, {"GTRacing", "ImpossibleStunts", "FreeRoam", "Back"});
  // Leaving hides the hint; the level grid moves the value on.
  Press(*w, "GTRacing");
  EXPECT_FALSE(Shown(*w, "Canvas/TutHint"));
  EXPECT_TRUE(Shown(*w, "Canvas/Loading"));
  EXPECT_EQ(w->store().GetInt("TutStates"), 5);
}

TEST_F(Selection, ModeScreenLeavesTheTutorialAloneAtAnyOtherStep) {
  // Steps 3 and 5 are the direct neighbours of step 4, which does move on. One second is twice the
  // half-second wait, so a late change would be seen too.
  for (int step : {0, 3, 5, 16}) {
    auto w = menutest::Open(
        "ModeSelection", [&](sky::ProfileStore& p) { p.SetInt("TutStates", step); }, 1.0);
    EXPECT_EQ(w->store().GetInt("TutStates"), step);
    EXPECT_FALSE(Shown(*w, "Canvas/TutHint"));
  }
}

TEST_F(Selection, AChosenSetOpensAfterFourRealSecondsEvenWhileTheGameIsPaused) {
  for (auto [button, scene] : {std::pair{"GTRacing", "LevelSelction"},
                               std::pair{"ImpossibleStunts", "LevelSelctionImpossibe"}}) {
    auto w = menutest::Open("ModeSelection");
    // With the scale at zero, game time stands still. The scene can change below only if its delay
    // is counted in real time.
    w->time().timeScale = 0.0f;
    Press(*w, button);
    // The two runs bracket the four seconds: still on the mode screen at 3.9 s, in the chosen grid
    // at 4.1 s.
    skytest::RunFor(*w, 3.9);
    EXPECT_EQ(w->scenes().activeName(), "ModeSelection");
    skytest::RunFor(*w, 0.2);
    EXPECT_EQ(w->scenes().activeName(), scene);
  }
}

TEST_F(Selection, FreeRoamIsLoadedByBuildPositionFourAndBackGoesToMain) {
  auto w = menutest::Open("ModeSelection");
  // The button loads by position, so this ties position 4 to its scene name. Reordering the build
  // list would send "FreeRoam" somewhere else.
  EXPECT_EQ(w->scenes().buildList()[4].name, "FreeMode");
  Press(*w, "FreeRoam");
  EXPECT_TRUE(Shown(*w, "Canvas/Loading"));
  w->Frame(1 / 60.0f);
  w->Frame(1 / 60.0f);
  EXPECT_EQ(w->scenes().activeName(), "FreeMode");
  // FreeMode has replaced the mode screen, so that screen is loaded again before its "Back" button
  // can be pressed.
  w->scenes().LoadNow("ModeSelection");
  Press(*w, "Back");
  w->Frame(1 / 60.0f);
  EXPECT_EQ(w->scenes().activeName(), "Main");
}

// --- level grids -------------------------------------------------------------------

TEST_F(Selection, AFreshProfileOpensBothGridsWithOnlyLevelOnePlayableAndNoStars) {
  for (const char* scene : {"LevelSelction", "LevelSelctionImpossibe"}) {
    SCOPED_TRACE(scene);
    auto w = menutest::Open(scene);
    const sky::ProfileStore& p = w->store();
    for (const char* key : {"Unlock", "Unlock1", "SelectedLevel", "SelectedLevel1"})
      EXPECT_EQ(p.GetInt(key), 0) << key;
    EXPECT_FLOAT_EQ(p.GetFloat("ContainerPos"), 3045.511f);
    EXPECT_FLOAT_EQ(p.GetFloat("ContainerPos1"), 3045.511f);
    // HasKey proves that the star keys were really written. Both sets are checked in each pass,
    // because opening either grid has to fill in the defaults of both.
    for (int n = 1; n <= 15; ++n) {
      EXPECT_TRUE(p.HasKey("LevelStar" + std::to_string(n)));
      EXPECT_TRUE(p.HasKey("LevelIMP" + std::to_string(n)));
      EXPECT_EQ(Playable(*w, n), n == 1) << n;
      EXPECT_EQ(StarsShown(*w, n), 0) << n;
    }
    EXPECT_FLOAT_EQ(Container(*w).anchoredPosition.x, 3045.511f);
    menutest::ExpectReachable(*w, {"Level1", "Back", "ScrollLeft", "ScrollRight"});
  }
}

// Every card says what its stars ask for: the rating bands the level uses.
TEST_F(Selection, EveryCardShowsTheThreeTargetTimesTheLevelRatesBy) {
  using skyramp::GamePlay;
  // The upper bounds are exclusive: 49.9 s earns three stars, exactly 50 s earns two, and exactly
  // 90 s earns one. These are fatal checks because the card text below, 0 : 50 and 1 : 30, has a
  // meaning only while the bands hold.
  ASSERT_EQ(GamePlay::StarsForTime(49.9f), 3);
  ASSERT_EQ(GamePlay::StarsForTime(50.0f), 2);
  ASSERT_EQ(GamePlay::StarsForTime(89.9f), 2);
  ASSERT_EQ(GamePlay::StarsForTime(90.0f), 1);
  for (const char* scene : {"LevelSelction", "LevelSelctionImpossibe"}) {
    SCOPED_TRACE(scene);
    auto w = menutest::Open(scene);
    for (int n = 1; n <= 15; ++n) {
      const std::string card = "Canvas/Viewport/Container/Level" + std::to_string(n) + "/Targets";
      EXPECT_EQ(menutest::TextOf(*w, card),
                "\u2605\u2605\u2605 0 : 50   \u2605\u2605 1 : 30   \u2605 FINISH")
          << n;
      EXPECT_TRUE(menutest::Shown(*w, card)) << n;
    }
  }
}

TEST_F(Selection, LocksFollowTheStoredUnlockOfTheScenesOwnSet) {
  // The stored unlock is the zero-based index of the highest open level, so the number of playable
  // levels is unlock + 1, held between 0 and 15. A stored 6 opens levels 1 to 7, -1 opens none,
  // and 40 opens all 15.
  struct Case {
    int unlock;
    int playable;  // levels 1..playable are open
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 1}, Case{6, 7}, Case{14, 15}, Case{40, 15}}) {
    SCOPED_TRACE(c.unlock);
    for (const char* scene : {"LevelSelction", "LevelSelctionImpossibe"}) {
      const bool imp = std::string(scene) == "LevelSelctionImpossibe";
      auto w = menutest::Open(scene, [&](sky::ProfileStore& p) {
        p.SetInt("SelectedLevel", 0);  // a played profile: the unlock group exists
        // Each scene reads its own key, and the other key gets 14, which would open the whole
        // grid. Reading the wrong key would therefore fail every case with fewer than 15 playable
        // levels.
        p.SetInt(imp ? "Unlock1" : "Unlock", c.unlock);
        p.SetInt(imp ? "Unlock" : "Unlock1", 14);  // the other set's value plays no part
      });
      for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(Playable(*w, n), n <= c.playable) << scene << " level " << n;
    }
  }
}

TEST_F(Selection, StarsShowTheStoredCountOfEachLevelAndABadCountIsClamped) {
  // Entry n - 1 belongs to level n. Level 6 holds -1 and must show no star; level 7 holds 5 and
  // must show three. The remaining counts are valid and are shown as stored.
  const int stored[15] = {3, 2, 1, 0, 3, -1, 5, 0, 0, 0, 0, 0, 0, 0, 2};
  const int shown[15] = {3, 2, 1, 0, 3, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2};
  auto w = menutest::Open("LevelSelction", [&](sky::ProfileStore& p) {
    for (int n = 1; n <= 15; ++n) {
      p.SetInt("LevelStar" + std::to_string(n), stored[n - 1]);
      p.SetInt("LevelIMP" + std::to_string(n), 3);  // the other set's stars stay off this grid
    }
  });
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(StarsShown(*w, n), shown[n - 1]) << "level " << n;
  // Clamping is not silent: both out-of-range counts must leave a message with the key and the
  // stored value.
  EXPECT_TRUE(sky::Log::Contains("LevelStar7 = 5 but level 7 has 3 star images; showing 3"));
  EXPECT_TRUE(sky::Log::Contains("LevelStar6 = -1"));
}

TEST_F(Selection, TheDefaultGroupsAreWrittenIndependently) {
  // This profile has part of the unlock group, part of the star group and no scroll position. A
  // group with a key present is left as it is, gaps included, while a group that is wholly absent
  // gets its defaults.
  auto w = menutest::Open("LevelSelction", [](sky::ProfileStore& p) {
    p.SetInt("SelectedLevel", 0);
    p.SetInt("Unlock", 5);
    p.SetInt("LevelStar1", 2);
  });
  EXPECT_EQ(w->store().GetInt("Unlock"), 5);                         // its group was there: kept
  EXPECT_FALSE(w->store().HasKey("Unlock1"));                        // and not completed
  EXPECT_FLOAT_EQ(w->store().GetFloat("ContainerPos1"), 3045.511f);  // this group was missing
  EXPECT_EQ(w->store().GetInt("LevelStar1"), 2);
  EXPECT_FALSE(w->store().HasKey("LevelIMP1"));
  EXPECT_EQ(StarsShown(*w, 1), 2);
}

TEST_F(Selection, EnteringAGridStoresTheSharedSelectedLevelForItsSetOnly) {
  auto w = menutest::Open("LevelSelctionImpossibe", [](sky::ProfileStore& p) {
    // The selected level is a static shared by both sets. It is given a value that neither stored
    // key holds, so the 4 found afterwards can only have come from it.
    skyramp::GamePlay::selectedLevel = 4;  // left by the level set last played
    p.SetInt("SelectedLevel", 9);
    p.SetInt("SelectedLevel1", 0);
  });
  EXPECT_EQ(w->store().GetInt("SelectedLevel1"), 4);
  EXPECT_EQ(w->store().GetInt("SelectedLevel"), 9);
}

TEST_F(Selection, AClickStoresTheLevelAndLoadsTheSetsLevelSceneAfterItsDelay) {
  struct Case {
    const char* grid;
    const char* key;
    const char* levelScene;
    double delay;
  };
  // Each set has its own key, target scene and delay, so a mix-up between the two grids fails in
  // at least one row.
  for (const Case& c :
       {Case{"LevelSelction", "SelectedLevel", "LevelsScene", 0.5},
        Case{"LevelSelctionImpossibe", "SelectedLevel1", "ImpossibleStunts", 3.0}}) {
    SCOPED_TRACE(c.grid);
    auto w = menutest::Open(c.grid, [](sky::ProfileStore& p) {
      p.SetInt("SelectedLevel", 0);
      p.SetInt("Unlock", 14);
      p.SetInt("Unlock1", 14);
    });
    // Opening the grid may itself log scene names. Clearing here leaves just the messages that
    // follow the click.
    sky::Log::ClearRecent();
    Press(*w, "Level12");
    // Buttons are numbered from 1 and stored levels from 0, so "Level12" stores 11. The value must
    // be there at once, before the delay has run.
    EXPECT_EQ(w->store().GetInt(c.key), 11);
    EXPECT_TRUE(Shown(*w, "Canvas/Loading"));
    // The load must fall in a window of 0.1 s around the delay: between 0.45 s and 0.55 s for the
    // first set, between 2.95 s and 3.05 s for the other.
    skytest::RunFor(*w, c.delay - 0.05);
    EXPECT_FALSE(sky::Log::Contains(std::string("scene '") + c.levelScene + "'"));
    skytest::RunFor(*w, 0.1);
    // The level scenes come with the driving-session work; the load is asked for all the same.
    EXPECT_TRUE(sky::Log::Contains(std::string("scene '") + c.levelScene + "'"));
  }
}

TEST_F(Selection, TheGridHintTakesTheFirstRunToSixAndAClickThereHidesIt) {
  auto w = menutest::Open("LevelSelction", [](sky::ProfileStore& p) { p.SetInt("TutStates", 5); });
  EXPECT_EQ(w->store().GetInt("TutStates"), 6);
  EXPECT_TRUE(Shown(*w, "Canvas/TutHint"));
  // The hint is on screen at this point and must not cover the button it asks the player to press.
  menutest::ExpectReachable(*w, {"Level1"});
  Press(*w, "Level1");
  EXPECT_FALSE(Shown(*w, "Canvas/TutHint"));
  // The click hides the hint but does not advance the tutorial; step 6 is carried into the level.
  EXPECT_EQ(w->store().GetInt("TutStates"), 6);
  EXPECT_EQ(w->store().GetInt("SelectedLevel"), 0);
}

TEST_F(Selection, AClickForALevelOutsideTheGridIsIgnored) {
  auto w = menutest::Open("LevelSelction");
  // Valid arguments are 0 to 14, so -1 and 15 are the nearest values outside. The method is called
  // directly because the grid has no button for them.
  for (int bad : {-1, 15, 99}) {
    skytest::FindAny(*w, "LevelSelection")->GetComponent<levelselection>()->levelClick(bad);
    EXPECT_EQ(w->store().GetInt("SelectedLevel"), 0) << bad;
  }
  EXPECT_FALSE(Shown(*w, "Canvas/Loading"));
  EXPECT_TRUE(sky::Log::Contains("levelClick(15) names no level"));
}

TEST_F(Selection, TheGridOpensAtTheStoredPositionScrollsWithinItsEndsAndMendsABadOne) {
  auto w = menutest::Open("LevelSelction",
                          [](sky::ProfileStore& p) { p.SetFloat("ContainerPos", 117.8408f); });
  EXPECT_FLOAT_EQ(Container(*w).anchoredPosition.x, 117.8408f);
  // One press moves the strip by 980 units, and a second is enough for the movement to end:
  // 117.8408 becomes 1097.8408.
  Press(*w, "ScrollLeft");
  skytest::RunFor(*w, 1.0);
  EXPECT_FLOAT_EQ(Container(*w).anchoredPosition.x, 117.8408f + 980.0f);
  // Ten presses ask for 9800 units, which would put the strip near -8702. It has to stop at the
  // right end, -3045.526.
  for (int i = 0; i < 10; ++i) Press(*w, "ScrollRight");
  skytest::RunFor(*w, 3.0);
  EXPECT_FLOAT_EQ(Container(*w).anchoredPosition.x, -3045.526f);

  // The first set's position of 0 lies within the ends. Reading that key by mistake would show 0,
  // not the left end expected here.
  auto damaged = menutest::Open("LevelSelctionImpossibe", [](sky::ProfileStore& p) {
    p.SetFloat("ContainerPos", 0.0f);
    p.SetFloat("ContainerPos1", 1e9f);
  });
  EXPECT_FLOAT_EQ(Container(*damaged).anchoredPosition.x, 3045.511f);
  EXPECT_FLOAT_EQ(damaged->store().GetFloat("ContainerPos1"),
                  1e9f);  // shown mended, kept as stored
}

}  // namespace
