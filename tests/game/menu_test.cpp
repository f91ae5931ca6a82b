// SPDX-License-Identifier: GPL-3.0-or-later
// The main-menu shell of "Main": first-run defaults, the main-menu steps of
// the guided first run, settings, the panels and their buttons, and whether a
// player can reach every button on screen.
#include <gtest/gtest.h>

#include "game/garage/MainMenu.h"
#include "game/monetisation/AdManager.h"
#include "game/startup/SplashScript.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/render_settings.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;
using menutest::Shown;
using menutest::TextOf;
using skyramp::MainMenu;

// Starts from a stopped clock and paused audio, so the checks after the load show that opening
// "Main" undoes both. The guided run is then watched on either side of its half-second delay.
TEST(Menu, AFreshProfileGetsTheMenuDefaultsAndTheWelcomeHalfASecondLater) {
  auto w = skytest::MakeWorld();
  w->time().timeScale = 0.0f;
  w->audio().SetPaused(true);
  ASSERT_TRUE(w->scenes().LoadNow("Main"));
  // 0.4 s stops short of the half second and the 0.2 s further down passes it. Before the mark
  // "TutStates" must be missing altogether, not merely 0, because GetInt alone could not tell the
  // two apart.
  skytest::RunFor(*w, 0.4);
  EXPECT_FLOAT_EQ(w->time().timeScale, 1.0f);
  EXPECT_FALSE(w->audio().paused());
  EXPECT_FALSE(w->store().HasKey("TutStates"));
  EXPECT_FALSE(Shown(*w, "Canvas/TutPanel0"));
  skytest::RunFor(*w, 0.2);
  EXPECT_EQ(w->store().GetInt("TutStates"), 0);
  EXPECT_TRUE(Shown(*w, "Canvas/TutPanel0"));

  const sky::ProfileStore& p = w->store();
  const std::pair<const char*, sky::ProfileValue> expected[] = {{"Sound", 1.0f},
                                                                {"Quality", 1},
                                                                {"ADD", 1},
                                                                {"Score", 0},
                                                                {"earn", 0},
                                                                {"TotalStars", 0},
                                                                {"vehical", 0},
                                                                {"MainMenu_Vehical", 0},
                                                                {"_carParentPosChanger", 0.0f},
                                                                {"GPGLoggedIn", 0},
                                                                {"TutStates", 0}};
  // HasKey separates a default that was really written from an entry that is missing, and its
  // ASSERT ends the test before at() looks up an absent key. The comparison uses the stored values
  // themselves, not what a getter makes of them.
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(p.HasKey(key)) << key;
    EXPECT_EQ(p.Values().at(key), value) << key;
  }
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(p.Values().at("UnlockVehical" + std::to_string(n)), sky::ProfileValue(0));
  // The default quality step 1 becomes render level 3, by the rule level = 1 + 2 * step that the
  // quality test below goes through case by case.
  EXPECT_EQ(w->render().qualityLevel(), 3);
  EXPECT_FALSE(Shown(*w, "Canvas/SettingPanel"));
  // Asks activeSelf and not Shown: the settings panel is closed here, so all three indicators are
  // inactive in the hierarchy and Shown would be false even for "Medium".
  for (auto [name, shown] : {std::pair{"Low", false}, {"Medium", true}, {"High", false}})
    EXPECT_EQ(skytest::FindAny(*w, std::string("Canvas/SettingPanel/Box/") + name)->activeSelf(),
              shown)
        << name;
  EXPECT_TRUE(Shown(*w, "Canvas/MainBg/SignIn"));
  EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Title"), "SKYRAMP");
}

