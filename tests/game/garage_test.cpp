// SPDX-License-Identifier: GPL-3.0-or-later
// The garage of the "Main" scene (browsing, lock display, buying, selecting,
// Back), the drag-to-turn car view and the stand-alone vehicle selection
// screen, played through the real scenes in a headless world.
#include <cmath>

#include <gtest/gtest.h>

#include "game/garage/BackCameraView.h"
#include "game/garage/CameraMove.h"
#include "game/garage/MainMenu.h"
#include "game/garage/VehicalSelection.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/vehicle.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;
using menutest::Shown;
using menutest::TextOf;
using skyramp::CameraMove;
using skyramp::MainMenu;

// A profile past the first run, with `coins` in the bank.
auto Player(int coins) {
  // The captured count is a copy, so the returned function outlives this call. Tests hand it
  // straight to Open, or call it inside their own setup, as in Player(0)(p), and then add keys of
  // their own.
  return [coins](sky::ProfileStore& p) {
    p.SetInt("TutStates", 16);
    p.SetInt("Score", 0);
    p.SetInt("earn", coins);
  };
}

// The sprite name tells the two uses of the one button apart: "garage_buy" on a locked car and
// "garage_select" on an owned one.
std::string Sprite(sky::World& w) {
  return skytest::FindAny(w, "Canvas/CarBg/BrowseControls/Select")
      ->GetComponent<sky::Image>()
      ->sprite;
}

std::string CarOnShow() {
  sky::GameObject* car = MainMenu::instance->instantiatedCar.get();
  return car ? car->name : "<none>";
}

// Opens the garage and browses right to car `n`.
void BrowseTo(sky::World& w, int n) {
  // The presses count from the car the garage opens at, so this lands on car `n` only when the
  // profile has car 0 selected. With n = 2 it presses Play and then the right arrow twice.
  Press(w, "Play");
  for (int i = 0; i < n; ++i) Press(w, "RightArrow");
}

