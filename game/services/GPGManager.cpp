/*
 * Joins the game to the platform's games services through one object that survives scene changes.
 * A screen asked for while signed out is remembered in offered_ and offerSignedIn_, and a dialog
 * asks the player; the answer comes back through the handler that OnEnable registers, and a yes
 * runs SignInAsked, SignIn and then Open. A successful sign-in also checks the profile for
 * milestones, which makes up for goals reached while signed out. Scores and unlocks are checked
 * against the live sign-in state just before they are sent.
 */
#include "game/services/GPGManager.h"

#include <array>
#include <string>
#include <utility>

#include "game/services/NativeDialog.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {
namespace {

// Achievements 1 to 9 come with the game's events; 10 to 23 are the
// milestones of UnlockEarnedMilestones. Kept in English (the games service
// stores them so); translated where they are shown.
constexpr std::array<GPGManager::AchievementText, 23> kTexts = {{
    {sky::TrLater("Road Trained"), sky::TrLater("Finish the guided first run.")},
    {sky::TrLater("Second Gear"), sky::TrLater("Finish level 2 of the GT racing set.")},
    {sky::TrLater("Stunt Starter"), sky::TrLater("Finish impossible level 2, or claim a free-roam gift.")},
    {sky::TrLater("Double Digits"), sky::TrLater("Finish level 10 of the GT racing set.")},
    {sky::TrLater("Impossible Ten"), sky::TrLater("Finish level 10 of the impossible-stunts set.")},
    {sky::TrLater("New Wheels"), sky::TrLater("Buy the second car in the garage.")},
    {sky::TrLater("Two Car Garage"), sky::TrLater("Buy the third car in the garage.")},
    {sky::TrLater("Fleet Starter"), sky::TrLater("Buy the fourth car in the garage.")},
    {sky::TrLater("Fleet Owner"), sky::TrLater("Buy the fifth car in the garage.")},
    {sky::TrLater("Perfect Run"), sky::TrLater("Earn three stars on any level.")},
    {sky::TrLater("GT Regular"), sky::TrLater("Finish ten levels of the GT racing set.")},
    {sky::TrLater("Stunt Regular"), sky::TrLater("Finish ten levels of the impossible-stunts set.")},
    {sky::TrLater("GT Champion"), sky::TrLater("Earn a star on the last GT racing level.")},
    {sky::TrLater("Stunt Champion"), sky::TrLater("Earn a star on the last impossible-stunts level.")},
    {sky::TrLater("GT Perfectionist"), sky::TrLater("Three stars on all fifteen GT racing levels.")},
    {sky::TrLater("Stunt Perfectionist"), sky::TrLater("Three stars on all fifteen impossible levels.")},
    {sky::TrLater("Star Collector"), sky::TrLater("Collect 25 stars.")},
    {sky::TrLater("Star Hoarder"), sky::TrLater("Collect 100 stars.")},
    {sky::TrLater("High Scorer"), sky::TrLater("Reach a total score of 5,000.")},
    {sky::TrLater("Score Legend"), sky::TrLater("Reach a total score of 20,000.")},
    {sky::TrLater("Nest Egg"), sky::TrLater("Hold 25,000 coins at once.")},
    {sky::TrLater("Collector"), sky::TrLater("Own five cars.")},
    {sky::TrLater("Full Garage"), sky::TrLater("Own all ten cars.")},
}};

// Ends the score and achievement reports: a failed one is only logged here, not sent again.
void LogResult(const char* what, bool ok) {
  sky::Log::Debug(what, ok ? " succeeded" : " failed");
}

}  // namespace

// k counts from 1, so 1 reads entry 0 and 23 reads entry 22. Any other k, such as 0 or 24, gives a
// pair of empty texts; that pair is static, so the returned reference stays valid.
const GPGManager::AchievementText& GPGManager::Text(int k) {
  static const AchievementText unknown{"", ""};
  return k >= 1 && k <= 23 ? kTexts[static_cast<size_t>(k - 1)] : unknown;
}

// May run before the object's own Awake. The object recorded here then finds itself in _instance
// and stays, instead of taking itself for a second copy.
sky::Ref<GPGManager> GPGManager::Instance(sky::World& world) {
  if (!_instance) {
    if (GPGManager* found = world.FindObjectOfType<GPGManager>()) {
      _instance = found;
      world.DontDestroyOnLoad(&found->gameObject());
    }
  }
  return _instance;
}

