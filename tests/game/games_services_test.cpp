// SPDX-License-Identifier: GPL-3.0-or-later
// Sign-in, the install prompt, the level-completion reports and the two
// screens, through the real "Main" and level scenes.
#include <gtest/gtest.h>

#include "game/freeroam/freeMode.h"
#include "game/services/GPGManager.h"
#include "platform/app_services.h"
#include "platform/games_services.h"
#include "platform/input.h"
#include "platform/local_games_service.h"
#include "platform/local_native_dialogs.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/service_panel.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "tests/game/level_fixture.h"
#include "tests/game/menu_helpers.h"

namespace {

using menutest::Press;
using menutest::Shown;
using menutest::TextOf;
using skyramp::GPGManager;

// Has to match the id that the "Main" scene sets on its GPGManager, since one test queues a score
// under this name and expects it in the same list as the manager's own posts.
constexpr const char* kBoard = "skyramp_total_score";

// Pads the number to two digits, so 7 gives skyramp_achievement_07. GamesLevel hands these ids to
// the manager and Unlocked looks them up, so both must build them here.
std::string Achievement(int k) {
  char id[40];
  std::snprintf(id, sizeof id, "skyramp_achievement_%02d", k);
  return id;
}

// Asks the store about the user signed in at the time of the call, so the answer can change with a
// sign-in. An id that is not listed counts as locked, so a false result alone does not prove that
// the id is known.
bool Unlocked(sky::World& w, int k) {
  const auto& user = w.games().localUser();
  for (const sky::AchievementState& s : w.localGames().store().Achievements(user.id))
    if (s.id == Achievement(k)) return s.unlockedAt.has_value();
  return false;
}

// Opens the menu in one of three states: -1 leaves GPGLoggedIn out, as on a first run, 0 is a
// known player who is signed out, and 1 makes the start sign in without a press.
std::unique_ptr<sky::World> MainMenu(int loggedIn = -1) {
  return menutest::Open("Main", [&](sky::ProfileStore& p) {
    p.SetInt("TutStates", 16);
    if (loggedIn >= 0) p.SetInt("GPGLoggedIn", loggedIn);
  });
}

TEST(GamesServices, FirstRunShowsSignInAndASignInSticksThroughALaterFailure) {
  auto w = MainMenu();
  EXPECT_TRUE(w->store().HasKey("GPGLoggedIn"));
  EXPECT_EQ(w->store().GetInt("GPGLoggedIn"), 0);
  EXPECT_TRUE(Shown(*w, "Canvas/MainBg/SignIn"));
  EXPECT_FALSE(w->games().localUser().authenticated);

  Press(*w, "SignIn");
  skytest::RunFrames(*w, 2);
  EXPECT_EQ(w->store().GetInt("GPGLoggedIn"), 1);
  EXPECT_TRUE(w->games().localUser().authenticated);
  EXPECT_FALSE(w->games().localUser().displayName.empty());
  // Pop-ups at the top, clear of the banner and the hints at the bottom.
  EXPECT_EQ(w->localGames().popupGravity(), sky::kPopupTop);

  // The next start signs in silently; when that fails the flag stays.
  w.reset();
  // The log outlives the world, so it is emptied here; an earlier "Login Failed" could otherwise
  // satisfy the check below.
  sky::Log::ClearRecent();
  auto again = menutest::Open(
      "Main",
      [](sky::ProfileStore& p) {
        p.SetInt("TutStates", 16);
        p.SetInt("GPGLoggedIn", 1);
      },
      0.0);
  // Has to be set before the start's own sign-in is tried. That is why this Open gets 0.0 as its
  // last argument and the time is run only afterwards.
  again->localGames().signInFails = true;
  skytest::RunFor(*again, 0.5);
  EXPECT_TRUE(sky::Log::Contains("Login Failed"));
  EXPECT_EQ(again->store().GetInt("GPGLoggedIn"), 1);
  EXPECT_FALSE(again->games().localUser().authenticated);
  // The button goes by the stored flag and not by the session: it stays hidden although nobody is
  // authenticated.
  EXPECT_FALSE(Shown(*again, "Canvas/MainBg/SignIn"));
}

TEST(GamesServices, MissingGamesAppShowsTheInstallDialogAndItsAnswersAreLogged) {
  struct Case {
    const char* button;
    const char* logged;
    bool opensLink;
  };
  for (const Case c :
       {Case{"Yes", "Yes button pressed", true}, Case{"No", "No button pressed", false}}) {
    SCOPED_TRACE(c.button);
    auto w = MainMenu();
    // With no package installed the games app counts as missing, so the press below leads to the
    // dialog instead of a sign-in.
    w->localDialogs().installedPackages.clear();
    sky::Log::ClearRecent();
    Press(*w, "SignIn");
    skytest::RunFrames(*w, 2);
    ASSERT_EQ(w->localDialogs().openDialogs().size(), 1u);
    EXPECT_EQ(TextOf(*w, "NativeDialog/Card/Title"), "Install GPG App");
    EXPECT_EQ(TextOf(*w, "NativeDialog/Card/Message"), GPGManager::kInstallMessage);
    EXPECT_EQ(TextOf(*w, "NativeDialog/Card/Yes/Label"), "Yes");
    EXPECT_EQ(TextOf(*w, "NativeDialog/Card/No/Label"), "No");
    EXPECT_FALSE(w->games().localUser().authenticated);

    // Modal: the focus keys reach the dialog's two buttons only.
    sky::UiLayout layout;
    layout.Build(*w, {1280.0f, 720.0f});
    EXPECT_TRUE(sky::UiPointerRouter::IsMenuScreen(layout));
    sky::UiPointerRouter router;
    // The first Next lands on Yes and a second one moves on to No, so the No case needs one step
    // more. The check of the focused name proves that the right button is about to be activated.
    ASSERT_TRUE(router.MoveFocus(layout, sky::UiPointerRouter::Direction::Next));
    if (std::string(c.button) == "No")
      router.MoveFocus(layout, sky::UiPointerRouter::Direction::Next);
    ASSERT_NE(router.focused(layout), nullptr);
    EXPECT_EQ(router.focused(layout)->gameObject().name, c.button);
    EXPECT_TRUE(router.ActivateFocus(layout));
    skytest::RunFrames(*w, 2);

    EXPECT_TRUE(sky::Log::Contains(c.logged));
    EXPECT_TRUE(w->localDialogs().openDialogs().empty());
    EXPECT_EQ(skytest::FindAny(*w, "NativeDialog"), nullptr)
        << "the dialog is removed after the answer";
    const auto& urls = w->app().openedUrls();
    EXPECT_EQ(urls.size(), c.opensLink ? 1u : 0u);
    // The EXPECT above does not stop the test, so the list is checked for being empty before its
    // first entry is read.
    if (c.opensLink && !urls.empty()) {
      EXPECT_EQ(urls[0], GPGManager::Instance(*w)->GamesAppStoreLink);
    }
    EXPECT_EQ(w->store().GetInt("GPGLoggedIn"), 0) << "the answer changes no game state";
  }
}

TEST(GamesServices, TheDialogOpensOnlyWebLinksAndTheBackKeyClosesIt) {
  auto w = MainMenu();
  int yes = 0, closed = 0;
  const auto id = w->dialogs().AddCompletionHandler([&](sky::MessageState s) {
    yes += s == sky::MessageState::YES;
    closed += s == sky::MessageState::CLOSED;
  });
  // The last argument is the link that goes with Yes. A link that is refused must not swallow the
  // answer: the handler still hears YES once.
  w->dialogs().Show("Title", "Message", "Go", "Stay", "file:///etc/passwd");
  skytest::RunFrames(*w, 1);
  Press(*w, "Yes");
  EXPECT_TRUE(w->app().openedUrls().empty()) << "only http and https links open";
  EXPECT_EQ(yes, 1);

  w->dialogs().Show("Title", "Message", "Go", "Stay", "");
  skytest::RunFrames(*w, 1);
  // Closing is an answer of its own: the handler gets CLOSED, and yes stays at 1.
  w->localDialogs().openDialogs().front()->Close();
  EXPECT_EQ(closed, 1);
  // The handler holds yes and closed by reference, so it must not be called once they are gone.
  // The third dialog shows that the removal took effect.
  w->dialogs().RemoveCompletionHandler(id);
  w->dialogs().Show("Title", "Message", "Go", "Stay", "");
  skytest::RunFrames(*w, 1);
  Press(*w, "Yes");
  EXPECT_EQ(yes, 1) << "a removed handler hears nothing";
}

// Puts the games services next to a level that is opened directly, without the menu before it. A
// test sets its profile values first, then calls OpenSignedIn, which loads the scene, adds the
// services, fills in the ids and signs in if asked; FinishAndClaim then completes the level. Tests
// that loop over scenes replace world in each round so that no unlock or score carries over.
class GamesLevel : public skytest::LevelTest {
 protected:
  // Opens `scene` with the run-wide services beside it, signed in or not.
  void OpenSignedIn(const std::string& scene, bool signIn) {
    if (scene == "FreeMode")
      ASSERT_TRUE(world->scenes().LoadNow(scene));
    else
      Open(scene);
    AddServices();
    // The ids the first scenes configure.
    GPGManager* gpg = skytest::FindAny(*world, "Services")->GetComponent<GPGManager>();
    gpg->LeaderboardID = kBoard;
    // Appended in order from 1, so achievement k sits at index k - 1 provided that the list was
    // empty.
    for (int k = 1; k <= 23; ++k) gpg->AchievementIDs.push_back(Achievement(k));
    Frames(2);
    if (signIn) SignIn();
  }
  void FinishAndClaim() {
    // A finish at 20.0 earns three stars in the tests below, which also unlocks achievement 10.
    // Claim has to come next, and the time after it lets the reports go out.
    FinishAt(20.0f);
    Press("Claim");
    Run(1.5);
  }
  void SignIn() {
    GPGManager::Instance(*world)->GPGSignIn();
    Frames(2);
    ASSERT_TRUE(world->games().localUser().authenticated);
  }
};

TEST_F(GamesLevel, SelectedLevelOneUnlocksTwoInEitherSetAndTheTotalWithThisLevelIsPosted) {
  for (const char* scene : {"LevelsScene", "ImpossibleStunts"}) {
    SCOPED_TRACE(scene);
    world = skytest::MakeWorld();
    // Both keys hold 1, the second level counted from 0. The rule for SelectedLevel is tried first
    // whatever the scene, so achievement 2 comes in the stunts scene as well and 3 stays locked;
    // with SelectedLevel at 0, the table of the next test expects 3 there.
    prefs().SetInt("SelectedLevel", 1);
    prefs().SetInt("SelectedLevel1", 1);
    prefs().SetInt("Score", 1000);
    OpenSignedIn(scene, true);
    FinishAndClaim();
    EXPECT_TRUE(Unlocked(*world, 2));
    EXPECT_FALSE(Unlocked(*world, 3)) << "only the first matching rule";
    EXPECT_GT(prefs().GetInt("Score"), 1000);
    const auto board = world->localGames().store().Leaderboard(kBoard);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].score, prefs().GetInt("Score"))
        << "the post includes the level just finished";
    // Three stars: the milestone of a perfect run comes with it, and the
    // first unlock shows its pop-up.
    EXPECT_TRUE(Unlocked(*world, 10));
    ASSERT_NE(world->localGames().popup(), nullptr);
  }
}

