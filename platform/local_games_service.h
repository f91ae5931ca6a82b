// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in games service: no outside service. Accounts, scores and
// achievement progress live in a GamesStore (the games file beside the
// profiles, or memory); its leaderboard and achievements screens are modal
// panels and its unlock notice a small pop-up, all drawn by the game's own UI.
//
// Sign-in asks nothing on the desktop: the account of this profile is made on
// the first sign-in, named after the desktop user. It fails only when
// `signInFails` says so (a setting, or the harness). Reports are stored at the
// end of the frame they were made in, and their callbacks run then.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/games_services.h"
#include "platform/games_store.h"
#include "platform/object.h"
#include "platform/scores_sync.h"

namespace sky {

class ServicePanel;
class World;

class LocalGamesService final : public GamesServices {
 public:
  // The package under which the built-in service counts as installed.
  static constexpr const char* kAppPackage = "skyramp.games";
  static constexpr int kRowsPerPage = 8;

  // `profileKey` tells this profile's account from the others in the file
  // (the profile's file name).
  LocalGamesService(World& world, std::unique_ptr<GamesStore> store, std::string profileKey);
  ~LocalGamesService() override;

  void Activate() override { active_ = true; }
  bool active() const override { return active_; }
  const GamesUser& localUser() const override { return user_; }
  void Authenticate(Done done) override;
  void ReportScore(int64_t score, const std::string& leaderboardId, Done done) override;
  void ReportBestRun(const std::string& level, float seconds, const std::vector<float>& splits,
                     const std::string& ghost) override;
  void ReportProgress(const std::string& achievementId, double progress, Done done) override;
  void ShowAchievementsUI() override;
  bool sharesRuns() const override { return scores_ != nullptr; }
  void ShowLeaderboardUI(const std::string& leaderboardId) override;
  void SetPopupGravity(int gravity) override { popupGravity_ = gravity; }
  void DefineAchievements(std::vector<AchievementInfo> achievements) override;

  // Stores what was reported this frame and runs the callbacks (end of frame).
  void EndOfFrame();

  bool signInFails = false;
  // The desktop user's name (the login's full name, else its user name).
  static std::string DesktopUserName();
  std::string userName = DesktopUserName();

  GamesStore& store() { return *store_; }
  // Shares best runs with the scores server at `url` from now on (and
  // replaces any server set before); none: offline again.
  void ConnectScoresServer(const ScoresServerUrl& url, std::unique_ptr<ScoresTransport> transport,
                           ScoresSync::Options options);
  void DisconnectScoresServer() { scores_.reset(); }
  // How the game reaches a scores server from now on (the app's HTTP client;
  // tests give their own), and the options every connection starts from.
  void SetScoresTransport(ScoresTransportFactory factory, ScoresSync::Options defaults);
  // Shares runs with the server at `address` (none when empty: offline);
  // false, with `error` saying why, for a bad address or a build that cannot
  // reach one. The same server again keeps its connection.
  bool UseScoresServer(const std::string& address, std::string& error);
  bool canReachScoresServers() const { return scoresFactory_ != nullptr; }
  ScoresSync::Options& scoresDefaults() { return scoresDefaults_; }
  ScoresSync* scores() const { return scores_.get(); }
  int popupGravity() const { return popupGravity_; }
  // The open screen of each kind, or null.
  ServicePanel* leaderboardPanel() const;
  ServicePanel* achievementsPanel() const;
  ServicePanel* popup() const;

 private:
  struct Callback {
    Done done;
    bool ok;
  };
  void BuildLeaderboard(const std::string& leaderboardId, int page);
  bool BuildServerLeaderboard(ServicePanel& panel, const std::string& leaderboardId, int page);
  void PumpScores();
  void BuildAchievements(int page);
  void ShowPopup(const AchievementInfo& achievement);
  const AchievementInfo* Definition(const std::string& id) const;

  World& world_;
  std::unique_ptr<GamesStore> store_;
  std::string profileKey_;
  bool active_ = false;
  GamesUser user_;
  int popupGravity_ = kPopupTop;
  std::vector<AchievementInfo> achievements_;
  std::vector<Callback> ready_;       // answered at the end of this frame
  std::vector<Done> writeCallbacks_;  // one per queued store write, in order
  Ref<ServicePanel> leaderboard_;
  std::string leaderboardId_;  // of the open leaderboard
  int leaderboardPage_ = 0;
  int pageFocus_ = -1;  // the page button last pressed on a list screen
  std::unique_ptr<ScoresSync> scores_;
  ScoresTransportFactory scoresFactory_;
  ScoresSync::Options scoresDefaults_;
  Ref<ServicePanel> achievementsScreen_;
  Ref<ServicePanel> popup_;
};

}  // namespace sky