// Loads "Main" twice on one profile. The first load finds no "ADD" entry, so it leaves the adverts
// as they were and stores 1; the second reads that 1, puts the banner up and takes the rectangle
// down.
TEST(Menu, TheFirstStartShowsNoBannerBecauseAdvertsAreSwitchedOnAfterTheCheck) {
  auto w = skytest::MakeWorld();
  ASSERT_TRUE(w->scenes().LoadNow("Splash"));  // the ad manager lives there
  w->Frame(1 / 60.0f);
  auto* ads = skyramp::AdManager::instance.get();
  ASSERT_NE(ads, nullptr);
  // Puts both adverts in a known state, banner down and rectangle up, which is the opposite of
  // what the second load must produce. Whatever differs later was changed by "Main".
  ads->HideBanner();
  ads->ShowAdmobBannerRectangle();
  ASSERT_TRUE(w->scenes().LoadNow("Main"));
  w->Frame(1 / 60.0f);
  EXPECT_FALSE(ads->isShowingBanner);
  EXPECT_TRUE(ads->isShowingRectangle);
  EXPECT_EQ(w->store().GetInt("ADD"), 1);
  ASSERT_TRUE(w->scenes().LoadNow("Main"));
  w->Frame(1 / 60.0f);
  EXPECT_TRUE(ads->isShowingBanner);
  EXPECT_FALSE(ads->isShowingRectangle);
}

// The Settings panel's bottom row (and its pages' BACK and RESET) reach the
// screen's bottom edge where the banner sits: it goes while Settings is open.
TEST(Menu, TheBannerStepsAsideWhileSettingsAreOpenAndComesBackAfter) {
  auto w = skytest::MakeWorld();
  ASSERT_TRUE(w->scenes().LoadNow("Splash"));
  w->Frame(1 / 60.0f);
  auto* ads = skyramp::AdManager::instance.get();
  ASSERT_NE(ads, nullptr);
  // Both keys go in before "Main" loads, since its start reads them: adverts on, and a guided run
  // at 16, where no hint panel opens over the buttons pressed below.
  w->store().SetInt("ADD", 1);
  w->store().SetInt("TutStates", 16);
  ASSERT_TRUE(w->scenes().LoadNow("Main"));
  skytest::RunFor(*w, 0.6);
  // Raises the banner explicitly, so the first check after "Setting" can only pass if opening the
  // panel took it down.
  ads->ShowBanner();
  ASSERT_TRUE(menutest::Press(*w, "Setting"));
  skytest::RunFor(*w, 0.2);
  EXPECT_FALSE(ads->isShowingBanner);
  // Moving to a page inside Settings and back must not count as closing them; the banner may
  // return only after "SettingExit".
  ASSERT_TRUE(menutest::Press(*w, "Controls"));
  skytest::RunFor(*w, 0.2);
  EXPECT_FALSE(ads->isShowingBanner);
  ASSERT_TRUE(menutest::Press(*w, "ControlsBack"));
  skytest::RunFor(*w, 0.2);
  ASSERT_TRUE(menutest::Press(*w, "SettingExit"));
  skytest::RunFor(*w, 0.2);
  EXPECT_TRUE(ads->isShowingBanner);
  // Closed with no banner up, Settings bring none.
  ads->HideBanner();
  ASSERT_TRUE(menutest::Press(*w, "Setting"));
  skytest::RunFor(*w, 0.2);
  ASSERT_TRUE(menutest::Press(*w, "SettingExit"));
  skytest::RunFor(*w, 0.2);
  EXPECT_FALSE(ads->isShowingBanner);
}

// Stores score, coins and stars but leaves "vehical" out. A start that took the missing car for a
// new player would write zeros over all three.
TEST(Menu, AProfileWithAScoreButNoSelectedCarKeepsItsProgress) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
    p.SetInt("Score", 500);
    p.SetInt("earn", 1200);
    p.SetInt("TotalStars", 9);
  });
  EXPECT_EQ(w->store().GetInt("vehical"), 0);
  EXPECT_EQ(w->store().GetInt("Score"), 500);
  EXPECT_EQ(w->store().GetInt("earn"), 1200);
  EXPECT_EQ(w->store().GetInt("TotalStars"), 9);
  // Coins and score are shown twice, on the menu and in the garage, and both copies must follow
  // the stored values.
  EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Coins/CoinsText"), "1200");
  EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Score/ScoreText"), "500");
  EXPECT_EQ(TextOf(*w, "Canvas/MainBg/Stars/StarsText"), "9");
  EXPECT_EQ(TextOf(*w, "Canvas/CarBg/GarageCoins/CoinsText"), "1200");
  EXPECT_EQ(TextOf(*w, "Canvas/CarBg/GarageScore/ScoreText"), "500");
}