// Which of the first five each event unlocks: the first run's "Next" 1, a
// completion by the stored level (GT 2nd: 2, stunts 2nd: 3, GT 10th: 4,
// stunts 10th: 5), free roam's gift 3.
TEST_F(GamesLevel, EachEventUnlocksItsOwnAchievement) {
  // gt goes to SelectedLevel and imp to SelectedLevel1, both counted from 0, so 1 is the second
  // level and 9 the tenth. A row with both at 0 matches no completion rule, which leaves the first
  // row to the Next button and the last one to the gift.
  struct Case {
    const char* scene;
    int gt, imp, tutStates;
    int expected;
  };
  const Case cases[] = {{"LevelsScene", 0, 0, 8, 1},      {"LevelsScene", 1, 0, 16, 2},
                        {"ImpossibleStunts", 0, 1, 16, 3}, {"LevelsScene", 9, 0, 16, 4},
                        {"ImpossibleStunts", 0, 9, 16, 5}, {"FreeMode", 0, 0, 16, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.expected));
    world = skytest::MakeWorld();
    prefs().SetInt("SelectedLevel", c.gt);
    prefs().SetInt("SelectedLevel1", c.imp);
    prefs().SetInt("TutStates", c.tutStates);
    OpenSignedIn(c.scene, true);
    if (std::string(c.scene) == "FreeMode") {
      auto* fm = skyramp::freeMode::instance.get();
      ASSERT_NE(fm, nullptr);
      fm->timer = 0.05f;
      Run(0.2);
      ASSERT_NE(fm->gift.get(), nullptr);
      // Calls the reward directly instead of driving into the gift; the gift must have been placed
      // first, which the short timer above sees to.
      fm->GiftReward();
      Press("RewardOK");
    } else {
      FinishAndClaim();
      if (c.tutStates == 8) Press("Next");
    }
    Frames(2);
    // All five are checked in each round, so an event that also unlocks a neighbour fails.
    // Achievement 10, which comes with the perfect run, lies outside this range.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(Unlocked(*world, k), k == c.expected) << k;
  }
}

