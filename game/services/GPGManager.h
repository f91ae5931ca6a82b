// SPDX-License-Identifier: GPL-3.0-or-later
// The one wrapper over the games services (sign-in, leaderboard, achievements)
// and the front of the install prompt. It lives for the whole run and is
// reached through Instance(). Reports and screens need a signed-in player;
// without one they are skipped silently and nothing is queued.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/games_services.h"
#include "platform/local_games_service.h"
#include "platform/object.h"
#include "platform/translate.h"

namespace skyramp {

class GPGManager : public sky::Behaviour {
 public:
  // The live wrapper: finds one in the loaded scenes when none is recorded and
  // keeps it across scene changes. Null when no scene has one: callers check.
  static sky::Ref<GPGManager> Instance(sky::World& world);
  static inline sky::Ref<GPGManager> _instance;
  // Where the unlock pop-ups show once signed in: at the top, clear of the
  // advert banner, the first-run hints and the panels' buttons at the bottom.
  static constexpr int kPopupGravity = sky::kPopupTop;

  std::string LeaderboardID;
  std::vector<std::string> AchievementIDs;  // entry k-1 belongs to achievement k
  // The package of the games app that sign-in needs, and its store page
  // (the scene sets both; these are the desktop's).
  std::string GamesAppPackage = sky::LocalGamesService::kAppPackage;
  std::string GamesAppStoreLink = "https://skyramp.example/games-app";

  // Title and message of the prompt shown when the games app is missing.
  static constexpr const char* kInstallTitle = sky::TrLater("Install GPG App");
  static constexpr const char* kInstallMessage =
      sky::TrLater("Do you want to install the games app to use Achievements and Leaderboard?");

  // Name and one-line description of achievement k (1..23).
  struct AchievementText {
    const char* name;
    const char* description;
  };
  static const AchievementText& Text(int k);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // The quiet sign-in (at start, for a player who signed in before).
  void GPGSignIn();
  // A sign-in the player asked for: a notice says who is signed in, or that
  // it failed; `signedIn` runs once it succeeds.
  void SignInAsked(std::function<void()> signedIn = {});
  // The menu's two screen buttons. Signed out, they offer the sign-in first
  // and open their screen once it succeeds (after `signedIn`).
  void OpenLeaderboard(std::function<void()> signedIn = {});
  void OpenAchievements(std::function<void()> signedIn = {});
  bool IsAppInstalled(const std::string& bundleID);
  void OnDialogPopUp();
  void OnDialogPopupComplete(sky::MessageState state);
  void postScore(int score);
  void ShowLeaderboard();
  void ShowAchievement();
  void UnlockAchievment01();
  void UnlockAchievment02();
  void UnlockAchievment03();
  void UnlockAchievment04();
  void UnlockAchievment05();
  void UnlockAchievment06();
  void UnlockAchievment07();
  void UnlockAchievment08();
  void UnlockAchievment09();
  void UnlockAchievment10();
  void UnlockAchievment11();
  void UnlockAchievment12();
  void UnlockAchievment13();
  void UnlockAchievment14();
  void UnlockAchievment15();
  void UnlockAchievment16();
  void UnlockAchievment17();
  void UnlockAchievment18();
  void UnlockAchievment19();
  void UnlockAchievment20();
  void UnlockAchievment21();
  void UnlockAchievment22();
  void UnlockAchievment23();

  // Unlocks achievements 10 to 23 whose goals the profile has reached (stars,
  // finished levels, score, coins, cars owned). Called after a level is
  // completed, a car is bought and a sign-in succeeds.
  void UnlockEarnedMilestones();

  static void Describe(sky::ClassInfo<GPGManager>& c);

 private:
  // Reports progress 100 for achievement k (1-based).
  void Unlock(int k);
  bool SignedIn();
  void SignIn(std::function<void(bool)> done);
  enum class Screen { None, Leaderboard, Achievements };
  void OfferSignIn(Screen screen, std::function<void()> signedIn);
  void Open(Screen screen);

  sky::NativeDialogs::HandlerId dialogHandler_ = 0;
  // The screen whose sign-in offer is up; its answer opens it.
  Screen offered_ = Screen::None;
  std::function<void()> offerSignedIn_;
};

}  // namespace skyramp