// Walks "TutStates" through 0, 1, 2 and 4. OK stores 1 at once; the hint on "Play" appears in the
// frames that follow and stores 2, hence the short run in between; "Play" then swaps that hint for
// the garage one and stores 4.
TEST(Menu, TheWelcomeLeadsThroughOkAndPlayToTheGarageHint) {
  auto w = menutest::Open("Main");
  Press(*w, "TutOK");
  EXPECT_FALSE(Shown(*w, "Canvas/TutPanel0"));
  EXPECT_EQ(w->store().GetInt("TutStates"), 1);
  skytest::RunFor(*w, 0.1);
  EXPECT_TRUE(Shown(*w, "Canvas/TutPanel1"));
  EXPECT_EQ(w->store().GetInt("TutStates"), 2);
  menutest::ExpectReachable(*w, {"Play"});  // the hint points at it, it does not cover it

  Press(*w, "Play");
  EXPECT_FALSE(Shown(*w, "Canvas/TutPanel1"));
  EXPECT_TRUE(Shown(*w, "Canvas/TutPanel3"));
  EXPECT_EQ(w->store().GetInt("TutStates"), 4);
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg"));
  menutest::ExpectReachable(*w, {"Select"});

  Press(*w, "Select");  // car 0
  EXPECT_FALSE(Shown(*w, "Canvas/TutPanel3"));
  EXPECT_EQ(w->store().GetInt("TutStates"), 4);  // the mode selection moves it on
}

TEST(Menu, ReopeningTheMenuResumesTheFirstRunWhereItStood) {
  struct Case {
    int stored;
    const char* panel;  // shown half a second after start, or null
    int after;
  };
  // A run closed on the welcome panel comes back to it; one closed on the
  // garage hint goes on with "Play".
  for (const Case& c : {Case{0, "Canvas/TutPanel0", 0}, Case{1, "Canvas/TutPanel1", 2},
                        Case{2, nullptr, 2}, Case{4, nullptr, 4}, Case{16, nullptr, 16}}) {
    SCOPED_TRACE(c.stored);
    auto w = menutest::Open("Main", [&](sky::ProfileStore& p) { p.SetInt("TutStates", c.stored); });
    // Exactly the named panel may be up, so the other two are checked as hidden. The null test has
    // to come first, because a std::string cannot be built from a null pointer.
    for (const char* panel : {"Canvas/TutPanel0", "Canvas/TutPanel1", "Canvas/TutPanel3"})
      EXPECT_EQ(Shown(*w, panel), c.panel && std::string(c.panel) == panel) << panel;
    EXPECT_EQ(w->store().GetInt("TutStates"), c.after);
    Press(*w, "Play");
    // Only a run standing at 2 goes on to the garage hint. Stored 1 has become 2 by now, so "Play"
    // shows the panel and stores 4; stored 0 or 16 keeps its value and shows nothing.
    EXPECT_EQ(Shown(*w, "Canvas/TutPanel3"), c.after == 2);
    EXPECT_EQ(w->store().GetInt("TutStates"), c.after == 2 ? 4 : c.after);
  }
}

TEST(Menu, QualityStepsMoveOneAtATimeAndStopAtBothEnds) {
  struct Case {
    int stored;
    bool up;
    int step, level;  // afterwards
  };
  // Steps 0, 1, 2 give levels 1, 3, 5. A stored value out of range acts as the nearest end: 7
  // counts as 2, so down gives 1 and level 3, while up has nowhere to go and leaves the 7 stored
  // at level 5. Likewise -2 counts as 0, so up gives 1.
  const Case cases[] = {{0, true, 1, 3},    {1, true, 2, 5},  {2, true, 2, 5}, {2, false, 1, 3},
                        {1, false, 0, 1},   {0, false, 0, 1}, {7, true, 7, 5}, {7, false, 1, 3},
                        {-2, false, -2, 1}, {-2, true, 1, 3}};
  const char* indicators[] = {"Low", "Medium", "High"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + (c.up ? " up" : " down"));
    auto w = menutest::Open("Main", [&](sky::ProfileStore& p) { p.SetInt("Quality", c.stored); });
    if (c.stored < 0 || c.stored > 2) {
      EXPECT_TRUE(sky::Log::Contains("stored \"Quality\" " + std::to_string(c.stored) +
                                     " is outside 0..2"));
    }
    // The panel has to be open first: Press takes only active buttons, and the indicators below
    // count as shown only while their parents are active.
    Press(*w, "Setting");
    Press(*w, c.up ? "QualityUp" : "QualityDown");
    EXPECT_EQ(w->store().GetInt("Quality"), c.step);
    EXPECT_EQ(w->render().qualityLevel(), c.level);
    // Turns the indicator's index into its level, so exactly one matches: level 5 is index 2,
    // "High", as 1 + 2 * 2 = 5.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Shown(*w, std::string("Canvas/SettingPanel/Box/") + indicators[i]),
                1 + 2 * i == c.level)
          << indicators[i];
  }
}