TEST_F(GamesLevel, NotSignedInACompletionPostsNothingAndShowsNothing) {
  // With this level a signed-in player would get achievement 2, so its absence below is down to
  // the missing sign-in.
  prefs().SetInt("SelectedLevel", 1);
  OpenSignedIn("LevelsScene", false);
  FinishAndClaim();
  world->localGames().SetPopupGravity(sky::kPopupTop);
  EXPECT_TRUE(world->localGames().store().Leaderboard(kBoard).empty());
  EXPECT_EQ(world->localGames().popup(), nullptr);
  // Signing in later sends nothing queued from before.
  SignIn();
  Frames(2);
  EXPECT_TRUE(world->localGames().store().Leaderboard(kBoard).empty());
  // Asked after the sign-in, because Unlocked reads the list of the current user.
  EXPECT_FALSE(Unlocked(*world, 2));
}

TEST(GamesServices, TheScreensListTheLeaderboardAndAllAchievementsAndClose) {
  auto w = MainMenu(1);
  skytest::RunFrames(*w, 2);
  ASSERT_TRUE(w->games().localUser().authenticated);
  // Another profile of the folder posted before this one.
  sky::GamesStore& store = w->localGames().store();
  const auto other = store.AccountFor("other", "Robin");
  ASSERT_TRUE(other);
  store.QueueScore(other->id, kBoard, 900);
  GPGManager& gpg = *GPGManager::Instance(*w);
  // Two posts by one player must give one row with the better score. With 1,200 counted the player
  // stands above Robin's 900; with 500 the order would be reversed.
  gpg.postScore(500);
  gpg.postScore(1200);
  gpg.UnlockAchievment06();
  skytest::RunFrames(*w, 2);

  Press(*w, "Leaderboard");
  skytest::RunFrames(*w, 1);
  ASSERT_NE(w->localGames().leaderboardPanel(), nullptr);
  EXPECT_EQ(TextOf(*w, "GamesLeaderboard/Card/Row1/Rank"), "1");
  EXPECT_EQ(TextOf(*w, "GamesLeaderboard/Card/Row1/Score"), "1,200")
      << "one line per profile, its best";
  EXPECT_NE(TextOf(*w, "GamesLeaderboard/Card/Row1/Name").find("(you)"), std::string::npos);
  EXPECT_EQ(TextOf(*w, "GamesLeaderboard/Card/Row2/Name"), "Robin");
  EXPECT_EQ(TextOf(*w, "GamesLeaderboard/Card/Row2/Score"), "900");
  EXPECT_EQ(skytest::FindAny(*w, "GamesLeaderboard/Card/Row3"), nullptr);
  Press(*w, "Close");
  skytest::RunFrames(*w, 1);
  EXPECT_EQ(w->localGames().leaderboardPanel(), nullptr);

  Press(*w, "Achievements");
  skytest::RunFrames(*w, 1);
  EXPECT_EQ(TextOf(*w, "GamesAchievements/Card/Subtitle"), "1 of 23 unlocked   (page 1 of 3)");
  EXPECT_EQ(TextOf(*w, "GamesAchievements/Card/Row1/Name"), GPGManager::Text(1).name);
  EXPECT_EQ(TextOf(*w, "GamesAchievements/Card/Row1/Status"), "Locked");
  EXPECT_EQ(TextOf(*w, "GamesAchievements/Card/Row6/Status").rfind("Unlocked 20", 0), 0u);
  // Every achievement has its name and description, page by page.
  std::vector<std::string> names;
  for (int page = 0; page < 3; ++page) {
    // Tries all 23 row names on each page, so the loop need not know how many rows a page holds or
    // how they are numbered there. The total of 23 names and the name of the last one are checked
    // afterwards.
    for (int k = 1; k <= 23; ++k)
      if (sky::GameObject* row =
              skytest::FindAny(*w, "GamesAchievements/Card/Row" + std::to_string(k))) {
        names.push_back(TextOf(*w, row->Path() + "/Name"));
        EXPECT_FALSE(TextOf(*w, row->Path() + "/Description").empty());
      }
    if (page < 2) {
      Press(*w, "Next");
      skytest::RunFrames(*w, 1);
    }
  }
  EXPECT_EQ(names.size(), 23u);
  EXPECT_EQ(names.back(), GPGManager::Text(23).name);
  // A dialog over the screen is the first to go back, then the screen.
  gpg.OnDialogPopUp();
  skytest::RunFrames(*w, 1);
  ASSERT_NE(sky::ServicePanel::TopmostModal(*w), nullptr);
  EXPECT_EQ(sky::ServicePanel::TopmostModal(*w)->gameObject().name, "NativeDialog");
  // Queues press and release together and runs one frame, so each call counts as one key stroke
  // and should close just one panel. After the first the achievements are on top again, and after
  // the second they are gone too.
  const auto back = [&] {  // Esc as the device sends it
    w->input().QueueKey(sky::Key::Back, true);
    w->input().QueueKey(sky::Key::Back, false);
    skytest::RunFrames(*w, 1);
  };
  back();
  EXPECT_EQ(sky::ServicePanel::TopmostModal(*w), w->localGames().achievementsPanel());
  back();
  skytest::RunFrames(*w, 1);
  EXPECT_EQ(skytest::FindAny(*w, "GamesAchievements"), nullptr);
  EXPECT_FALSE(Shown(*w, "Canvas/ExitPanel")) << "the back key went past the panels to the menu";
}