void GPGManager::Awake() {
  // First copy wins: the copy in a scene loaded again removes itself.
  if (_instance && _instance.get() != this) {
    world().Destroy(&gameObject());
  } else {
    _instance = this;
    world().DontDestroyOnLoad(&gameObject());
  }
  sky::ProfileStore& prefs = world().store();
  // Only a missing key is set to 0, so the 1 stored by an earlier sign-in survives the next start.
  if (!prefs.HasKey("GPGLoggedIn")) prefs.SetInt("GPGLoggedIn", 0);
}

// A handler id of 0 means that none is registered. The guard keeps a second call from adding
// another handler, which would deliver each answer twice. The handler holds a Ref and tests it, so
// an answer that comes after this object is gone is ignored.
void GPGManager::OnEnable() {
  if (dialogHandler_) return;
  sky::Ref<GPGManager> self(this);
  dialogHandler_ = world().dialogs().AddCompletionHandler([self](sky::MessageState state) {
    if (GPGManager* g = self.get()) g->OnDialogPopupComplete(state);
  });
}

// The id must go back to 0, or the next OnEnable would return early and the dialog answers would
// no longer arrive.
void GPGManager::OnDisable() {
  if (!dialogHandler_) return;
  world().dialogs().RemoveCompletionHandler(dialogHandler_);
  dialogHandler_ = 0;
}

// Pairs each id with the text at the same index and stops at the shorter list: with 20 ids, the
// last three of the 23 texts are not defined. The order of AchievementIDs therefore has to match
// kTexts.
void GPGManager::Start() {
  sky::GamesServices& games = world().games();
  std::vector<sky::AchievementInfo> list;
  for (size_t i = 0; i < AchievementIDs.size() && i < kTexts.size(); ++i)
    list.push_back({AchievementIDs[i], kTexts[i].name, kTexts[i].description});
  games.DefineAchievements(std::move(list));
  games.Activate();
}

// Asks the service itself rather than reading "GPGLoggedIn", which records that a sign-in once
// succeeded and not that the player is signed in now.
bool GPGManager::SignedIn() {
  return world().games().localUser().authenticated;
}

// Passes no callback, so a failed attempt leaves just a log line. A missing games app still brings
// up the install prompt.
void GPGManager::GPGSignIn() {
  SignIn({});
}

// Common path of the quiet and the asked-for sign-in. When the games app is missing it shows the
// install prompt and returns without calling `done`, so callers must not count on an answer.
void GPGManager::SignIn(std::function<void(bool)> done) {
  if (!IsAppInstalled(GamesAppPackage)) {
    OnDialogPopUp();
    return;
  }
  sky::GamesServices& games = world().games();
  games.Activate();
  // The world is captured apart from the Ref: the result is still stored and `done` still runs if
  // this object is gone by then, and only the milestone check is left out.
  sky::World* w = &world();
  sky::Ref<GPGManager> self(this);
  games.Authenticate([w, self, done = std::move(done)](bool success) {
    if (success) {
      w->store().SetInt("GPGLoggedIn", 1);
      w->games().SetPopupGravity(kPopupGravity);
      if (GPGManager* g = self.get()) g->UnlockEarnedMilestones();
    } else {
      sky::Log::Debug("Login Failed");
    }
    // GPGSignIn hands in an empty function, and calling an empty std::function throws.
    if (done) done(success);
  });
}

// Neither notice appears when the games app is missing, since SignIn then drops this callback; the
// install prompt is all the player sees.
void GPGManager::SignInAsked(std::function<void()> signedIn) {
  sky::World* w = &world();
  SignIn([w, signedIn = std::move(signedIn)](bool success) {
    if (!success) {
      w->notices().Show(sky::Tr("Sign-in failed: try again later"));
      return;
    }
    // The service may give no display name, in which case the notice leaves the name out.
    const std::string& name = w->games().localUser().displayName;
    w->notices().Show(name.empty() ? std::string(sky::Tr("Signed in"))
                                   : sky::Fill(sky::Tr("Signed in as %1"), {name}));
    if (signedIn) signedIn();
  });
}

// `signedIn` belongs to the offer only. For a player who is already signed in the screen opens at
// once and the callback is dropped without being run; OpenAchievements does the same.
void GPGManager::OpenLeaderboard(std::function<void()> signedIn) {
  if (SignedIn())
    Open(Screen::Leaderboard);
  else
    OfferSignIn(Screen::Leaderboard, std::move(signedIn));
}

void GPGManager::OpenAchievements(std::function<void()> signedIn) {
  if (SignedIn())
    Open(Screen::Achievements);
  else
    OfferSignIn(Screen::Achievements, std::move(signedIn));
}