TEST(Menu, TheSlidersStoreWhatThePlayerSetsAndStartingOnlyReadsThem) {
  auto w = skytest::MakeWorld();
  w->store().SetFloat("Sound", 0.6f);
  ASSERT_TRUE(w->scenes().LoadNow("Splash"));  // the music player comes from the splash
  w->Frame(1 / 60.0f);
  // Stored after the splash has had its frame, so that frame cannot have read 0.3. Music and sound
  // get different values, which would expose a slider wired to the wrong key.
  w->store().SetFloat("Music", 0.3f);
  ASSERT_TRUE(w->scenes().LoadNow("Main"));
  skytest::RunFor(*w, 0.1);
  auto* music = skyramp::SplashScript::instanceMusic->GetComponent<sky::AudioSource>();
  auto* click = skytest::FindAny(*w, "ClickSound")->GetComponent<sky::AudioSource>();
  auto* musicSlider =
      skytest::FindAny(*w, "Canvas/SettingPanel/Box/MusicSlider")->GetComponent<sky::Slider>();
  auto* soundSlider =
      skytest::FindAny(*w, "Canvas/SettingPanel/Box/SoundSlider")->GetComponent<sky::Slider>();
  EXPECT_FLOAT_EQ(musicSlider->value(), 0.3f);
  EXPECT_FLOAT_EQ(music->volume, 0.3f);
  EXPECT_FLOAT_EQ(soundSlider->value(), 0.6f);
  // The effects setting is the mixer's effects volume: the click and every other effect.
  EXPECT_FLOAT_EQ(w->audio().effectsVolume, 0.6f);
  // The click's own volume stays at full; lowering it too would apply the setting twice, 0.6 * 0.6
  // = 0.36.
  EXPECT_FLOAT_EQ(click->volume, 1.0f);

  // No frame runs between moving the sliders and the checks, so the store and the volumes must
  // change within SetValue itself.
  musicSlider->SetValue(0.8f);
  soundSlider->SetValue(0.25f);
  EXPECT_FLOAT_EQ(w->store().GetFloat("Music"), 0.8f);
  EXPECT_FLOAT_EQ(music->volume, 0.8f);
  EXPECT_FLOAT_EQ(w->store().GetFloat("Sound"), 0.25f);
  EXPECT_FLOAT_EQ(w->audio().effectsVolume, 0.25f);
}