// Every widget of the screens, the dialog and the pop-up lies inside the card
// that holds it and on screen, on the screen shapes the game runs on.
TEST(GamesServices, TheServicePanelsFitTheScreenShapesTheGameRunsOn) {
  auto w = MainMenu(1);
  skytest::RunFrames(*w, 2);
  GPGManager& gpg = *GPGManager::Instance(*w);
  gpg.postScore(123456789);
  gpg.UnlockAchievment16();  // the longest description
  skytest::RunFrames(*w, 1);
  gpg.ShowAchievement();
  gpg.OnDialogPopUp();
  skytest::RunFrames(*w, 1);
  ASSERT_NE(w->localGames().popup(), nullptr);
  for (const glm::vec2 screen :
       {glm::vec2(1280, 720), glm::vec2(1024, 768), glm::vec2(2560, 1080)}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    sky::UiLayout layout;
    // The layout is computed from the scene for a given size, so one world can be measured on all
    // three shapes without being opened again.
    layout.Build(*w, screen);
    int checked = 0;
    for (const sky::UiNode& n : layout.nodes()) {
      const std::string path = n.object->Path();
      const size_t card = path.find("/Card");
      if (card == std::string::npos ||
          (path.rfind("Games", 0) != 0 && path.rfind("NativeDialog", 0) != 0))
        continue;
      const sky::ScreenRect r = n.rect;
      EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.x && r.max.y <= screen.y)
          << path;
      // Finds the card by cutting the path behind "/Card". In "GamesAchievements/Card/Row1/Name"
      // the match is at 17, and 17 + 5 characters give "GamesAchievements/Card".
      const int c = layout.Find(skytest::FindAny(*w, path.substr(0, card + 5)));
      ASSERT_GE(c, 0);
      const sky::ScreenRect cr = layout.nodes()[size_t(c)].rect;
      // Half a unit of slack allows for rounding in the layout. The check against the screen above
      // has none.
      EXPECT_TRUE(r.min.x >= cr.min.x - 0.5f && r.min.y >= cr.min.y - 0.5f &&
                  r.max.x <= cr.max.x + 0.5f && r.max.y <= cr.max.y + 0.5f)
          << path << " leaves its card";
      if (n.text) {
        // Room for the letters at their size (the renderer shrinks a text
        // that does not fit, and none of these should need it).
        EXPECT_GE(r.size().y, float(n.text->fontSize) * n.scale) << path;
      }
      ++checked;
    }
    // Guards the filter above: if the panels were renamed or did not open, the loop would skip all
    // nodes and pass without having checked anything.
    EXPECT_GT(checked, 40);
  }
}