TEST(Garage, AFreshProfileShowsCarZeroSelectedWithTheLeftArrowHidden) {
  auto w = menutest::Open("Main");
  EXPECT_EQ(CarOnShow(), "car0");
  // Compares addresses, so the car has to hang under this very holder object and not under another
  // one of the same name.
  EXPECT_EQ(&MainMenu::instance->instantiatedCar->transform().parent()->gameObject(),
            skytest::FindAny(*w, "CarStand/CarParent"));
  EXPECT_TRUE(Shown(*w, "Canvas/MainBg/Selected0"));
  // Starts at 1 because highlighter 0 was checked above; together the two checks prove that
  // exactly one of the ten is lit.
  for (int n = 1; n < 10; ++n)
    EXPECT_FALSE(Shown(*w, "Canvas/MainBg/Selected" + std::to_string(n)));
  Press(*w, "Play");
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg"));
  EXPECT_FALSE(Shown(*w, "Canvas/MainBg"));
  // Car 0 is the first in the list, so there is nothing to browse to on the left.
  EXPECT_FALSE(Shown(*w, "Canvas/CarBg/BrowseControls/LeftArrow"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/BrowseControls/RightArrow"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/CarName0"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/CarInfo/Stats0"));
  EXPECT_FALSE(Shown(*w, "Canvas/CarBg/BrowseControls/Lock"));
}

TEST(Garage, EachBrowseStepReplacesTheCarAndPointsTheDragViewAtIt) {
  auto w = menutest::Open("Main", Player(0));
  Press(*w, "Play");
  // Held as a Ref, not as a raw pointer, because it is tested after the car has been destroyed and
  // must then read as empty.
  sky::Ref<sky::GameObject> previous = MainMenu::instance->instantiatedCar;
  // Captures `previous` by reference and renews it at the end, so each call checks the car that
  // the call before it left on show.
  auto step = [&](const char* arrow, int expected) {
    Press(*w, arrow);
    // The old car is destroyed at the end of a frame, not within the press, so one frame has to
    // run before its reference can be expected to be empty.
    w->Frame(1 / 60.0f);
    EXPECT_FALSE(previous) << "the car shown before is still there";
    EXPECT_EQ(CarOnShow(), "car" + std::to_string(expected));
    EXPECT_EQ(CameraMove::instance->target, MainMenu::instance->instantiatedCar);
    // Goes through all ten cars, so a name or stats card left on from the car shown before fails
    // as well as a missing one.
    for (int n = 0; n < 10; ++n) {
      EXPECT_EQ(Shown(*w, "Canvas/CarBg/CarName" + std::to_string(n)), n == expected) << n;
      EXPECT_EQ(Shown(*w, "Canvas/CarBg/CarInfo/Stats" + std::to_string(n)), n == expected) << n;
    }
    previous = MainMenu::instance->instantiatedCar;
  };
  // Nine steps from car 0 end at car 9, the last one, where the right arrow must be gone. The
  // second loop then walks back from car 8 to car 0.
  for (int n = 1; n <= 9; ++n) step("RightArrow", n);
  EXPECT_FALSE(Shown(*w, "Canvas/CarBg/BrowseControls/RightArrow"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/BrowseControls/LeftArrow"));
  for (int n = 8; n >= 0; --n) step("LeftArrow", n);
  EXPECT_FALSE(Shown(*w, "Canvas/CarBg/BrowseControls/LeftArrow"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/BrowseControls/RightArrow"));
  // Nothing stored changes by browsing.
  EXPECT_EQ(w->store().GetInt("vehical"), 0);
}

TEST(Garage, TheArrowsPlayTheCarSoundAboveEffectsVolumeTwoTenthsAndBothClick) {
  struct Case {
    // The threshold itself counts as quiet: at exactly 0.2 the case expects one voice, the click
    // alone, while 1.0 expects two.
    float sound;
    const char* arrow;
    size_t voices;  // click and car sound
  };
  for (const Case& c : {Case{1.0f, "RightArrow", 2}, Case{0.2f, "RightArrow", 1},
                        Case{1.0f, "LeftArrow", 2}, Case{0.1f, "LeftArrow", 1}}) {
    SCOPED_TRACE(std::string(c.arrow) + " at " + std::to_string(c.sound));
    // Car 1 is selected and owned, so the garage opens with a neighbour on both sides and either
    // arrow can be pressed first. The base profile is applied before the keys that extend it.
    auto w = menutest::Open("Main", [&](sky::ProfileStore& p) {
      Player(0)(p);
      p.SetFloat("Sound", c.sound);
      p.SetInt("vehical", 1);
      p.SetInt("UnlockVehical1", 1);
    });
    Press(*w, "Play");
    skytest::RunFor(*w, 0.5);  // the click of "Play" has died away
    // The voices are counted from zero. A sound still playing here would be taken for the car
    // sound in the check below.
    ASSERT_EQ(w->audio().playingCount(), 0u);
    Press(*w, c.arrow);
    EXPECT_EQ(w->audio().playingCount(), c.voices);
  }
}

TEST(Garage, TheLockDisplayShowsEachCarsOwnLockAndPriceButHidesCarSevensPrice) {
  // Car 3 is the one unlocked here, so the table can set an owned car against the locked ones
  // around it.
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
    Player(0)(p);
    p.SetInt("UnlockVehical3", 1);
  });
  Press(*w, "Play");
  struct Case {
    int car;
    bool lock, price, label;
    const char* sprite;
  };
  const Case cases[] = {
      {1, true, true, true, "garage_buy"},       {2, true, true, true, "garage_buy"},
      {3, false, false, false, "garage_select"}, {7, true, false, false, "garage_buy"},
      {9, true, true, true, "garage_buy"},       {3, false, false, false, "garage_select"},
      {0, false, false, false, "garage_select"}};
  // Just one of the two loops runs for a case, since `count` is either below or above the wanted
  // car. The table climbs to 9 and returns, so car 3 is reached once from car 2 and once from the
  // right, coming down from car 9.
  for (const Case& c : cases) {
    while (MainMenu::instance->count < c.car) Press(*w, "RightArrow");
    while (MainMenu::instance->count > c.car) Press(*w, "LeftArrow");
    EXPECT_EQ(Shown(*w, "Canvas/CarBg/BrowseControls/Lock"), c.lock) << "car " << c.car;
    EXPECT_EQ(Shown(*w, "Canvas/CarBg/BrowseControls/PriceText"), c.price) << "car " << c.car;
    EXPECT_EQ(Shown(*w, "Canvas/CarBg/BrowseControls/PriceLabel"), c.label) << "car " << c.car;
    EXPECT_EQ(Sprite(*w), c.sprite) << "car " << c.car;
    // Checked even where the price is hidden: car 7 does not show its text, but the text must
    // still match its entry in the price list.
    EXPECT_EQ(TextOf(*w, "Canvas/CarBg/BrowseControls/PriceText"),
              TextOf(*w, "Canvas/CarBg/PriceList/Price" + std::to_string(c.car)));
  }
}

TEST(Garage, ABalanceOfExactlyThePriceBuysTheCarAndOneCoinLessDoesNot) {
  // The two balances sit on either side of the limit: 3000 equals the price and buys, 2999 is one
  // short and must be refused.
  for (int coins : {3000, 2999}) {
    SCOPED_TRACE(coins);
    auto w = menutest::Open("Main", Player(coins));
    BrowseTo(*w, 1);
    // Pins the price that both balances are built around. If the scene's price changes, the test
    // stops here and not at a misleading check further down.
    ASSERT_EQ(TextOf(*w, "Canvas/CarBg/PriceList/Price1"), "3000");
    Press(*w, "Select");
    // The refusal path: the lock panel opens in place of the confirmation, and closing it must
    // leave the balance at 2999 and the car locked.
    if (coins < 3000) {
      EXPECT_TRUE(Shown(*w, "Canvas/LockPanel"));
      EXPECT_FALSE(Shown(*w, "Canvas/UnlockPanel"));
      EXPECT_EQ(TextOf(*w, "Canvas/LockPanel/Box/Insufficient"), "Insufficient Coins");
      Press(*w, "LockOk");
      EXPECT_FALSE(Shown(*w, "Canvas/LockPanel"));
      EXPECT_EQ(w->store().GetInt("earn"), 2999);
      EXPECT_EQ(w->store().GetInt("UnlockVehical1"), 0);
      // Asks for the key itself, because a stored 0 and an absent key could look alike through
      // GetInt.
      EXPECT_FALSE(w->store().HasKey("CivicUnlock"));
      continue;
    }
    // Select has only opened the confirmation so far; this press makes the purchase, and 3000 -
    // 3000 leaves 0.
    Press(*w, "UnlockYes");
    EXPECT_EQ(w->store().GetInt("earn"), 0);
    EXPECT_EQ(w->store().GetInt("UnlockVehical1"), 1);
    EXPECT_EQ(w->store().GetInt("CivicUnlock"), 1);  // the level-complete offer of car 1 stops
    EXPECT_FALSE(Shown(*w, "Canvas/UnlockPanel"));
    EXPECT_FALSE(Shown(*w, "Canvas/CarBg/BrowseControls/Lock"));
    EXPECT_FALSE(Shown(*w, "Canvas/CarBg/BrowseControls/PriceText"));
    EXPECT_EQ(Sprite(*w), "garage_select");
    EXPECT_EQ(TextOf(*w, "Canvas/CarBg/GarageCoins/CoinsText"), "0");
    EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Coins/CoinsText"), "0");  // the menu's own text follows
    // Bought, not selected: the garage stays and the selection is unchanged.
    w->Frame(1 / 60.0f);
    EXPECT_EQ(w->scenes().activeName(), "Main");
    EXPECT_EQ(w->store().GetInt("vehical"), 0);
    EXPECT_EQ(CarOnShow(), "car1");
  }
}

TEST(Garage, EveryCoinScoreAndStarTextFollowsTheStoredValues) {
  // 5000 coins less the price of 3000 leave the 2000 expected on the main menu after Back.
  auto w = menutest::Open("Main", Player(5000));
  BrowseTo(*w, 1);
  Press(*w, "Select");
  EXPECT_EQ(TextOf(*w, "Canvas/UnlockPanel/Box/Question"), "Buy this car for 3000 coins?");
  Press(*w, "UnlockYes");
  Press(*w, "GarageBack");
  EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Coins/CoinsText"), "2000");
  // A reward credited from elsewhere (a free-cash advert) shows by the next frame.
  w->store().SetInt("earn", 7000);
  // These values go straight into the store without a call to the menu, so the texts can only be
  // right if the frame reads the store again.
  w->store().SetInt("Score", 40);
  w->store().SetInt("TotalStars", 3);
  w->Frame(1 / 60.0f);
  EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Coins/CoinsText"), "7000");
  EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Score/ScoreText"), "40");
  EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Stars/StarsText"), "3");
  EXPECT_EQ(TextOf(*w, "Canvas/CarBg/GarageCoins/CoinsText"), "7000");
  EXPECT_EQ(TextOf(*w, "Canvas/CarBg/GarageScore/ScoreText"), "40");
}

TEST(Garage, TheArrowsFollowTheBrowseRuleOnEveryOpeningAndBack) {
  struct Case {
    int selected;
    bool left, right;
  };
  // Covers both ends of the list and one car between them: car 0 has no left arrow, car 9 no right
  // arrow and car 4 has both.
  for (const Case& c : {Case{0, false, true}, Case{9, true, false}, Case{4, true, true}}) {
    SCOPED_TRACE(c.selected);
    auto w = menutest::Open("Main", [&](sky::ProfileStore& p) {
      Player(0)(p);
      p.SetInt("vehical", c.selected);
      p.SetInt("UnlockVehical" + std::to_string(c.selected), 1);
    });
    // Repeats the opening because the first one cannot show a leftover: arrows still set from the
    // end of the previous browse would fail on the second visit.
    for (int visit = 0; visit < 3; ++visit) {
      Press(*w, "Play");
      EXPECT_EQ(Shown(*w, "Canvas/CarBg/BrowseControls/LeftArrow"), c.left) << visit;
      EXPECT_EQ(Shown(*w, "Canvas/CarBg/BrowseControls/RightArrow"), c.right) << visit;
      // Browse to the other end and back out: the next opening starts over.
      const char* away = c.selected == 0 ? "RightArrow" : "LeftArrow";
      // Nine steps are enough to cross the list of ten. From car 4 the left arrow is pressed four
      // times to reach car 0, and the loop ends when the arrow can no longer be found.
      for (int i = 0; i < 9 && w->Find(away); ++i) Press(*w, away);
      Press(*w, "GarageBack");
    }
  }
}

TEST(Garage, TheCarOnShowTurnsByDragFromTheFirstOpening) {
  auto w = menutest::Open("Main", Player(0));
  menutest::ScriptedInput input;
  w->SetInputSource(&input);
  Press(*w, "Play");
  w->Frame(1 / 60.0f);
  // The view turns whatever its target refers to, so without this match the drag below would prove
  // nothing about the car on show.
  ASSERT_EQ(CameraMove::instance->target.get(), MainMenu::instance->instantiatedCar.get());
  const float x0 = CameraMove::instance->x;
  // Simulates one finger moving 5 units to the right. The touch is added only when the list is
  // empty, so a further frame would still have one finger and not a growing number.
  input.each = [](sky::Input& in) {
    if (in.touches.empty()) in.touches.push_back({});
    in.touches[0].phase = sky::TouchPhase::Moved;
    in.touches[0].deltaPosition = {5.0f, 0.0f};
  };
  w->Frame(1 / 60.0f);
  // Checks the direction alone; the exact amount per unit of drag is pinned in the GarageView
  // tests.
  EXPECT_GT(CameraMove::instance->x, x0);
  // `input` is declared after the world and so is destroyed before it. Detaching it keeps the
  // world from holding a pointer to a dead object.
  w->SetInputSource(nullptr);
}

TEST(Garage, TheSelectHintShowsOnlyWhereSelectIsOnScreen) {
  // The first run's garage step, with car 1 locked and car 2 owned.
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
    p.SetInt("TutStates", 3);
    p.SetInt("UnlockVehical2", 1);
  });
  const char* hint = "Canvas/TutPanel3";
  Press(*w, "Play");
  EXPECT_TRUE(Shown(*w, hint));
  Press(*w, "RightArrow");  // locked: the button says BUY
  // The hint follows the car on show during a frame, so one is run after each change before it is
  // looked at.
  w->Frame(1 / 60.0f);
  EXPECT_FALSE(Shown(*w, hint));
  Press(*w, "RightArrow");  // owned again
  w->Frame(1 / 60.0f);
  EXPECT_TRUE(Shown(*w, hint));
  // Car 2 is still on show and owned, so it is the upgrade view and not a lock that has to hide
  // the hint.
  Press(*w, "Upgrade");
  w->Frame(1 / 60.0f);
  EXPECT_FALSE(Shown(*w, hint)) << "not in the upgrade view";
  Press(*w, "UpgradeExit");
  w->Frame(1 / 60.0f);
  EXPECT_TRUE(Shown(*w, hint));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/CarInfo/Stats2")) << "the stats card is back after DONE";
  Press(*w, "GarageBack");
  w->Frame(1 / 60.0f);
  EXPECT_FALSE(Shown(*w, hint));
}

TEST(Garage, TheFirstPressOnAnAffordableCarOnlyAsksAndNoLeavesEverythingAsItWas) {
  auto w = menutest::Open("Main", Player(50000));
  BrowseTo(*w, 5);
  // A copy of the whole store, so a write to a key that this test does not name would also be
  // noticed.
  const auto before = w->store().Values();
  // The second round shows that a declined question is not remembered: the next press must ask
  // again and not buy.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Press(*w, "Select");
    EXPECT_TRUE(Shown(*w, "Canvas/UnlockPanel"));
    Press(*w, "UnlockNo");
    EXPECT_FALSE(Shown(*w, "Canvas/UnlockPanel"));
  }
  EXPECT_EQ(w->store().Values(), before);
  // Confirmed, car 5 is bought with no side effect of the early cars.
  Press(*w, "Select");
  Press(*w, "UnlockYes");
  EXPECT_EQ(w->store().GetInt("UnlockVehical5"), 1);
  EXPECT_EQ(w->store().GetInt("earn"), 50000 - 18000);
  // Buying car 1 writes this key, as the price test above expects; buying car 5 must not.
  EXPECT_FALSE(w->store().HasKey("CivicUnlock"));
}

TEST(Garage, AConfirmationCoversOneAttemptOnly) {
  // The panel was opened for car 1; the car on show changed to car 2 (too
  // dear) before "yes". That attempt fails, and the next press on car 1 must
  // ask again rather than buy at once.
  auto w = menutest::Open("Main", Player(5000));
  BrowseTo(*w, 1);
  Press(*w, "Select");
  ASSERT_TRUE(Shown(*w, "Canvas/UnlockPanel"));
  // Calls the browse step directly, without the arrow button, while the confirmation for car 1 is
  // still open.
  MainMenu::instance->right();
  Press(*w, "UnlockYes");
  EXPECT_TRUE(Shown(*w, "Canvas/LockPanel"));
  EXPECT_EQ(w->store().GetInt("UnlockVehical2"), 0);
  Press(*w, "LockOk");
  Press(*w, "LeftArrow");
  Press(*w, "Select");
  // The balance of 5000 covers car 1, so a confirmation left over from the failed attempt would
  // buy it on this press and leave 2000.
  EXPECT_EQ(w->store().GetInt("UnlockVehical1"), 0);
  EXPECT_EQ(w->store().GetInt("earn"), 5000);
  EXPECT_TRUE(Shown(*w, "Canvas/UnlockPanel"));
}

TEST(Garage, APriceTextThatIsNotADecimalIntegerCannotBeBoughtAndChargesNothing) {
  // Each text breaks the rule in its own way. "12a" starts with digits, so a parser that stops at
  // the first bad character would accept 12; 99999999999 is all digits but lies beyond the 32-bit
  // limit of 2147483647.
  for (const char* bad : {"12a", "", "-500", " 3000", "3,000", "99999999999", "1e3"}) {
    SCOPED_TRACE(std::string("price \"") + bad + "\"");
    auto w = menutest::Open("Main", Player(100000));
    // Replaced before browsing, so the bad text is already in place when car 4 comes on show and
    // when its price is read for buying.
    skytest::FindAny(*w, "Canvas/CarBg/PriceList/Price4")->GetComponent<sky::Text>()->text = bad;
    BrowseTo(*w, 4);
    // Cleared after browsing, so the count below covers the two buying attempts and nothing logged
    // on the way to the car.
    sky::Log::ClearRecent();
    Press(*w, "Select");
    // Called directly because the confirmation panel must not have opened, which leaves no "yes"
    // button on screen to press.
    MainMenu::instance->UnlockYes();
    // The profile holds far more than a car costs, so the refusal comes from the unreadable price
    // and not from the balance.
    EXPECT_EQ(w->store().GetInt("earn"), 100000);
    EXPECT_EQ(w->store().GetInt("UnlockVehical4"), 0);
    EXPECT_FALSE(Shown(*w, "Canvas/UnlockPanel"));
    EXPECT_FALSE(Shown(*w, "Canvas/LockPanel"));
    int lines = 0;
    for (const std::string& l : sky::Log::Recent())
      if (l.find("price of car 4 is not a decimal integer") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 2);  // one per attempt: the press and the confirmation
  }
}

TEST(Garage, SelectingAnOwnedCarLeavesAtOnceAndCarZeroAfterThreeSecondsOfLoading) {
  {
    // The inner block destroys this world before the second one opens, so `MainMenu::instance` is
    // not shared by two live menus.
    auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
      Player(0)(p);
      p.SetInt("UnlockVehical3", 1);
    });
    BrowseTo(*w, 3);
    Press(*w, "Select");
    w->Frame(1 / 60.0f);
    EXPECT_EQ(w->scenes().activeName(), "ModeSelection");
    EXPECT_EQ(w->store().GetInt("vehical"), 3);
    // The choice is stored under two keys, and both must agree.
    EXPECT_EQ(w->store().GetInt("MainMenu_Vehical"), 3);
  }
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
    Player(0)(p);
    p.SetInt("vehical", 3);
    p.SetInt("UnlockVehical3", 1);
  });
  Press(*w, "Play");
  // Starting from car 3 makes the stored 0 below a real change; on a profile without the key, the
  // default would look the same.
  for (int i = 0; i < 3; ++i) Press(*w, "LeftArrow");
  Press(*w, "Select");
  EXPECT_TRUE(Shown(*w, "Canvas/Loading"));
  // The choice is stored at the press, before the loading wait has run.
  EXPECT_EQ(w->store().GetInt("vehical"), 0);
  EXPECT_EQ(w->store().GetInt("MainMenu_Vehical"), 0);
  // The two runs bracket the wait: after 2.9 s the menu must still be active, and after 3.1 s the
  // next scene must have taken over.
  skytest::RunFor(*w, 2.9);
  EXPECT_EQ(w->scenes().activeName(), "Main");
  skytest::RunFor(*w, 0.2);
  EXPECT_EQ(w->scenes().activeName(), "ModeSelection");
}