// Holds one offer at a time, so a new one replaces the last. The target is stored before the
// dialog is shown, so that an answer finds it in place.
void GPGManager::OfferSignIn(Screen screen, std::function<void()> signedIn) {
  offered_ = screen;
  offerSignedIn_ = std::move(signedIn);
  NativeDialog dialog(sky::Tr("Sign in"),
                      screen == Screen::Leaderboard
                          ? sky::Tr("Sign in to the games service to see the leaderboard?")
                          : sky::Tr("Sign in to the games service to see your achievements?"),
                      sky::Tr("Sign in"), sky::Tr("Not now"));
  dialog.init(world().dialogs());
}

// Screen::None opens nothing. Both calls test the sign-in again, so this does nothing for a player
// who is signed out.
void GPGManager::Open(Screen screen) {
  if (screen == Screen::Leaderboard) ShowLeaderboard();
  if (screen == Screen::Achievements) ShowAchievement();
}

bool GPGManager::IsAppInstalled(const std::string& bundleID) {
  return world().dialogs().IsAppInstalled(bundleID);
}

// Leaves offered_ alone, so the answer to this prompt is not taken for a sign-in offer. Its link
// goes along with the dialog.
void GPGManager::OnDialogPopUp() {
  NativeDialog dialog(sky::Tr(kInstallTitle), sky::Tr(kInstallMessage));
  dialog.SetUrlString(GamesAppStoreLink);
  dialog.init(world().dialogs());
}

// Hears the answers of all dialogs on the shared event, not just those opened here, so the button
// alone does not tell what was asked.
void GPGManager::OnDialogPopupComplete(sky::MessageState state) {
  if (state == sky::MessageState::YES)
    sky::Log::Debug("Yes button pressed");
  else if (state == sky::MessageState::NO)
    sky::Log::Debug("No button pressed");
  // The answer to a sign-in offer: yes signs in, then opens the screen.
  const Screen offered = std::exchange(offered_, Screen::None);
  // Both fields are emptied before anything is done with them. If the sign-in then brings up the
  // install prompt, a yes to that finds Screen::None and does not start another sign-in.
  std::function<void()> signedIn = std::exchange(offerSignedIn_, {});
  // A no drops the stored offer as well, since the exchanges above have already cleared it.
  if (offered == Screen::None || state != sky::MessageState::YES) return;
  sky::Ref<GPGManager> self(this);
  SignInAsked([self, offered, signedIn = std::move(signedIn)] {
    if (signedIn) signedIn();
    if (GPGManager* g = self.get()) g->Open(offered);
  });
}

void GPGManager::postScore(int score) {
  if (!SignedIn()) return;
  world().games().ReportScore(static_cast<int64_t>(score), LeaderboardID,
                              [](bool ok) { LogResult("games: score post", ok); });
}

void GPGManager::ShowLeaderboard() {
  if (SignedIn()) world().games().ShowLeaderboardUI(LeaderboardID);
}

void GPGManager::ShowAchievement() {
  if (SignedIn()) world().games().ShowAchievementsUI();
}

// The sign-in test comes first, so a bad k is reported only for a signed-in player. With 9 ids
// listed, k = 9 reads index 8 and k = 10 logs an error. The test for k < 1 is needed for 0, which
// would pass the size test and then index with k - 1.
void GPGManager::Unlock(int k) {
  if (!SignedIn()) return;
  if (k < 1 || static_cast<size_t>(k) > AchievementIDs.size()) {
    sky::Log::Error("GPGManager: no achievement id for achievement ", k, " (the scene lists ",
                    AchievementIDs.size(), ")");
    return;
  }
  world().games().ReportProgress(AchievementIDs[static_cast<size_t>(k - 1)], 100.0,
                                 [](bool ok) { LogResult("games: achievement unlock", ok); });
}