// Two profiles of one folder, each signed in from its own "Main", post to the
// one leaderboard in the shared games file; each sees both, its own marked.
TEST(GamesServices, TwoProfilesOfAFolderPostToOneLeaderboard) {
  const std::string file = skytest::TempDir() + "/games.db";
  // Builds a world by hand because the games file and the profile key are options of the
  // constructor. Both worlds use the same file and the same user name, so only the profile key
  // tells the two accounts apart. The name and the stored flag are set before "Main" loads, since
  // its start signs in.
  const auto open = [&](const std::string& profile) {
    skytest::RegisterAll();
    sky::WorldOptions options;
    options.seed = 1;
    options.games = sky::GamesStore::Open(file);
    options.profileKey = profile;
    auto w = std::make_unique<sky::World>(std::move(options));
    w->scenes().LoadBuildList();
    w->localGames().userName = "Sam";
    w->store().SetInt("TutStates", 16);
    w->store().SetInt("GPGLoggedIn", 1);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void and this
    // lambda returns the world.
    EXPECT_TRUE(w->scenes().LoadNow("Main"));
    skytest::RunFrames(*w, 3);
    EXPECT_TRUE(w->games().localUser().authenticated) << profile;
    return w;
  };
  // One game at a time here (the kill sweep of the file runs two at once).
  auto first = open("profile");
  GPGManager::Instance(*first)->postScore(700);
  skytest::RunFrames(*first, 1);
  // Closes the first game before the second opens the file; the 700 must then come from the file
  // and not from memory.
  first.reset();
  auto second = open("second");
  GPGManager::Instance(*second)->postScore(900);
  skytest::RunFrames(*second, 1);
  Press(*second, "Leaderboard");
  skytest::RunFrames(*second, 1);
  EXPECT_EQ(TextOf(*second, "GamesLeaderboard/Card/Row1/Name"), "Sam (second)  (you)");
  EXPECT_EQ(TextOf(*second, "GamesLeaderboard/Card/Row1/Score"), "900");
  EXPECT_EQ(TextOf(*second, "GamesLeaderboard/Card/Row2/Name"), "Sam");
  EXPECT_EQ(TextOf(*second, "GamesLeaderboard/Card/Row2/Score"), "700");
  EXPECT_EQ(TextOf(*second, "GamesLeaderboard/Card/Subtitle"), "Your rank: 1 of 2");
}