TEST(Garage, BrowsingAndLeavingBetweenTwoFramesIsSafe) {
  // The browse step destroys the car shown before; the scene change in the
  // next frame frees it with its scene before the end of the frame runs.
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
    Player(0)(p);
    p.SetInt("UnlockVehical1", 1);
  });
  Press(*w, "Play");
  Press(*w, "RightArrow");
  Press(*w, "Select");
  // The first frame carries the scene change and the pending destruction; the second shows that
  // the new scene goes on running afterwards.
  skytest::RunFrames(*w, 2);
  EXPECT_EQ(w->scenes().activeName(), "ModeSelection");
  EXPECT_EQ(w->store().GetInt("vehical"), 1);
}

TEST(Garage, BackRestoresTheSelectedCarItsHighlighterAndTheStoredHolderValue) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
    Player(0)(p);
    p.SetInt("vehical", 2);
    p.SetInt("UnlockVehical2", 1);
    p.SetFloat("_carParentPosChanger", 0.75f);
  });
  EXPECT_EQ(CarOnShow(), "car2");
  EXPECT_TRUE(Shown(*w, "Canvas/MainBg/Selected2"));
  Press(*w, "Play");
  // Opening the garage must not overwrite the stored holder value, since Back reads it again
  // later.
  EXPECT_FLOAT_EQ(w->store().GetFloat("_carParentPosChanger"), 0.75f);
  MainMenu::instance->CarContainer_Mover(5.0f);  // a scene event feeds the holder
  // Browses from car 2 to car 4 without selecting, so Back has both a different car and a
  // different `count` to undo.
  Press(*w, "RightArrow");
  Press(*w, "RightArrow");
  EXPECT_EQ(CarOnShow(), "car4");
  Press(*w, "GarageBack");
  EXPECT_EQ(MainMenu::instance->count, 2);
  EXPECT_EQ(CarOnShow(), "car2");
  // Back replaces the car object as well, so the drag view has to be pointed at the new one.
  EXPECT_EQ(CameraMove::instance->target, MainMenu::instance->instantiatedCar);
  EXPECT_FLOAT_EQ(MainMenu::instance->_carParentPosChanger, 0.75f);  // the fed value is dropped
  // The 5.0 fed in above must not leave the holder displaced.
  EXPECT_EQ(skytest::FindAny(*w, "CarStand/CarParent")->transform().localPosition, glm::vec3(0.0f));
  EXPECT_TRUE(Shown(*w, "Canvas/MainBg"));
  EXPECT_FALSE(Shown(*w, "Canvas/CarBg"));
  for (int n = 0; n < 10; ++n)
    EXPECT_EQ(Shown(*w, "Canvas/MainBg/Selected" + std::to_string(n)), n == 2) << n;
  EXPECT_EQ(w->store().GetInt("vehical"), 2);
}