// Works from the stored profile alone and keeps no note of what was already sent, so each call
// reports every goal that holds, old ones included. This makes it fit to call at any time after
// the profile has been updated.
void GPGManager::UnlockEarnedMilestones() {
  if (!SignedIn()) return;
  const sky::ProfileStore& prefs = world().store();
  // Adds each comparison as 0 or 1 over the keys prefix1 to prefix15, so the result runs from 0 to
  // 15 and the == 15 tests below mean the full set.
  const auto threeStars = [&](const char* prefix) {
    int count = 0;
    for (int n = 1; n <= 15; ++n) count += prefs.GetInt(prefix + std::to_string(n)) >= 3;
    return count;
  };
  const int gtThree = threeStars("LevelStar");
  const int impThree = threeStars("LevelIMP");
  int cars = 1;  // car 0 is always owned
  // Four stored unlocks give 1 + 4 = 5 cars and reach achievement 22; all nine give 10 and reach
  // 23 too.
  for (int n = 1; n <= 9; ++n) cars += prefs.GetInt("UnlockVehical" + std::to_string(n)) == 1;
  const int stars = prefs.GetInt("TotalStars");
  const int score = prefs.GetInt("Score");

  // One three-star level in either set is enough.
  if (gtThree + impThree > 0) UnlockAchievment10();
  // "Unlock" counts the finished levels of a set (the next one is open).
  if (prefs.GetInt("Unlock") >= 10) UnlockAchievment11();
  // "Unlock1" is the matching count for the impossible-stunts set.
  if (prefs.GetInt("Unlock1") >= 10) UnlockAchievment12();
  if (prefs.GetInt("LevelStar15") >= 1) UnlockAchievment13();
  if (prefs.GetInt("LevelIMP15") >= 1) UnlockAchievment14();
  if (gtThree == 15) UnlockAchievment15();
  if (impThree == 15) UnlockAchievment16();
  if (stars >= 25) UnlockAchievment17();
  if (stars >= 100) UnlockAchievment18();
  // The steps add up rather than exclude each other: a score of 20,000 passes this test and the
  // next, so both are reported.
  if (score >= 5000) UnlockAchievment19();
  if (score >= 20000) UnlockAchievment20();
  if (prefs.GetInt("earn") >= 25000) UnlockAchievment21();
  if (cars >= 5) UnlockAchievment22();
  if (cars >= 10) UnlockAchievment23();
}

// The numbered methods take no argument, so they can be registered by name in Describe. Each goes
// through Unlock and so shares its sign-in and range checks.
void GPGManager::UnlockAchievment01() {
  Unlock(1);
}
void GPGManager::UnlockAchievment02() {
  Unlock(2);
}
void GPGManager::UnlockAchievment03() {
  Unlock(3);
}
void GPGManager::UnlockAchievment04() {
  Unlock(4);
}
void GPGManager::UnlockAchievment05() {
  Unlock(5);
}
void GPGManager::UnlockAchievment06() {
  Unlock(6);
}
void GPGManager::UnlockAchievment07() {
  Unlock(7);
}
void GPGManager::UnlockAchievment08() {
  Unlock(8);
}
void GPGManager::UnlockAchievment09() {
  Unlock(9);
}
// From here to 23 the methods serve UnlockEarnedMilestones; a changed number here must be matched
// there and in kTexts.
void GPGManager::UnlockAchievment10() {
  Unlock(10);
}
void GPGManager::UnlockAchievment11() {
  Unlock(11);
}
void GPGManager::UnlockAchievment12() {
  Unlock(12);
}
void GPGManager::UnlockAchievment13() {
  Unlock(13);
}
void GPGManager::UnlockAchievment14() {
  Unlock(14);
}
void GPGManager::UnlockAchievment15() {
  Unlock(15);
}
void GPGManager::UnlockAchievment16() {
  Unlock(16);
}
void GPGManager::UnlockAchievment17() {
  Unlock(17);
}
void GPGManager::UnlockAchievment18() {
  Unlock(18);
}
void GPGManager::UnlockAchievment19() {
  Unlock(19);
}
void GPGManager::UnlockAchievment20() {
  Unlock(20);
}
void GPGManager::UnlockAchievment21() {
  Unlock(21);
}
void GPGManager::UnlockAchievment22() {
  Unlock(22);
}
void GPGManager::UnlockAchievment23() {
  Unlock(23);
}

// The scene's values reach the fields through these names, so a renamed string must be changed in
// the scene data too. Of the numbered unlocks, four are registered; the others are reached by
// direct calls.
void GPGManager::Describe(sky::ClassInfo<GPGManager>& c) {
  c.field("LeaderboardID", &GPGManager::LeaderboardID)
      .field("AchievementIDs", &GPGManager::AchievementIDs)
      .field("GamesAppPackage", &GPGManager::GamesAppPackage)
      .field("GamesAppStoreLink", &GPGManager::GamesAppStoreLink)
      .method("GPGSignIn", &GPGManager::GPGSignIn)
      .method("ShowLeaderboard", &GPGManager::ShowLeaderboard)
      .method("ShowAchievement", &GPGManager::ShowAchievement)
      .method("postScore", &GPGManager::postScore)
      .method("OnDialogPopUp", &GPGManager::OnDialogPopUp)
      .method("UnlockEarnedMilestones", &GPGManager::UnlockEarnedMilestones)
      .method("UnlockAchievment01", &GPGManager::UnlockAchievment01)
      .method("UnlockAchievment02", &GPGManager::UnlockAchievment02)
      .method("UnlockAchievment03", &GPGManager::UnlockAchievment03)
      .method("UnlockAchievment06", &GPGManager::UnlockAchievment06);
}

}  // namespace skyramp