// The SIGN IN button says who is signed in and goes; a failed one says so.
TEST(GamesServices, ASignInThePlayerAskedForSaysWhoIsSignedIn) {
  auto w = MainMenu();
  // Failure and success run in one world, so the failed try must leave the button in place and a
  // second press possible.
  w->localGames().signInFails = true;
  Press(*w, "SignIn");
  skytest::RunFrames(*w, 2);
  EXPECT_TRUE(w->notices().Contains("Sign-in failed")) << "a failed sign-in says nothing";
  EXPECT_TRUE(Shown(*w, "Canvas/MainBg/SignIn"));

  w->localGames().signInFails = false;
  Press(*w, "SignIn");
  skytest::RunFrames(*w, 2);
  ASSERT_TRUE(w->games().localUser().authenticated);
  EXPECT_TRUE(w->notices().Contains("Signed in as " + w->games().localUser().displayName));
  EXPECT_FALSE(Shown(*w, "Canvas/MainBg/SignIn"));
}

// Signed out, LEADERBOARD and ACHIEVEMENTS offer the sign-in; "Sign in" signs
// in and opens the screen, "Not now" leaves the player signed out.
TEST(GamesServices, SignedOutTheScreenButtonsOfferTheSignInFirst) {
  struct Case {
    const char* button;
    const char* answer;
    bool opens;
  };
  for (const Case c : {Case{"Leaderboard", "Yes", true}, Case{"Achievements", "Yes", true},
                       Case{"Leaderboard", "No", false}}) {
    SCOPED_TRACE(std::string(c.button) + " " + c.answer);
    auto w = MainMenu(0);
    Press(*w, c.button);
    skytest::RunFrames(*w, 2);
    ASSERT_EQ(w->localDialogs().openDialogs().size(), 1u) << "the button did nothing";
    EXPECT_EQ(TextOf(*w, "NativeDialog/Card/Title"), "Sign in");
    // The button's object is still called "Yes" while its label reads "Sign in", which is why the
    // press below goes by the object name.
    EXPECT_EQ(TextOf(*w, "NativeDialog/Card/Yes/Label"), "Sign in");
    Press(*w, c.answer);
    skytest::RunFrames(*w, 2);
    EXPECT_EQ(w->games().localUser().authenticated, c.opens);
    const bool board = std::string(c.button) == "Leaderboard";
    // Only the screen that was asked for may open: a Yes after Leaderboard leaves the achievements
    // closed, and a No leaves both closed.
    EXPECT_EQ(w->localGames().leaderboardPanel() != nullptr, c.opens && board);
    EXPECT_EQ(w->localGames().achievementsPanel() != nullptr, c.opens && !board);
    EXPECT_EQ(w->notices().Contains("Signed in as"), c.opens);
    EXPECT_EQ(Shown(*w, "Canvas/MainBg/SignIn"), !c.opens);
    EXPECT_TRUE(w->app().openedUrls().empty());
  }
}