TEST(Garage, AStoredCarOutsideTheListIsLoggedAndClamped) {
  // One value beyond each end of the list: 42 is brought down to the last car, 9, and -3 up to the
  // first, 0.
  for (auto [stored, shown] : {std::pair{42, 9}, std::pair{-3, 0}}) {
    // Cleared before the scene opens, because the message is written during the opening and must
    // belong to this case.
    sky::Log::ClearRecent();
    // Copies the structured binding into a captured variable of its own, since older C++ standards
    // do not allow capturing the binding directly.
    auto w = menutest::Open("Main", [stored = stored](sky::ProfileStore& p) {
      Player(0)(p);
      p.SetInt("vehical", stored);
    });
    EXPECT_EQ(CarOnShow(), "car" + std::to_string(shown));
    EXPECT_TRUE(sky::Log::Contains("stored car \"vehical\" " + std::to_string(stored) +
                                   " is outside 0..9"));
    Press(*w, "Play");
    EXPECT_EQ(MainMenu::instance->count, shown);
    // Car 9 is not owned on this profile: the garage says so rather than offer it as selected.
    EXPECT_EQ(Shown(*w, "Canvas/CarBg/BrowseControls/Lock"), shown == 9);
  }
}

TEST(Garage, TheCarOnShowGlidesToTheHolderAndStandsThereAsADisplayModel) {
  auto w = menutest::Open("Main", Player(0));
  Press(*w, "Play");
  Press(*w, "RightArrow");
  // A raw pointer is enough because no further browse step follows that would replace the car.
  sky::GameObject* car = MainMenu::instance->instantiatedCar.get();
  const glm::vec3 start = skytest::FindAny(*w, "CarPoint")->transform().position();
  const glm::vec3 holder = skytest::FindAny(*w, "CarStand/CarParent")->transform().position();
  // No frame has been asked for since the press, so the car must still stand exactly at its
  // starting point.
  EXPECT_EQ(car->transform().position(), start);
  w->Frame(1 / 60.0f);
  // `speed` is in units per second, so one frame of 1/60 s moves the car by speed / 60, measured
  // as straight distance from the start.
  EXPECT_NEAR(glm::distance(car->transform().position(), start), MainMenu::instance->speed / 60.0f,
              1e-3f);
  skytest::RunFor(*w, 2.0);
  // Compared exactly: the glide has to end on the holder's position, not merely come close to it.
  EXPECT_EQ(car->transform().position(), holder);
  // No gravity, no engine: the model stands still on the pedestal.
  for (auto* body : car->GetComponents<sky::Rigidbody>()) EXPECT_TRUE(body->isKinematic());
  for (auto* v : car->GetComponents<sky::VehicleController>()) EXPECT_FALSE(v->enabled());
}

