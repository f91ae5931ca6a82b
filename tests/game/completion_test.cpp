// SPDX-License-Identifier: GPL-3.0-or-later
// Level completion through the real level scene: the star bands, the reward
// table, the claim (once, even when the rewarded advert pays after the doubled
// claim), the unlock, the prompts and the counting animations.
#include <gtest/gtest.h>

#include "game/monetisation/RewardManager.h"
#include "game/session/GamePlay.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "tests/game/level_fixture.h"
#include "tests/test_support.h"

namespace {

using skyramp::GamePlay;

class Completion : public skytest::LevelTest {
 protected:
  // Each star's own active flag is counted, not whether it can be seen, so a hidden parent panel
  // does not change the number.
  int StarsShown() {
    int n = 0;
    for (const auto& s : gp().starsprite) n += s->gameObject().activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(Completion, FinishTimeGivesStarsCoinsScoreAndTheStoredResult) {
  // The stars follow the exact time while the text shows rounded seconds. So 9.9 and 10.0 both
  // read "0 : 10" but give none and three stars, and 49.9 and 50.0 both read "0 : 50" but give
  // three and two.
  struct Case {
    float t;
    int stars, coins, score;
    const char* time;
  };
  // GT level index 0: 2000 / 1.7 coins, 100 points.
  const Case cases[] = {{9.9f, 0, 0, 0, "0 : 10"},        {10.0f, 3, 1275, 60, "0 : 10"},
                        {49.9f, 3, 1275, 60, "0 : 50"},   {50.0f, 2, 850, 40, "0 : 50"},
                        {59.6f, 2, 850, 40, "0 : 60"},    {90.0f, 1, 425, 20, "1 : 30"},
                        {125.2f, 1, 425, 20, "2 : 05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    world = skytest::MakeWorld();
    // Starting values other than zero tell adding from replacing: three stars take "TotalStars"
    // from 4 to 7, while "LevelStar1" goes from 2 to 3 and not to 5.
    prefs().SetInt("TotalStars", 4);
    prefs().SetInt("earn", 100);
    prefs().SetInt("LevelStar1", 2);
    Open();
    FinishAt(c.t);
    EXPECT_EQ(gp().timetext->text, c.time);
    EXPECT_EQ(gp().cliamText[0]->text, std::to_string(c.coins));
    EXPECT_EQ(gp().cliamText[1]->text, std::to_string(2 * c.coins));
    EXPECT_TRUE(Shown("Panels/CompletePanel/Card/ClaimButtons/Claim"));
    Press("Claim");
    // The claim does not settle at the press itself; the balances and panels are read after this
    // wait, which the other tests here use as well.
    Run(1.05);
    EXPECT_EQ(prefs().GetInt("earn"), 100 + c.coins);
    EXPECT_EQ(prefs().GetInt("Score"), c.score);
    EXPECT_EQ(prefs().GetInt("TotalStars"), 4 + c.stars);
    // The latest result replaces the stored one, better or worse; no stars store 0.
    EXPECT_EQ(prefs().GetInt("LevelStar1"), c.stars);
    EXPECT_EQ(prefs().GetInt("Unlock"), 1) << "the unlock happens even without stars";
    EXPECT_FALSE(Shown("Panels/CompletePanel/Card/ClaimButtons"));
    EXPECT_TRUE(Shown("Panels/CompletePanel/Card/AfterClaim"));
    EXPECT_TRUE(Shown("Panels/UpperBar"));
    EXPECT_EQ(gp().StarText->text, std::to_string(4 + c.stars));
    Run(2.5);
    EXPECT_EQ(StarsShown(), c.stars);
    EXPECT_FALSE(car()->activeSelf()) << "the car is put away for the results";
  }
}

TEST_F(Completion, RewardTableByLevelAndStars) {
  Open();
  struct Row {
    int level, step;
    int coins[3];  // 1, 2, 3 stars
    int score[3];
  };
  // The score is 20 points for each star times the level's number from 1: index 2 with three stars
  // gives 20 * 3 * 3 = 180. Coins lose their fraction only after multiplying by the stars, so
  // index 13 pays 1172 for one star but 2345 for two, not 2344.
  const Row rows[] = {
      {0, 10, {425, 850, 1275}, {20, 40, 60}},       {1, 10, {425, 850, 1275}, {40, 80, 120}},
      {2, 18, {525, 1050, 1575}, {60, 120, 180}},    {3, 20, {550, 1100, 1650}, {80, 160, 240}},
      {4, 25, {625, 1250, 1875}, {100, 200, 300}},   {5, 30, {675, 1350, 2025}, {120, 240, 360}},
      {6, 35, {700, 1400, 2100}, {140, 280, 420}},   {7, 40, {800, 1600, 2400}, {160, 320, 480}},
      {8, 45, {900, 1800, 2700}, {180, 360, 540}},   {9, 50, {1000, 2000, 3000}, {200, 400, 600}},
      {10, 50, {1031, 2062, 3093}, {220, 440, 660}}, {11, 50, {1050, 2100, 3150}, {240, 480, 720}},
      {12, 50, {1105, 2210, 3315}, {260, 520, 780}}, {13, 50, {1172, 2345, 3517}, {280, 560, 840}},
      {14, 50, {577, 1155, 1732}, {300, 600, 900}}};
  for (const Row& r : rows) {
    for (int s = 1; s <= 3; ++s) {
      // No finish runs in this test, so both star counts are set by hand before the two reward
      // methods are called.
      gp().CoinsStar = s;
      gp().star = s;
      prefs().SetInt("Score", 0);
      gp().TotalCoinsAssign(r.level);
      gp().TotalScoreAssign(r.level);
      EXPECT_EQ(GamePlay::coins, r.coins[s - 1]) << "level " << r.level << ", " << s << " stars";
      EXPECT_EQ(gp().addder, r.step) << "level " << r.level;
      EXPECT_EQ(prefs().GetInt("Score"), r.score[s - 1]) << "level " << r.level << ", " << s << " stars";
    }
  }
  // An index with no row changes neither the coins nor the step, and scores nothing.
  prefs().SetInt("Score", 5);
  // The indexes 15 and -1 lie just outside the table at either end. The 1732 is what the last row,
  // index 14 with three stars, left behind.
  gp().TotalCoinsAssign(15);
  gp().TotalScoreAssign(-1);
  EXPECT_EQ(GamePlay::coins, 1732);
  EXPECT_EQ(prefs().GetInt("Score"), 5);
}

TEST_F(Completion, DoubledClaimPaysOnceHoweverOftenItArrives) {
  AddServices();
  Open();
  FinishAt(20.0f);
  // The dispatcher doubles the reward for a finished video; a second report does not double again.
  gp().Claim2();
  // Three stars on level index 0 pay 1275, doubled to 2550. A second doubling would show as 5100.
  EXPECT_EQ(GamePlay::coins, 2550);
  gp().Claim2();
  Press("Claim");  // and a late tap on the plain claim before the buttons go
  EXPECT_EQ(GamePlay::coins, 2550);
  Run(1.05);
  // This report arrives after the claim has been settled, and must neither pay again nor change
  // the stored balance.
  gp().Claim2();
  Run(1.5);
  EXPECT_EQ(prefs().GetInt("earn"), 2550);
  // Only the coins double; the score stays at the plain 60 for three stars.
  EXPECT_EQ(prefs().GetInt("Score"), 60);
  EXPECT_EQ(prefs().GetInt("TotalStars"), 3);
  EXPECT_EQ(prefs().GetInt("Unlock"), 1);
}

TEST_F(Completion, AfterTheLastGtLevelAStuntLevelPaysItsOwnRewardDoubledOnceOnEveryReplay) {
  // "Next" on GT level 15 leaves "SelectedLevel" at 15, the key the stunt set's
  // rewards read; a previous completion left 2550 coins behind.
  AddServices();
  // Index 15 has no reward row. If the stunt level read this key, the coins would keep the old
  // 2550 and the claim label would not show 1575.
  prefs().SetInt("SelectedLevel", 15);
  prefs().SetInt("SelectedLevel1", 2);
  prefs().SetInt("Unlock1", 2);
  GamePlay::coins = 2550;
  int earn = 0;
  // Both passes run on the same world and profile, so the balance grows from 3150 to 6300. "Next"
  // is never pressed, so the same level is played twice, and the unlock moves from 2 to 3 only the
  // first time.
  for (int replay = 0; replay < 2; ++replay) {
    SCOPED_TRACE(replay);
    Open("ImpossibleStunts");
    FinishAt(20.0f);  // 3 stars on level index 2: 1575 coins, 180 score
    EXPECT_EQ(gp().cliamText[0]->text, "1575");
    EXPECT_EQ(gp().cliamText[1]->text, "3150");
    Press("Claim*2");
    gp().Claim2();  // the rewarded advert pays out too
    Run(1.05);
    earn += 3150;
    EXPECT_EQ(prefs().GetInt("earn"), earn);
    EXPECT_EQ(prefs().GetInt("Score"), 180 * (replay + 1));
    Run(4.0);
    EXPECT_FALSE(gp().isCoinsRound);
    EXPECT_EQ(gp().coinsText->text, "3150");  // 3150 in steps of 18 ends on 3150
  }
  EXPECT_EQ(prefs().GetInt("Unlock1"), 3) << "the unlock uses the set's own keys";
  EXPECT_EQ(prefs().GetInt("LevelIMP3"), 3);
  // The stunt set records its stars under "LevelIMP3"; the GT key for the same level number must
  // stay untouched.
  EXPECT_EQ(prefs().GetInt("LevelStar3"), 0);
}

TEST_F(Completion, ADoubleBeforeTheClaimPanelIsUpPaysNothing) {
  AddServices();
  // Leftover coins make a wrong payment visible: a reward accepted while driving would put 900 or
  // its double into "earn", which must stay at 0.
  GamePlay::coins = 900;
  Open();
  gp().Claim2();  // a stray reward call while driving
  Run(1.05);
  EXPECT_EQ(prefs().GetInt("earn"), 0);
  FinishAt(20.0f);
  EXPECT_EQ(gp().cliamText[1]->text, "2550");
  // The early call must not use up the doubling either: this one still turns 1275 into 2550.
  gp().Claim2();  // what a finished video pays through the dispatcher
  Run(1.05);
  EXPECT_EQ(prefs().GetInt("earn"), 2550);
}

TEST_F(Completion, TheClaimAmountsAreLabelledAndTheKeyboardFocusStartsOnClaim) {
  Open();
  FinishAt(20.0f);
  const std::string row = "Panels/CompletePanel/Card/ClaimButtons/";
  EXPECT_EQ(skytest::FindAny(*world, row + "RewardCaption")->GetComponent<sky::Text>()->text, "COINS");
  EXPECT_EQ(skytest::FindAny(*world, row + "DoubleCaption")->GetComponent<sky::Text>()->text,
            "WITH VIDEO");
  sky::UiLayout layout;
  layout.Build(*world, {1280.0f, 720.0f});
  // Each direction gets a new router with nothing focused, so the first move has to choose the
  // starting button by itself.
  for (auto first : {sky::UiPointerRouter::Direction::Right, sky::UiPointerRouter::Direction::Next}) {
    sky::UiPointerRouter router;
    ASSERT_TRUE(router.MoveFocus(layout, first));
    ASSERT_NE(router.focused(layout), nullptr);
    EXPECT_EQ(router.focused(layout)->gameObject().name, "Claim");
  }
  sky::UiPointerRouter router;
  // This router was never moved, so activating it straight away must also land on "Claim". The
  // 1275 below, not 2550, shows that the plain claim was the one pressed.
  EXPECT_TRUE(router.ActivateFocus(layout));  // the first Enter claims
  Run(1.05);
  EXPECT_EQ(prefs().GetInt("earn"), 1275);
}

TEST_F(Completion, UnlockOnlyFromTheNewestLevelUpToTheLast) {
  struct Case {
    int selected, unlock, after;
  };
  // The unlock rises by one only when the level played is the newest one open, as in 3 to 4.
  // Replaying index 2 with 5 open changes nothing, and 14 is the last index, so it stays.
  const Case cases[] = {{3, 3, 4}, {2, 5, 5}, {13, 13, 14}, {14, 14, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    world = skytest::MakeWorld();
    prefs().SetInt("SelectedLevel", c.selected);
    prefs().SetInt("Unlock", c.unlock);
    Open();
    FinishAt(30.0f);
    Press("Claim");
    Run(1.05);
    EXPECT_EQ(prefs().GetInt("Unlock"), c.after);
    // The star keys count from 1, so level index 3 is stored under "LevelStar4".
    EXPECT_EQ(prefs().GetInt("LevelStar" + std::to_string(c.selected + 1)), 3);
  }
}

TEST_F(Completion, PromptsAndTheCarOfferAfterTheClaim) {
  // The car offer goes by the balance after the claim. Level index 2 pays 1575 for three stars, so
  // 2300 becomes 3875 and brings the offer, while 1800 becomes 3375 and does not. With
  // "CivicUnlock" already at 1 even 9000 coins bring none.
  struct Case {
    int level, like, rate, earn, civic;
    bool likeShown, rateShown, civicShown;
  };
  const Case cases[] = {{1, 1, 1, 0, 1, true, false, false},   {7, 1, 1, 0, 1, true, true, false},
                        {7, 0, 0, 0, 1, false, false, false},  {2, 1, 1, 2300, 0, false, false, true},
                        {2, 1, 1, 1800, 0, false, false, false}, {5, 1, 1, 9000, 1, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    world = skytest::MakeWorld();
    prefs().SetInt("SelectedLevel", c.level);
    prefs().SetInt("Unlock", 14);
    prefs().SetInt("LikePanel", c.like);
    prefs().SetInt("Rateus", c.rate);
    prefs().SetInt("earn", c.earn);
    prefs().SetInt("CivicUnlock", c.civic);
    prefs().SetInt("CarControl", 0);  // or the level start writes its first-run defaults over the offer's flag
    Open();
    FinishAt(30.0f);  // 3 stars: 1050 to 1650 coins on these levels
    Press("Claim");
    Run(1.05);
    EXPECT_EQ(Shown("Panels/LikePanel"), c.likeShown);
    EXPECT_EQ(Shown("Panels/RateUsPanel"), c.rateShown);
    EXPECT_EQ(Shown("Panels/CivicUnlockPanel"), c.civicShown);
  }
}

TEST_F(Completion, CountersEndOnTheExactAmountAndTheMusicStops) {
  prefs().SetInt("earn", 1000);
  Open();
  auto* music = gp().bg->GetComponent<sky::AudioSource>();
  FinishAt(20.0f);
  EXPECT_FALSE(music->isPlaying());
  auto* anim = gp().completePanel->GetComponent<sky::Animator>();
  EXPECT_TRUE(anim->enabled());
  Press("Claim");
  Run(1.05);
  EXPECT_FALSE(anim->enabled()) << "the entry animation stops where it is";
  EXPECT_TRUE(gp().isCoinsRound);
  // The bar's total counts from the old balance up, never past the new one.
  const int shown = std::stoi(gp().totalCoinsShow->text);
  // At this point the label must be strictly between 1000 and 1000 + 1275 = 2275, which catches
  // both a counter that has not started and one that jumps straight to the end.
  EXPECT_GT(shown, 1000);
  EXPECT_LT(shown, 2275);
  Run(3.0);
  EXPECT_FALSE(gp().isCoinsRound);
  EXPECT_FALSE(gp().isScoreRound);
  EXPECT_EQ(gp().coinsText->text, "1275") << "1275 in steps of 10: the last step is cut short";
  EXPECT_EQ(gp().scoreText->text, "60");
  EXPECT_EQ(gp().totalCoinsShow->text, "2275");
  EXPECT_EQ(prefs().GetInt("earn"), 2275);
}

// Odd input: "Next" pressed several times in one frame, a hand-edited
// "SelectedLevel" outside the set, sums near the 32-bit limit.
TEST_F(Completion, NextActsOncePerCompletion) {
  // In each row the unlock is set equal to the selected level, so the claim is made on the newest
  // level. At index 14 "Next" moves the selection on to 15, but the unlock must not pass 14.
  const struct {
    const char* scene;
    const char* key;
    int selected, after;
  } cases[] = {{"LevelsScene", "SelectedLevel", 0, 1},
               {"LevelsScene", "SelectedLevel", 14, 15},
               {"ImpossibleStunts", "SelectedLevel1", 3, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.selected));
    world = skytest::MakeWorld();
    prefs().SetInt(c.key, c.selected);
    prefs().SetInt(std::string(c.key) == "SelectedLevel" ? "Unlock" : "Unlock1", c.selected);
    Open(c.scene);
    FinishAt(30.0f);
    Press("Claim");
    Run(1.05);
    // No frame runs between the presses, so "Next" itself has to ignore the repeats: from 0 the
    // key ends on 1, not on 3.
    for (int i = 0; i < 3; ++i) Press("Next");
    EXPECT_EQ(prefs().GetInt(c.key), c.after);
    EXPECT_LE(prefs().GetInt(std::string(c.key) == "SelectedLevel" ? "Unlock" : "Unlock1"), 14);
  }
}

TEST_F(Completion, AnOutOfRangeSelectedLevelPaysAndRecordsTheLevelPlayed) {
  // The values sit just below and just above the range 0 to 14, far above it, and at the largest
  // int, where adding one would overflow.
  for (const int stored : {-1, 15, 99, 2147483647}) {
    SCOPED_TRACE(stored);
    world = skytest::MakeWorld();
    prefs().SetInt("SelectedLevel", stored);
    prefs().SetInt("earn", 100);
    Open();
    FinishAt(30.0f);
    Press("Claim");
    Run(1.05);
    // A bad index is replaced by 0 in the profile and not moved to the nearest valid level: 99
    // becomes 0, not 14. The stars and the unlock then go to that first level too.
    EXPECT_EQ(prefs().GetInt("SelectedLevel"), 0) << "level 1 was played";
    EXPECT_EQ(prefs().GetInt("earn"), 100 + 1275);
    EXPECT_EQ(prefs().GetInt("Score"), 60);
    EXPECT_EQ(prefs().GetInt("LevelStar1"), 3);
    EXPECT_EQ(prefs().GetInt("Unlock"), 1);
  }
}

TEST_F(Completion, SumsSaturateAndNeverStoreANegativeBalance) {
  // The first row is 647 short of the int limit, so adding 1275 must stop at 2147483647 and not
  // wrap round to a negative balance. In the second row a negative start counts as 0, so -5000
  // ends on 1275 and not on -3725.
  const struct {
    int earn, score, stars;
    int wantEarn, wantScore, wantStars;
  } cases[] = {
      {2147483000, 2147483640, 2147483646, 2147483647, 2147483647, 2147483647},
      {-5000, -100, -3, 1275, 60, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.earn);
    world = skytest::MakeWorld();
    prefs().SetInt("earn", c.earn);
    prefs().SetInt("Score", c.score);
    prefs().SetInt("TotalStars", c.stars);
    Open();
    FinishAt(30.0f);
    Press("Claim");
    Run(1.05);
    EXPECT_EQ(prefs().GetInt("earn"), c.wantEarn);
    EXPECT_EQ(prefs().GetInt("Score"), c.wantScore);
    EXPECT_EQ(prefs().GetInt("TotalStars"), c.wantStars);
  }
}

}  // namespace
