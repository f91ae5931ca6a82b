// SPDX-License-Identifier: GPL-3.0-or-later
// What the game needs from a games service (sign-in, one leaderboard,
// achievements, the service's own screens and pop-ups) and from the native
// two-button dialogs. The built-in implementations are local: see
// local_games_service.h and local_native_dialogs.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sky {

// The player as the games service knows them.
struct GamesUser {
  std::string id;           // made by the service, empty until the first sign-in
  std::string displayName;  // what its screens show
  bool authenticated = false;
};

// An achievement as the game defines it (its id is the one the game reports to).
struct AchievementInfo {
  std::string id;
  std::string name;
  std::string description;  // one line
};

// Where the service's own pop-ups appear (gravity values).
constexpr int kPopupTop = 48;
constexpr int kPopupBottom = 80;

class GamesServices {
 public:
  using Done = std::function<void(bool success)>;
  virtual ~GamesServices() = default;

  // Makes this the platform's social provider. The game calls it at start and
  // again before each sign-in; calling it again changes nothing.
  virtual void Activate() = 0;
  virtual bool active() const = 0;
  virtual const GamesUser& localUser() const = 0;
  // Signs the local user in; `done` runs once with the outcome.
  virtual void Authenticate(Done done) = 0;
  // A score for one leaderboard; `done` runs once it is stored (or has failed).
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, Done done) = 0;
  // A new best run of a level (`level`: its best-time id, such as "GT1"), its
  // splits by checkpoint (negative: none) and its ghost recording, for a
  // shared leaderboard; nothing happens when no scores server is set.
  virtual void ReportBestRun(const std::string& level, float seconds,
                             const std::vector<float>& splits, const std::string& ghost) = 0;
  // Progress 0..100 for one achievement; 100 unlocks it.
  virtual void ReportProgress(const std::string& achievementId, double progress, Done done) = 0;
  virtual void ShowAchievementsUI() = 0;
  // Best runs are shared with a scores server (the level boards are its).
  virtual bool sharesRuns() const = 0;
  // One leaderboard's screen; a level's id shows the scores server's board
  // when one is set and has answered.
  virtual void ShowLeaderboardUI(const std::string& leaderboardId) = 0;
  virtual void SetPopupGravity(int gravity) = 0;

  // The game's list of achievements, with names and descriptions for the screens.
  virtual void DefineAchievements(std::vector<AchievementInfo> achievements) = 0;
};

// The answer of a native dialog.
enum class MessageState {
  OK = 0,
  YES = 1,
  NO = 2,
  RATED = 3,
  REMIND = 4,
  DECLINED = 5,
  CLOSED = 6
};

class NativeDialogs {
 public:
  using Handler = std::function<void(MessageState)>;
  using HandlerId = int;
  virtual ~NativeDialogs() = default;

  // Creates and shows a dialog; when `url` is not empty, the yes button opens
  // it before YES is reported. Returns the dialog's id.
  virtual int Show(const std::string& title, const std::string& message,
                   const std::string& yesButton, const std::string& noButton,
                   const std::string& url) = 0;
  // The shared completion event: every handler hears every dialog's answer.
  virtual HandlerId AddCompletionHandler(Handler handler) = 0;
  virtual void RemoveCompletionHandler(HandlerId id) = 0;
  // Whether an app package is installed (and can be launched).
  virtual bool IsAppInstalled(const std::string& package) const = 0;
};

}  // namespace sky