// ---------------------------------------------------------------------------
// Drag-to-turn view

float Heading(const sky::GameObject& o) {
  // With x before z, the angle is 0 along +z and grows towards +x, so a car facing +x reads 90.
  // The result lies between -180 and 180 degrees.
  const glm::vec3 f = o.transform().forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

constexpr const char* kViewScene = R"({"objects": [
  {"name": "Cam", "transform": {"rotation": [0, 30, 0]},
   "components": [{"type": "Camera"}, {"type": "CameraMove", "canDrag": true, "isGarage": false}]},
  {"name": "Car", "tag": "Player", "transform": {"rotation": [20, 70, 10]}},
  {"name": "Back", "components": [{"type": "Camera"}, {"type": "BackCameraView"}]}]})";

TEST(GarageView, ItHoldsTheCarAtMinusItsOwnYawThenSnapsToFifteenDegrees) {
  auto w = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*w, kViewScene));
  auto* view = w->Find("Cam")->GetComponent<CameraMove>();
  sky::GameObject* car = w->Find("Car");
  view->target = car;  // as the garage does before the routine ends
  // The camera in the scene has a yaw of 30, so the car is held at -30 whatever its own starting
  // yaw of 70.
  skytest::RunFor(*w, 0.2);
  EXPECT_NEAR(Heading(*car), -30.0f, 1e-3f);
  // An up vector with y = 1 means an upright car: the scene's pitch of 20 and roll of 10 have been
  // removed.
  EXPECT_NEAR(car->transform().up().y, 1.0f, 1e-5f);  // no pitch or roll survives
  // Brings the total to 0.4 s, by which time the opening hold is over and the car stands at its
  // fixed angle.
  skytest::RunFor(*w, 0.2);
  EXPECT_NEAR(Heading(*car), 15.0f, 1e-3f);
  EXPECT_EQ(CameraMove::instance.get(), view);
}

