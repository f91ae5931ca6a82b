// SPDX-License-Identifier: GPL-3.0-or-later
// The level session controller of "LevelsScene" and "ImpossibleStunts": starts
// the chosen level with the chosen car, runs the clock, rates the finish and
// pays the reward, pauses and fails the level, and dispatches the level's
// buttons by their object names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

struct PlayerTrackRun;

class GamePlay : public sky::Behaviour {
 public:
  // --- scene content ------------------------------------------------------------
  std::vector<sky::Ref<sky::GameObject>> vehicals;  // car templates by car index
  std::vector<sky::Ref<sky::GameObject>> levels;    // the 15 levels of this set
  std::vector<sky::Material*> skyboxes;
  sky::Ref<sky::GameObject> completePanel, onClaimActiveButtons, hideClaimButton;
  sky::Ref<sky::GameObject> failPanel, pausPanel, RevivePanel;
  sky::Ref<sky::GameObject> reviveButton;  // on the fail panel: shown once a checkpoint was passed
  sky::Ref<sky::GameObject> rateusPanel, likePanel, CivicUnlockPanel;
  sky::Ref<sky::Text> coinsText, scoreText, StarText;
  sky::Ref<sky::Text> levelNumber;
  sky::Ref<sky::Text> levelCoins;
  std::vector<sky::Ref<sky::Image>> starsprite;  // the three stars of the complete panel
  std::vector<sky::Ref<sky::Text>> cliamText;    // [0] plain reward, [1] doubled
  std::vector<sky::Ref<sky::Image>> tutStates;   // level tutorial panels 0..3
  sky::Ref<sky::GameObject> tildaybtn, steeringbtn, LRbtn;
  sky::AudioClip* completesound = nullptr;
  sky::AudioClip* onClaimSound = nullptr;
  sky::AudioClip* scoreCountSound = nullptr;
  sky::Ref<sky::GameObject> drivingCamera;
  sky::Ref<sky::GameObject> FinishCamera;
  sky::Ref<sky::GameObject> soundPlay;  // carries the click sound
  sky::Ref<sky::GameObject> bg;         // carries the level music
  sky::Ref<sky::GameObject> upperBar;
  // The HUD's top row, which the totals bar takes the place of while it shows.
  std::vector<sky::Ref<sky::GameObject>> hudTopRow;
  sky::Ref<sky::Text> timetext, totalScorShow, totalCoinsShow;
  sky::Ref<sky::GameObject> loading;
  // The running clock on the HUD (optional); rewritten only when its second changes.
  sky::Ref<sky::Text> clockText;
  // Opened by the rate prompt's "Yes".
  std::string storeLink;

  // --- set by the session -------------------------------------------------------
  int score = 0;
  int star = 0;
  int levelStar = 0;
  static inline int coins = 0;          // kept from one level scene to the next
  // The level "Next" moved on to, which the level grid entered next stores as
  // its set's selected level; shared by both sets for the whole run.
  static inline int selectedLevel = 0;
  static inline int coinCollector = 0;  // coin pick-ups of this level
  bool isWin = false;
  sky::Ref<sky::GameObject> vehical;  // the template of the car in play
  bool isScoreRound = false, isCoinsRound = false;
  bool istimerRuning = false;
  int scoreCounter = 0, coinsCounter = 0;
  bool islevelComplete = true;
  int level = 0;
  int addder = 0;
  sky::Ref<sky::GameObject> car;
  sky::Ref<sky::GameObject> startGate;  // the checkpoint a player's track is driven from, if any
  float timer = 0.0f;
  int CoinsStar = 0;
  static inline sky::Ref<GamePlay> instance;

  void Start() override;
  void OnSceneLoadFailed(std::string_view scene) override;
  // A level being driven pauses at once, without the overlay's wait or an
  // advert nobody is there to see.
  void OnPlayerAway() override;
  void Update() override;

  // --- level start (steps of Start) ----------------------------------------------
  void levelsScene();
  void StuntLevel();
  // A player's track (PlayPlayerTrack) built into the first level slot.
  void PlayOwnTrack(const PlayerTrackRun& run);
  bool playingOwnTrack() const;
  void levelSelectionContainerPos(int number);
  void carControl();
  // The buttons and steering of control mode `mode` (see session::ShowControlMode).
  void ChangeSkyboxes();
  void btnClickSound();
  // The guided first run's throttle step: called each frame with the car's throttle.
  void FirstThrottle(float throttle);

  // --- buttons --------------------------------------------------------------------
  void PanelButtonClick(sky::GameObject* button);

  // --- completion -------------------------------------------------------------------
  void Complete();
  void ShowClaimPanel();
  void CompletePanelDelay();
  void showStarSprite_1();
  void showStarSprite_2();
  void showStarSprite_3();
  void Starscheck();
  void TotalCoinsAssign(int number);
  void TotalScoreAssign(int number);
  void GT_Star(int num);
  void IMP_Star(int num);
  void upperBarEnabler();
  void HideCliamPanel();
  void Claim2();

  // --- pause, fail, revive ----------------------------------------------------------
  void PauseDelay();
  // The pause panel up and the clock and sound stopped.
  void ShowPausePanel();
  void Fail();
  void FailDelay();
  void ReviveReward();
  // Asks for a rewarded video paying `rewardKind` (RewardManager's kinds) to
  // this level; `paid` is what its reward does.
  void RequestRewardedVideo(int rewardKind, std::function<void()> paid);

  // Stars for a finish time, by the rating bands (0 below 10 s): three under
  // the first time, two under the second, one after (the level cards show them).
  static constexpr float kThreeStarsUnder = 50.0f;
  static constexpr float kTwoStarsUnder = 90.0f;
  static int StarsForTime(float seconds);
  // The stars of this run: a player's track rates by its own verified time.
  int StarsForRun(float seconds) const;

  static void Describe(sky::ClassInfo<GamePlay>& c);

 private:
  // Shows the level stored under `key` (a bad index falls back to level 1, logged).
  void ActivateStoredLevel(const char* key);
  void CompleteOwnTrack();
  bool gtScene() const;
  void Next();
  void AdvanceSelectedLevel();
  void ShowTutorial(int i, bool shown);
  void PanelAdverts();
  void PlayOnce(sky::AudioClip* clip);
  void CountUp();
  // Hides the HUD's top row for the totals bar, or brings back what was shown.
  void ShowHudTopRow(bool shown);
  // The time scale driving goes on at after a pause or a revive: the slow
  // motion of a first-run driving hint still up, else full speed.
  float DrivingTimeScale() const;
  // The level index the reward table is read at.
  int RewardLevel();

  // One claim per completion: the first "Claim" or doubled reward schedules
  // the results; a later one (a second report of the same video, or a video
  // finishing after "Claim") changes nothing.
  bool claimed_ = false;
  // "Claim" was pressed while the doubled reward's report was on its way.
  bool claimWaits_ = false;
  bool DoubledRewardPending();
  // The claim panel shows this completion's reward; `levelReward_` is that
  // reward before any doubling.
  bool rewardShown_ = false;
  int levelReward_ = 0;
  bool advanced_ = false;  // "Next" (or "CivicYes") moved the selected level on
  int shownClockSecond_ = -1;
  std::vector<sky::Ref<sky::GameObject>> hudHidden_;  // the top-row widgets the totals bar hid
  // The first driving hint: when it came up (real time; -1 while it is not
  // shown) and whether the throttle was already held then.
  static constexpr double kHintReadSeconds = 1.5;
  double hintSince_ = -1.0;
  bool throttleBeforeHint_ = false;
};

}  // namespace skyramp