TEST(GamesServices, NotSignedInTheScreensAndUnlocksAreSkipped) {
  auto w = MainMenu(0);
  // Called on the manager directly, these skip quietly; the offer to sign in belongs to the menu's
  // buttons.
  GPGManager::Instance(*w)->ShowLeaderboard();
  GPGManager::Instance(*w)->ShowAchievement();
  GPGManager::Instance(*w)->UnlockAchievment01();
  skytest::RunFrames(*w, 2);
  EXPECT_EQ(w->localGames().leaderboardPanel(), nullptr);
  EXPECT_EQ(w->localGames().achievementsPanel(), nullptr);
  // Nothing may be left waiting either, or a later sign-in could send it.
  EXPECT_FALSE(w->localGames().store().HasPendingWrites());
}

TEST(GamesServices, BuyingCarsInTheGarageUnlocksSixToNineAndTheFiveCarMilestone) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) {
    p.SetInt("TutStates", 16);
    p.SetInt("GPGLoggedIn", 1);
    p.SetInt("Score", 0);
    p.SetInt("earn", 1000000);
  });
  ASSERT_TRUE(w->games().localUser().authenticated);
  Press(*w, "Play");
  // Each round moves one car to the right and buys it, so round n reaches car n. Car n unlocks
  // achievement 5 + n: car 1 gives 6 and car 4 gives 9.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    Press(*w, "RightArrow");
    Press(*w, "Select");
    Press(*w, "UnlockYes");
    skytest::RunFrames(*w, 1);
    EXPECT_EQ(w->store().GetInt("UnlockVehical" + std::to_string(n)), 1);
    EXPECT_TRUE(Unlocked(*w, 5 + n));
    // Checked in each round, so an unlock that comes a car too early fails as well as one that is
    // missing after the fourth purchase.
    EXPECT_EQ(Unlocked(*w, 22), n == 4) << "five cars with car 0";
  }
  EXPECT_TRUE(Unlocked(*w, 21)) << "still far more than 25,000 coins";
  EXPECT_FALSE(Unlocked(*w, 23));
}

}  // namespace