TEST(GarageView, OneMovingFingerAndTwoFingersTurnTheCarButAMouseAloneDoesNot) {
  auto w = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*w, kViewScene));
  menutest::ScriptedInput input;
  w->SetInputSource(&input);
  skytest::RunFor(*w, 0.4);  // the routine takes the "Player" car and snaps to 15 degrees
  sky::GameObject* car = w->Find("Car");
  ASSERT_EQ(CameraMove::instance->target.get(), car);
  const float x0 = CameraMove::instance->x;

  input.each = [](sky::Input& in) { in.pointerDelta = {40.0f, 0.0f}; };  // a mouse, no touch
  w->Frame(1 / 60.0f);
  EXPECT_FLOAT_EQ(CameraMove::instance->x, x0);

  // The finger also moves 1.0 vertically, which plays no part in the expected value below.
  input.each = [](sky::Input& in) {
    if (in.touches.empty()) in.touches.push_back({});
    in.touches[0].phase = sky::TouchPhase::Moved;
    in.touches[0].deltaPosition = {4.0f, 1.0f};
  };
  w->Frame(1 / 60.0f);
  // In numbers, 4 * 175 * 0.02 = 14, so this one frame adds 14 to `x`.
  EXPECT_FLOAT_EQ(CameraMove::instance->x, x0 + 4.0f * 175.0f * 0.02f);
  EXPECT_NEAR(Heading(*car), -CameraMove::instance->x, 1e-3f);

  const float x1 = CameraMove::instance->x;
  input.each = [](sky::Input& in) {
    in.touches.resize(2);
    in.pointerDelta = {30.0f, 0.0f};
  };
  w->Frame(1 / 60.0f);
  // Two fingers turn the car through the "Mouse X" axis with a smaller factor, 175 * 0.005 = 0.875
  // per unit. The axis is read back from the input, so the test does not depend on how the pointer
  // movement is scaled.
  EXPECT_FLOAT_EQ(CameraMove::instance->x, x1 + w->input().GetAxis("Mouse X") * 175.0f * 0.005f);
  // If the axis were 0, the check above would pass without any turn; this one rules that out.
  EXPECT_NE(CameraMove::instance->x, x1);
  w->SetInputSource(nullptr);
}