TEST(Menu, ThePanelButtonsOpenAndCloseTheirPanels) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  // Rows come in pairs, open then close, and run in order on one world, so each panel is gone
  // before the next is opened.
  const std::tuple<const char*, const char*, bool> steps[] = {
      {"Setting", "Canvas/SettingPanel", true},     {"SettingExit", "Canvas/SettingPanel", false},
      {"Exit", "Canvas/ExitPanel", true},           {"No", "Canvas/ExitPanel", false},
      {"FreeCoins", "Canvas/FreeCoinsPanel", true}, {"Back", "Canvas/FreeCoinsPanel", false}};
  for (const auto& [button, panel, shown] : steps) {
    Press(*w, button);
    EXPECT_EQ(Shown(*w, panel), shown) << button;
  }
  // Opening the exit panel and answering "No" must not ask to quit; only "Yes", pressed at the
  // end, does.
  EXPECT_FALSE(w->quitRequested());
  // A button whose name the menu does not know does nothing.
  const auto before = w->store().Values();
  // "Title" is an object with no menu action, and null stands for no object at all. The profile
  // was copied beforehand, so any key written by either call would show up as a difference.
  MainMenu::instance->ButtonClick(w->Find("Title"));
  MainMenu::instance->ButtonClick(nullptr);
  EXPECT_EQ(w->store().Values(), before);
  EXPECT_TRUE(Shown(*w, "Canvas/MainBg"));

  Press(*w, "PromoOne");
  ASSERT_EQ(w->app().openedUrls().size(), 1u);
  EXPECT_EQ(w->app().openedUrls()[0], MainMenu::instance->PromoOneLink);
  Press(*w, "Exit");
  Press(*w, "Yes");
  EXPECT_TRUE(w->quitRequested());
}

TEST(Menu, ASignedInPlayerSeesNoSignInButton) {
  // Each value gets a world of its own, and the stored flag must come through the start unchanged,
  // 0 as well as 1.
  for (int signedIn : {0, 1}) {
    auto w =
        menutest::Open("Main", [&](sky::ProfileStore& p) { p.SetInt("GPGLoggedIn", signedIn); });
    EXPECT_EQ(Shown(*w, "Canvas/MainBg/SignIn"), signedIn == 0) << signedIn;
    EXPECT_EQ(w->store().GetInt("GPGLoggedIn"), signedIn);
  }
}

TEST(Menu, TheUpgradeViewOpensFromTheGarageAndItsExitGoesBackToBrowsing) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  Press(*w, "Play");
  Press(*w, "RightArrow");
  Press(*w, "Upgrade");
  EXPECT_FALSE(Shown(*w, "Canvas/CarBg/BrowseControls"));
  EXPECT_FALSE(Shown(*w, "Canvas/CarBg/GarageBack"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/CarInfo/Stats1"));
  menutest::ExpectReachable(
      *w, {"SpeedUpgrade", "NitroUpgrade", "AccelUpgrade", "SteeringUpgrade", "UpgradeExit"});
  // Switched on by hand, so that leaving the upgrade view has an open paint picker to close.
  skytest::FindAny(*w, "Canvas/CarBg/PaintPickers/PaintPicker1")->SetActive(true);
  Press(*w, "UpgradeExit");
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/BrowseControls"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/GarageBack"));
  EXPECT_FALSE(w->Find("UpgradeExit"));
  EXPECT_TRUE(Shown(*w, "Canvas/CarBg/CarInfo/Stats1")) << "browsing keeps the stats card";
  EXPECT_FALSE(Shown(*w, "Canvas/CarBg/PaintPickers/PaintPicker1"));
}

// Goes through the screens in a player's order and closes each panel before the next step, because
// an open one could cover the buttons beneath it and fail the hit test.
TEST(Menu, EveryButtonOfTheMenuAndTheGarageIsALargeTargetNothingCovers) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  menutest::ExpectReachable(*w, {"Play", "Setting", "FreeCoins", "Exit", "SignIn", "Leaderboard",
                                 "Achievements", "PromoOne", "PromoTwo"});
  Press(*w, "Setting");
  menutest::ExpectReachable(*w, {"QualityUp", "QualityDown", "SettingExit"});
  Press(*w, "SettingExit");
  Press(*w, "Exit");
  menutest::ExpectReachable(*w, {"Yes", "No"});
  Press(*w, "No");
  Press(*w, "FreeCoins");
  menutest::ExpectReachable(*w, {"Watch1", "Watch2", "Watch3", "Watch4", "Back"});
  Press(*w, "Back");
  Press(*w, "Play");
  Press(*w, "RightArrow");
  menutest::ExpectReachable(*w, {"LeftArrow", "RightArrow", "Select", "Upgrade", "GarageBack"});
  // On this fresh profile the car to the right is still locked, so "Select" brings up the lock
  // notice, whose button is checked next.
  Press(*w, "Select");
  menutest::ExpectReachable(*w, {"LockOk"});
}

}  // namespace