TEST(GarageView, TheBackCameraIsOffFromTheStartUntilItsFlagIsSet) {
  auto w = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*w, kViewScene));
  auto* camera = w->Find("Back")->GetComponent<sky::Camera>();
  // Several frames pass with the flag unset, so the camera must stay off and not just begin that
  // way.
  skytest::RunFrames(*w, 3);
  EXPECT_FALSE(camera->enabled);
  skyramp::BackCameraView::instance->isCamera = true;
  w->Frame(1 / 60.0f);
  EXPECT_TRUE(camera->enabled);
}

// ---------------------------------------------------------------------------
// The stand-alone vehicle selection screen

TEST(GarageVehicleScreen, ItAlwaysStartsAtCarZeroAndShowsLockAndPriceButNeverTheCaption) {
  auto w = menutest::Open("VehicalSelection", [](sky::ProfileStore& p) { p.SetInt("vehical", 4); });
  EXPECT_TRUE(Shown(*w, "Cars/car0"));
  EXPECT_FALSE(Shown(*w, "Cars/car4"));
  EXPECT_FALSE(Shown(*w, "Canvas/Left"));
  // The stored selection of car 4 does not unlock it or any other car here.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(w->store().GetInt("UnlockVehical" + std::to_string(n)), 0);
  EXPECT_FALSE(w->store().HasKey("UnlockVehical10"));  // this screen knows cars 0 to 9
  Press(*w, "Right");
  EXPECT_TRUE(Shown(*w, "Cars/car1"));
  EXPECT_FALSE(Shown(*w, "Cars/car0"));
  EXPECT_TRUE(Shown(*w, "Canvas/Properties1"));
  EXPECT_TRUE(Shown(*w, "Canvas/Lock"));
  EXPECT_TRUE(Shown(*w, "Canvas/PriceText"));
  EXPECT_EQ(TextOf(*w, "Canvas/PriceText"), "3000");
  // This differs from the garage, where a locked car 1 shows the caption along with its price.
  EXPECT_FALSE(Shown(*w, "Canvas/PriceLabel"));
  Press(*w, "Left");
  EXPECT_FALSE(Shown(*w, "Canvas/Lock"));
  EXPECT_FALSE(Shown(*w, "Canvas/Left"));
}

TEST(GarageVehicleScreen, BuyingCarOneStoresItsKeyAndTheBalanceAndNothingElse) {
  for (int coins : {3000, 2999}) {
    SCOPED_TRACE(coins);
    auto w = menutest::Open("VehicalSelection",
                            [coins](sky::ProfileStore& p) { p.SetInt("earn", coins); });
    Press(*w, "Right");
    Press(*w, "Select");
    EXPECT_EQ(Shown(*w, "Canvas/UnlockPanel"), coins >= 3000);
    EXPECT_EQ(Shown(*w, "Canvas/LockPanel"), coins < 3000);
    // Taken after the press on Select and before the confirmation, then edited into the expected
    // result. Comparing whole stores means that a third key, such as the "CivicUnlock" the garage
    // writes, would fail the test.
    auto before = w->store().Values();
    if (coins >= 3000) {
      Press(*w, "UnlockYes");
      before["UnlockVehical1"] = 1;
      before["earn"] = 0;
      EXPECT_EQ(TextOf(*w, "Canvas/Coins/Value"), "0");
      EXPECT_FALSE(Shown(*w, "Canvas/Lock"));
    }
    EXPECT_EQ(w->store().Values(), before);
  }
}

TEST(GarageVehicleScreen, SelectingLeavesForBuildPositionTwoAndBackForTheStart) {
  auto w = menutest::Open("VehicalSelection");
  Press(*w, "Select");
  w->Frame(1 / 60.0f);
  // Checked by position and by name, so a reordered build list fails here even if the screen still
  // loads position two.
  EXPECT_EQ(w->scenes().activeName(), w->scenes().buildList()[2].name);
  EXPECT_EQ(w->scenes().activeName(), "ModeSelection");
  EXPECT_EQ(w->store().GetInt("vehical"), 0);
  ASSERT_TRUE(w->scenes().LoadNow("VehicalSelection"));
  // Gives the newly loaded screen a frame to run before its button is pressed.
  w->Frame(1 / 60.0f);
  Press(*w, "Back");
  w->Frame(1 / 60.0f);
  EXPECT_EQ(w->scenes().activeName(), "Splash");
}

}  // namespace
