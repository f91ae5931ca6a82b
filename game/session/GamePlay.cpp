#include "game/session/GamePlay.h"

#include <algorithm>
#include <utility>

#include "game/helpers.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/RewardManager.h"
#include "game/monetisation/adverts.h"
#include "game/services/GPGManager.h"
#include "game/session/BestRun.h"
#include "game/session/Carcontroller.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/session/session_util.h"
#include "game/startup/LoadingScript.h"
#include "game/startup/music_player.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/notices.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// The level-grid scroll position the level selection returns to, by level index.
constexpr float kContainerPos[15] = {3045.501f,  3045.501f,  2729.205f,  2209.54f,   1690.393f,
                                     1184.285f,  646.5438f,  117.8408f,  -392.7869f, -889.858f,
                                     -1391.448f, -1915.632f, -2439.792f, -3045.526f, -3045.526f};

struct RewardRow {
  int base;
  float factor;
  int step;  // coins the counter advances per frame
  int points;
};
// Level 14 pays on a base of 7000, less than level 13: that is the game's table.
constexpr RewardRow kRewards[15] = {
    {2000, 1.7f, 10, 100},   {2000, 1.7f, 10, 200},   {3000, 1.4f, 18, 300},
    {4000, 1.1f, 20, 400},   {5000, 1.0f, 25, 500},   {6000, 0.9f, 30, 600},
    {7000, 0.8f, 35, 700},   {8000, 0.8f, 40, 800},   {9000, 0.8f, 45, 900},
    {10000, 0.8f, 50, 1000}, {11000, 0.75f, 50, 1100}, {12000, 0.7f, 50, 1200},
    {13000, 0.68f, 50, 1300}, {14000, 0.67f, 50, 1400}, {7000, 0.66f, 50, 1500}};

// The run-wide services; null when no scene placed them (a level loaded on its own).
AdManager* Ads(sky::World& w) { return AdManager::Instance(w).get(); }
GPGManager* Services(sky::World& w) { return GPGManager::Instance(w).get(); }

bool InTable(int number) { return number >= 0 && number < 15; }

// Coins for `stars` on a row, worked in 32-bit float as the table was made.
int RewardCoins(const RewardRow& row, int stars) {
  const float base = static_cast<float>(stars * row.base / 8);
  const float coins = base * row.factor;
  return static_cast<int>(coins);
}

}  // namespace

int GamePlay::StarsForTime(float t) {
  if (t < 10.0f) return 0;
  if (t < kThreeStarsUnder) return 3;
  if (t < kTwoStarsUnder) return 2;
  return 1;
}

bool GamePlay::gtScene() const { return world().scenes().activeName() == "LevelsScene"; }

// --- level start ----------------------------------------------------------------

void GamePlay::Start() {
  sky::World& w = world();
  sky::ProfileStore& prefs = w.store();
  w.audio().SetPaused(false);
  ApplySoundVolume(w);
  instance = this;

  if (AdManager* ads = Ads(w); ads && AdvertsOn(prefs)) {
    ads->HideBanner02();
    ads->HideAdmobBannerRectangle();
    if (ads->ShowAdsForTimeCheck()) ads->ShowBanner();
  }
  w.render().SetSleepTimeout(sky::RenderSettings::kNeverSleep);

  player_track::BeginSession();
  const PlayerTrackRun* own = PlayingPlayerTrack();
  if (own)
    PlayOwnTrack(*own);
  else if (gtScene())
    levelsScene();
  else
    StuntLevel();

  // A level whose track was refused (its reason is in the log) is not
  // started on an empty map: back to the grid it was chosen from.
  if (const sky::GameObject* lv = levels.empty() ? nullptr : levels[static_cast<size_t>(level)].get())
    if (const auto* track = lv->GetComponentInChildren<TrackBuilder>(true); track && !track->built()) {
      if (own) {
        sky::Log::Error(gameObject().Path(), ": the track ", own->file.id, " cannot be played; back to ",
                        own->returnScene);
        w.notices().Show(sky::Tr("This track could not be loaded"));
        w.scenes().Load(own->returnScene);
        return;
      }
      sky::Log::Error(gameObject().Path(), ": level ", level + 1, " cannot be played: its track ", track->track,
                      " did not load; back to the level selection");
      w.notices().Show(sky::Tr("This level could not be loaded"));
      w.scenes().Load(gtScene() ? "LevelSelction" : "LevelSelctionImpossibe");
      return;
    }

  sky::GameObject* spawn = w.Find("SpawnPoint");
  // A drive from a checkpoint starts in its gate, facing along the road.
  if (own && own->checkpoint > 0) {
    if (sky::GameObject* gate = w.Find("Checkpoint" + std::to_string(own->checkpoint))) {
      spawn = gate;
      startGate = gate;
    } else
      sky::Log::Error(gameObject().Path(), ": no checkpoint ", own->checkpoint, " on the track; starting at the start");
  }
  if (!spawn)
    sky::Log::Error(gameObject().Path(), ": level ", level + 1,
                    " has no active SpawnPoint; the car starts at the origin");
  if (vehicals.empty()) {
    sky::Log::Error(gameObject().Path(), ": no car templates; nothing to drive");
  } else {
    const int v = IndexOrFirst(prefs.GetInt("vehical"), vehicals.size(), "car index", *this);
    vehical = vehicals[static_cast<size_t>(v)];
    if (sky::GameObject* tmpl = vehical.get()) {
      const glm::vec3 at = spawn ? spawn->transform().position() + glm::vec3(0.0f, spawn->name == "SpawnPoint" ? 0.0f : 0.4f, 0.0f)
                                 : glm::vec3(0.0f);
      const glm::quat rot = spawn ? spawn->transform().rotation() : glm::quat(1, 0, 0, 0);
      sky::GameObject* copy = w.Instantiate(*tmpl, at, rot);
      car = copy;
      if (auto* rb = copy->GetComponent<sky::Rigidbody>()) rb->SetKinematic(false);
      copy->SetActive(true);
      SetShown(drivingCamera, true);
      if (auto* vc = copy->GetComponent<sky::VehicleController>()) vc->SetEnabled(true);
    }
  }

  if (!prefs.HasKey("CarControl")) {
    prefs.SetInt("CarControl", 0);
    prefs.SetInt("CivicUnlock", 0);
  }
  if (!prefs.HasKey("Rateus")) prefs.SetInt("Rateus", 0);
  if (!prefs.HasKey("LikePanel")) prefs.SetInt("LikePanel", 1);
  if (!prefs.HasKey("Next")) prefs.SetInt("Next", 1);

  if (!own) levelSelectionContainerPos(prefs.GetInt(gtScene() ? "SelectedLevel" : "SelectedLevel1"));
  carControl();
  ChangeSkyboxes();
  istimerRuning = true;
}

void GamePlay::levelsScene() { ActivateStoredLevel("SelectedLevel"); }

void GamePlay::PlayOwnTrack(const PlayerTrackRun& run) {
  if (levels.empty()) {
    sky::Log::Error(gameObject().Path(), ": no level objects in this scene");
    return;
  }
  // The first level slot builds the player's track in place of its own.
  sky::GameObject* slot = levels[0].get();
  if (!slot) return;
  if (auto* builder = slot->GetComponentInChildren<TrackBuilder>(true))
    builder->description = std::make_shared<const TrackDescription>(run.file.track);
  SetShown(levels[0], true);
  level = 0;
  if (sky::Text* t = levelNumber.get()) t->text = run.file.name;
}

bool GamePlay::playingOwnTrack() const { return PlayingPlayerTrack() != nullptr; }

int GamePlay::StarsForRun(float seconds) const {
  const PlayerTrackRun* own = PlayingPlayerTrack();
  return own ? StarsForPlayerTrack(own->file, seconds) : StarsForTime(seconds);
}

void GamePlay::StuntLevel() { ActivateStoredLevel("SelectedLevel1"); }

void GamePlay::ActivateStoredLevel(const char* key) {
  const int stored = world().store().GetInt(key);
  if (levels.empty()) {
    sky::Log::Error(gameObject().Path(), ": no level objects in this scene");
    return;
  }
  const int i = IndexOrFirst(stored, levels.size(), "level index", *this);
  // The level played is the one paid and recorded at the finish.
  if (i != stored) world().store().SetInt(key, i);
  SetShown(levels[static_cast<size_t>(i)], true);
  level = i;
  if (sky::Text* t = levelNumber.get()) t->text = sky::Fill(sky::Tr("Level : %1"), {std::to_string(i + 1)});
}

void GamePlay::levelSelectionContainerPos(int number) {
  if (!InTable(number)) return;
  world().store().SetFloat(gtScene() ? "ContainerPos" : "ContainerPos1", kContainerPos[number]);
}

void GamePlay::carControl() {
  // 3, the steering wheel as the "Steering" button sets it: a level started
  // in this mode must be steerable by the wheel again.
  session::ShowStoredControlMode(world(), {tildaybtn, steeringbtn, LRbtn});
}

void GamePlay::ChangeSkyboxes() {
  if (skyboxes.empty()) return;
  // The last sky of a longer list is never drawn: the game's range excludes it.
  const int i = world().RandomRange(0, static_cast<int>(skyboxes.size()) - 1);
  world().render().skybox = skyboxes[static_cast<size_t>(i)];
}

void GamePlay::btnClickSound() {
  PlayClickSound(world(), soundPlay);
}

void GamePlay::FirstThrottle(float throttle) {
  sky::ProfileStore& prefs = world().store();
  if (prefs.GetInt("TutStates") != 6) return;
  // Only a throttle given while the hint is on screen counts: one held down
  // through the intro (W or Up on a desktop) would end the step before the
  // hint ever showed. Held on from before, it counts once the hint has been
  // read for a moment; a fresh press counts at once.
  sky::Image* hint = Pick(tutStates, 0, "tutStates", *this).get();
  if (!hint || !hint->gameObject().activeInHierarchy()) {
    hintSince_ = -1.0;
    return;
  }
  const double now = world().time().realtimeSinceStartup;
  if (hintSince_ < 0.0) {
    hintSince_ = now;
    throttleBeforeHint_ = throttle >= 0.1f;
  }
  if (throttle < 0.1f) {
    throttleBeforeHint_ = false;
    return;
  }
  if (throttleBeforeHint_ && now - hintSince_ < kHintReadSeconds) return;
  ShowTutorial(0, false);
  prefs.SetInt("TutStates", 7);
  world().time().timeScale = 1.0f;
}

// --- frame ------------------------------------------------------------------------

void GamePlay::Update() {
  if (istimerRuning) {
    timer += world().time().deltaTime;
    if (sky::Text* t = clockText.get()) {
      const int second = static_cast<int>(timer);
      if (second != shownClockSecond_) {
        shownClockSecond_ = second;
        t->text = session::ClockText(second);
      }
    }
  }
  if (claimWaits_ && !DoubledRewardPending()) {
    claimWaits_ = false;
    HideCliamPanel();  // nothing more when the reward's Claim2 made the claim
  }
  CountUp();
}

bool GamePlay::DoubledRewardPending() {
  const RewardManager* rewards = RewardManager::Instance(world()).get();
  return rewards && rewards->RewardPending(this, RewardManager::kLevelReward);
}

void GamePlay::CountUp() {
  // Each counter steps up and ends on the exact amount: the last step is cut
  // short when the amount is not a whole number of steps (1275 in tens).
  if (isScoreRound) {
    scoreCounter = std::min(scoreCounter + 10, std::max(score, 0));
    if (sky::Text* t = scoreText.get()) t->text = sky::FormatCount(scoreCounter);
    if (scoreCounter >= score) isScoreRound = false;
  }
  if (isCoinsRound) {
    if (addder <= 0) {
      // No reward row applied in this scene: nothing to count, so show the
      // final value at once instead of counting forever.
      isCoinsRound = false;
      coinsCounter = coins;
      if (sky::Text* t = coinsText.get()) t->text = std::to_string(coinsCounter);
      if (sky::Text* t = totalCoinsShow.get())
        t->text = sky::FormatCount(world().store().GetInt("earn"));
      return;
    }
    coinsCounter = std::min(coinsCounter + addder, std::max(coins, 0));
    // "earn" already holds the reward: the total counts up from the balance
    // before it and ends on the balance itself, never above it.
    const int earn = world().store().GetInt("earn");
    PlayOnce(scoreCountSound);
    if (sky::Text* t = coinsText.get()) t->text = std::to_string(coinsCounter);
    if (sky::Text* t = totalCoinsShow.get()) t->text = sky::FormatCount(earn - coins + coinsCounter);
    if (coinsCounter >= coins) isCoinsRound = false;
  }
}

// --- buttons ----------------------------------------------------------------------

void GamePlay::PanelButtonClick(sky::GameObject* button) {
  if (!button) return;
  sky::World& w = world();
  sky::ProfileStore& prefs = w.store();
  const std::string& name = button->name;

  if (name == "Paus") {
    LoadingScript::Loading_Index = 2;
    SetShown(loading, true);
    Invoke(&GamePlay::PauseDelay, 3.0f);
  } else if (name == "Resume") {
    LoadingScript::Loading_Index = 0;
    if (AdManager* ads = Ads(w); ads && AdvertsOn(prefs) && ads->ShowAdsForTimeCheck())
      ads->ShowBanner();
    btnClickSound();
    w.audio().SetPaused(false);
    SetShown(upperBar, false);
    ShowHudTopRow(true);
    w.time().timeScale = DrivingTimeScale();
    SetShown(pausPanel, false);
  } else if (name == "Restart") {
    LoadingScript::Loading_Index = 0;
    if (playingOwnTrack()) player_track::PlayAgain();
    w.time().timeScale = 1.0f;
    SetShown(upperBar, false);
    w.scenes().Load(w.scenes().active().buildIndex());
    w.audio().SetPaused(false);
  } else if (name == "Home") {
    LoadingScript::Loading_Index = 0;
    const PlayerTrackRun* own = PlayingPlayerTrack();
    w.scenes().Load(own ? own->returnScene : "Main");
    btnClickSound();
    if (AdManager* ads = Ads(w); ads && AdvertsOn(prefs)) ads->ShowSequence(AdSequenceId::BackHome);
    w.audio().SetPaused(false);
    SetShown(upperBar, false);
    w.time().timeScale = 1.0f;
  } else if (name == "Next") {
    Next();
  } else if (name == "Board") {
    btnClickSound();
    if (BestRun* best = BestRun::instance.get(); best && !best->tag().empty())
      w.games().ShowLeaderboardUI(best->tag());
  } else if (name == "Claim") {
    // A doubled reward watched to its end and still on its way is waited
    // for (its notice says so): the claim is made when it pays, or plain once
    // it is lost. The claim buttons go, the choice is made.
    if (DoubledRewardPending()) {
      claimWaits_ = true;
      SetShown(hideClaimButton, false);
    } else {
      HideCliamPanel();
    }
    if (prefs.GetInt("TutStates") == 8) {
      ShowTutorial(2, false);
      prefs.SetInt("TutStates", 9);
      w.time().timeScale = 1.0f;
    }
  } else if (name == "Claim*2") {
    // Doubled only by a rewarded video watched to its end (the dispatcher
    // calls Claim2); without one, "Claim" stays available.
    w.time().timeScale = 1.0f;
    RequestRewardedVideo(RewardManager::kLevelReward, [this] {
      world().time().timeScale = 1.0f;
      Claim2();
    });
  } else if (name == "Revive") {
    // A revive has its own reward kind: the level reward's would double the
    // coins of a failed level. The video's reward runs ReviveReward.
    RequestRewardedVideo(RewardManager::kRevive, [this] { ReviveReward(); });
  } else if (session::PressControlModeButton(w, name, {tildaybtn, steeringbtn, LRbtn})) {
    if (name == "Steering") w.audio().SetPaused(false);
  } else if (name == "Yes") {
    SetShown(rateusPanel, false);
    prefs.SetInt("Rateus", 0);
    if (!storeLink.empty()) w.app().OpenUrl(storeLink);
  } else if (name == "No") {
    SetShown(rateusPanel, false);
    prefs.SetInt("Rateus", 1);
  } else if (name == "LikeYes") {
    SetShown(likePanel, false);
    prefs.SetInt("LikePanel", 0);
    SetShown(rateusPanel, true);
  } else if (name == "LikeNo") {
    SetShown(likePanel, false);
    prefs.SetInt("LikePanel", 0);
    prefs.SetInt("Rateus", 1);
  } else if (name == "CivicYes") {
    LoadingScript::Loading_Index = 0;
    AdvanceSelectedLevel();
    w.scenes().Load("Main");
  } else if (name == "CivicNo") {
    prefs.SetInt("CivicUnlock", 1);
    SetShown(CivicUnlockPanel, false);
  }
}

// A scene the level's buttons asked for could not be opened: the player stays
// on the panel they pressed it on, with the game stopped again under a pause
// or fail panel as it was before the press.
void GamePlay::OnSceneLoadFailed(std::string_view) {
  SetShown(loading, false);
  const bool stopped = (pausPanel && pausPanel->activeInHierarchy()) ||
                       (failPanel && failPanel->activeInHierarchy());
  if (stopped) {
    world().time().timeScale = 0.0f;
    world().audio().SetPaused(true);
  }
  if (stopped || (completePanel && completePanel->activeInHierarchy())) SetShown(upperBar, true);
}

void GamePlay::AdvanceSelectedLevel() {
  sky::ProfileStore& prefs = world().store();
  const std::string& scene = world().scenes().activeName();
  const char* key = scene == "ImpossibleStunts" ? "SelectedLevel1"
                    : scene == "LevelsScene"    ? "SelectedLevel"
                                                : nullptr;
  if (!key || advanced_) return;
  advanced_ = true;  // once per completion, however often "Next" or "CivicYes" is pressed
  const int next = sky::ClampedAdd(prefs.GetInt(key), 1, 0, 15);
  prefs.SetInt(key, next);
  selectedLevel = next;
}

void GamePlay::Next() {
  if (advanced_) return;
  sky::World& w = world();
  sky::ProfileStore& prefs = w.store();
  LoadingScript::Loading_Index = 0;
  w.time().timeScale = 1.0f;
  if (const PlayerTrackRun* own = PlayingPlayerTrack()) {
    advanced_ = true;
    SetShown(upperBar, false);
    w.scenes().Load(own->returnScene);
    w.audio().SetPaused(false);
    return;
  }
  if (prefs.GetInt("TutStates") == 9) {
    ShowTutorial(3, true);
    if (GPGManager* gpg = Services(w)) gpg->UnlockAchievment01();
    prefs.SetInt("TutStates", 16);
  }
  SetShown(upperBar, false);
  AdvanceSelectedLevel();

  const std::string& scene = w.scenes().activeName();
  // Both steps test the GT key in either scene, as the game always has.
  if (prefs.GetInt("SelectedLevel") == 1 && prefs.GetInt("earn") >= 500 && prefs.GetInt("Next") == 1) {
    prefs.SetInt("Next", 0);
    w.scenes().Load("LevelSelction");
  } else if (prefs.GetInt("SelectedLevel") == 15 || prefs.GetInt("SelectedLevel1") == 15) {
    if (scene == "ImpossibleStunts") prefs.SetInt("SelectedLevel", 14);
    if (scene == "LevelsScene") prefs.SetInt("SelectedLevel1", 14);
    w.scenes().Load("Main");
  } else if (scene == "ImpossibleStunts") {
    w.scenes().Load("LevelSelctionImpossibe");
  } else if (scene == "LevelsScene") {
    w.scenes().Load("LevelSelction");
  }
  w.audio().SetPaused(false);
}

// --- completion ---------------------------------------------------------------------

void GamePlay::Complete() {
  if (!islevelComplete) return;
  islevelComplete = false;
  claimed_ = false;
  claimWaits_ = false;
  rewardShown_ = false;
  advanced_ = false;
  if (sky::GameObject* music = bg.get())
    if (auto* src = music->GetComponent<sky::AudioSource>()) src->Stop();
  PlayOnce(completesound);
  istimerRuning = false;
  Invoke(&GamePlay::ShowClaimPanel, 2.0f);
}

void GamePlay::ShowClaimPanel() {
  sky::World& w = world();
  sky::ProfileStore& prefs = w.store();
  if (sky::Text* t = timetext.get()) t->text = session::ClockText(timer);
  if (BestRun* best = BestRun::instance.get()) best->Finished(timer);
  if (playingOwnTrack()) player_track::NoteFinish(timer);
  SetShown(completePanel, true);
  if (const int s = StarsForRun(timer); s > 0) CoinsStar = s;
  if (prefs.GetInt("TutStates") == 8) {
    ShowTutorial(2, true);
    w.time().timeScale = 0.3f;
  }
  SetShown(loading, false);
  if (playingOwnTrack()) {
    coins = levelReward_ = addder = 0;  // a player's track pays nothing
    // ... so no video to double it.
    if (sky::GameObject* buttons = hideClaimButton.get())
      for (const char* name : {"Claim*2", "DoubleCaption", "ClaimDouble"})
        if (sky::Transform* t = buttons->transform().Find(name)) t->gameObject().SetActive(false);
  } else {
    TotalCoinsAssign(RewardLevel());
  }
  rewardShown_ = true;
  if (sky::Text* t = Pick(cliamText, 0, "cliamText", *this).get()) t->text = sky::FormatCount(coins);
  if (sky::Text* t = Pick(cliamText, 1, "cliamText", *this).get())
    t->text = sky::FormatCount(2 * coins);
  PanelAdverts();
}

// The claim, pause and fail panels' adverts: the banners beside the panel go,
// and only after the guided first run an interstitial and the main banner come.
void GamePlay::PanelAdverts() {
  sky::World& w = world();
  AdManager* ads = Ads(w);
  if (!ads || !AdvertsOn(w.store())) return;
  ads->HideBanner02();
  ads->HideAdmobBannerRectangle();
  if (w.store().GetInt("TutStates") >= 16) {
    ads->ShowSequence(AdSequenceId::Panels);
    if (ads->ShowAdsForTimeCheck()) ads->ShowBanner();
  } else {
    // The level's banner goes too: the first run's hints sit where it is.
    ads->HideBanner();
  }
}

void GamePlay::Starscheck() {
  if (const int s = StarsForRun(timer); s > 0) CoinsStar = s;
}

// The reward is looked up by the stored GT level, in both sets. After "Next"
// on the last GT level that key reads 15, which has no row: the level that
// was finished pays then, never whatever an earlier completion left behind.
int GamePlay::RewardLevel() {
  const int selected = world().store().GetInt("SelectedLevel");
  return InTable(selected) ? selected : level;
}

void GamePlay::TotalCoinsAssign(int number) {
  if (!InTable(number)) return;
  coins = RewardCoins(kRewards[number], CoinsStar);
  levelReward_ = coins;
  addder = kRewards[number].step;
}

void GamePlay::TotalScoreAssign(int number) {
  if (!InTable(number)) return;
  score = star * kRewards[number].points / 5;
  sky::ProfileStore& prefs = world().store();
  prefs.SetInt("Score", sky::ClampedAdd(prefs.GetInt("Score"), score));
}

void GamePlay::GT_Star(int num) {
  if (num >= 1 && num <= 15) world().store().SetInt("LevelStar" + std::to_string(num), levelStar);
}

void GamePlay::IMP_Star(int num) {
  if (num >= 1 && num <= 15) world().store().SetInt("LevelIMP" + std::to_string(num), levelStar);
}

void GamePlay::upperBarEnabler() {
  const sky::ProfileStore& prefs = world().store();
  SetShown(upperBar, true);
  ShowHudTopRow(false);
  if (sky::Text* t = totalScorShow.get()) t->text = sky::FormatCount(prefs.GetInt("Score"));
  if (sky::Text* t = totalCoinsShow.get()) t->text = sky::FormatCount(prefs.GetInt("earn"));
  if (sky::Text* t = StarText.get()) t->text = std::to_string(prefs.GetInt("TotalStars"));
}

void GamePlay::ShowHudTopRow(bool shown) {
  if (shown) {
    for (const auto& o : hudHidden_) SetShown(o, true);
    hudHidden_.clear();
    return;
  }
  for (const auto& o : hudTopRow)
    if (o && o->activeSelf()) {
      hudHidden_.push_back(o);
      SetShown(o, false);
    }
}

void GamePlay::HideCliamPanel() {
  if (claimed_) return;
  claimed_ = true;
  Invoke(&GamePlay::CompletePanelDelay, 1.0f);
}

void GamePlay::Claim2() {
  // Only the first claim of a completion pays: the rewarded advert's own
  // Claim2, arriving after the button doubled, must not double again.
  // The double is of the level's own reward, and only once its panel is up.
  if (claimed_ || !rewardShown_) return;
  coins = 2 * levelReward_;
  HideCliamPanel();
}

void GamePlay::CompletePanelDelay() {
  sky::ProfileStore& prefs = world().store();
  if (playingOwnTrack()) {
    CompleteOwnTrack();
    return;
  }
  const bool gt = gtScene();
  const char* unlockKey = gt ? "Unlock" : "Unlock1";
  const int k = prefs.GetInt(gt ? "SelectedLevel" : "SelectedLevel1");
  const int u = prefs.GetInt(unlockKey);
  if (k == u && u <= 13) prefs.SetInt(unlockKey, u + 1);

  SetShown(car, false);
  isScoreRound = true;
  isCoinsRound = true;
  prefs.SetInt("earn", sky::ClampedAdd(prefs.GetInt("earn"), coins));

  if (GPGManager* gpg = Services(world())) {
    if (prefs.GetInt("SelectedLevel") == 1)
      gpg->UnlockAchievment02();
    else if (prefs.GetInt("SelectedLevel1") == 1)
      gpg->UnlockAchievment03();
    else if (prefs.GetInt("SelectedLevel") == 9)
      gpg->UnlockAchievment04();
    else if (prefs.GetInt("SelectedLevel1") == 9)
      gpg->UnlockAchievment05();
  }

  SetShown(hideClaimButton, false);
  SetShown(onClaimActiveButtons, true);
  // The level's shared board, when the player has set a scores server.
  if (sky::GameObject* buttons = onClaimActiveButtons.get())
    if (sky::Transform* board = buttons->transform().Find("Board"))
      board->gameObject().SetActive(world().games().sharesRuns());

  const int selected = prefs.GetInt("SelectedLevel");
  if (prefs.GetInt("LikePanel") == 1 && (selected == 1 || selected == 7)) SetShown(likePanel, true);
  if (prefs.GetInt("Rateus") == 1 && selected == 7) SetShown(rateusPanel, true);
  if (selected >= 2 && prefs.GetInt("earn") >= 3500 && prefs.GetInt("CivicUnlock") == 0)
    SetShown(CivicUnlockPanel, true);

  if (sky::GameObject* panel = completePanel.get())
    if (auto* anim = panel->GetComponent<sky::Animator>()) anim->SetEnabled(false);

  const int stars = StarsForTime(timer);
  switch (stars) {
    case 3:
      Invoke(&GamePlay::showStarSprite_1, 0.3f);
      Invoke(&GamePlay::showStarSprite_2, 1.5f);
      Invoke(&GamePlay::showStarSprite_3, 2.3f);
      break;
    case 2:
      Invoke(&GamePlay::showStarSprite_1, 0.2f);
      Invoke(&GamePlay::showStarSprite_2, 1.5f);
      break;
    case 1:
      Invoke(&GamePlay::showStarSprite_1, 0.3f);
      break;
    default:
      break;
  }
  if (stars > 0) {
    star = levelStar = stars;
    prefs.SetInt("TotalStars", sky::ClampedAdd(prefs.GetInt("TotalStars"), stars));
  }

  if (gt)
    GT_Star(prefs.GetInt("SelectedLevel") + 1);
  else
    IMP_Star(prefs.GetInt("SelectedLevel1") + 1);
  TotalScoreAssign(RewardLevel());
  // The leaderboard gets the total with this level's score in it.
  if (GPGManager* gpg = Services(world())) {
    gpg->postScore(prefs.GetInt("Score"));
    gpg->UnlockEarnedMilestones();
  }
  upperBarEnabler();
  if (prefs.GetInt("TutStates") == 9) ShowTutorial(3, true);
}

// A player's track: its stars shown, nothing paid, unlocked or counted.
void GamePlay::CompleteOwnTrack() {
  SetShown(car, false);
  isScoreRound = isCoinsRound = true;
  SetShown(hideClaimButton, false);
  SetShown(onClaimActiveButtons, true);
  if (sky::GameObject* buttons = onClaimActiveButtons.get())
    if (sky::Transform* board = buttons->transform().Find("Board")) board->gameObject().SetActive(false);
  if (sky::GameObject* panel = completePanel.get())
    if (auto* anim = panel->GetComponent<sky::Animator>()) anim->SetEnabled(false);
  const int stars = StarsForRun(timer);
  const float at[] = {0.3f, 1.5f, 2.3f};
  if (stars >= 1) Invoke(&GamePlay::showStarSprite_1, at[0]);
  if (stars >= 2) Invoke(&GamePlay::showStarSprite_2, at[1]);
  if (stars >= 3) Invoke(&GamePlay::showStarSprite_3, at[2]);
  star = levelStar = stars;
  upperBarEnabler();
}

void GamePlay::showStarSprite_1() {
  PlayOnce(onClaimSound);
  SetShown(Pick(starsprite, 0, "starsprite", *this), true);
}
void GamePlay::showStarSprite_2() {
  PlayOnce(onClaimSound);
  SetShown(Pick(starsprite, 1, "starsprite", *this), true);
}
void GamePlay::showStarSprite_3() {
  PlayOnce(onClaimSound);
  SetShown(Pick(starsprite, 2, "starsprite", *this), true);
}

// --- pause, fail, revive ---------------------------------------------------------------

void GamePlay::PauseDelay() {
  btnClickSound();
  ShowPausePanel();
  PanelAdverts();
}

void GamePlay::ShowPausePanel() {
  SetShown(loading, false);
  world().audio().SetPaused(true);
  SetShown(pausPanel, true);
  upperBarEnabler();
  world().time().timeScale = 0.0f;
}

void GamePlay::OnPlayerAway() {
  const auto shown = [](const sky::Ref<sky::GameObject>& o) { return o && o->activeInHierarchy(); };
  // Only while the pause button is there to press: not over a panel, the
  // finish or a fall, nor during the intro.
  const sky::GameObject* paus = world().Find("Paus");
  if (!paus || isWin || shown(pausPanel) || shown(failPanel) || shown(completePanel)) return;
  // The pause overlay already up is cut short; any other overlay is on its way elsewhere.
  if (shown(loading) && LoadingScript::Loading_Index != 2) return;
  CancelInvoke(&GamePlay::PauseDelay);
  LoadingScript::Loading_Index = 2;
  ShowPausePanel();
}

void GamePlay::Fail() { Invoke(&GamePlay::FailDelay, 3.0f); }

void GamePlay::FailDelay() {
  SetShown(loading, false);
  if (isWin) return;  // the finish came during the overlay
  world().audio().SetPaused(true);
  SetShown(failPanel, true);
  upperBarEnabler();
  SetShown(RevivePanel, false);
  // A revive is offered only once a checkpoint was passed: before that the
  // car would only go back to the start, which is what "Retry" does.
  Carcontroller* cc = Carcontroller::instance.get();
  SetShown(reviveButton, cc && cc->passedCheckpoint());
  world().time().timeScale = 0.0f;
  PanelAdverts();
}

void GamePlay::ReviveReward() {
  sky::World& w = world();
  w.audio().SetPaused(false);
  SetShown(RevivePanel, false);
  SetShown(failPanel, false);
  SetShown(reviveButton, false);
  // The level goes on as before the fall: the totals bar gives the top row
  // back, and with it the pause button that Esc and Start press.
  SetShown(upperBar, false);
  ShowHudTopRow(true);
  LoadingScript::Loading_Index = 0;
  if (Carcontroller* cc = Carcontroller::instance.get()) cc->Revive();
  w.time().timeScale = DrivingTimeScale();  // the clock goes on from where the fall stopped it
}

void GamePlay::RequestRewardedVideo(int rewardKind, std::function<void()> paid) {
  sky::World& w = world();
  RewardManager* rewards = RewardManager::Instance(w).get();
  // The video asked for already was watched and its reward is on its way
  // (its notice is up): a second one would pay twice.
  if (rewards && rewards->RewardPending(this, rewardKind)) return;
  // The request names this level: `paid` never runs once it is gone.
  if (rewards) rewards->Ask({.kind = rewardKind, .requester = this, .paid = std::move(paid)});
  // Asked for by the player: not gated by AdvertsOn.
  if (AdManager* ads = Ads(w))
    ads->ShowSequence(AdSequenceId::RewardedVideo);
  else if (rewards)
    rewards->RewardedAdMissed(RewardManager::NotShown);
}

// --- helpers ---------------------------------------------------------------------------

float GamePlay::DrivingTimeScale() const {
  for (int i : {0, 1})
    if (const sky::Image* hint = i < static_cast<int>(tutStates.size()) ? tutStates[size_t(i)].get() : nullptr;
        hint && hint->gameObject().activeInHierarchy())
      return 0.3f;
  return 1.0f;
}

void GamePlay::ShowTutorial(int i, bool shown) {
  SetShown(Pick(tutStates, i, "tutStates", *this), shown);
}

void GamePlay::PlayOnce(sky::AudioClip* clip) {
  if (!clip) return;
  if (auto* src = GetComponent<sky::AudioSource>()) src->PlayOneShot(clip);
}

void GamePlay::Describe(sky::ClassInfo<GamePlay>& c) {
  c.field("vehicals", &GamePlay::vehicals)
      .field("levels", &GamePlay::levels)
      .field("skyboxes", &GamePlay::skyboxes)
      .field("completePanel", &GamePlay::completePanel)
      .field("onClaimActiveButtons", &GamePlay::onClaimActiveButtons)
      .field("hideClaimButton", &GamePlay::hideClaimButton)
      .field("failPanel", &GamePlay::failPanel)
      .field("pausPanel", &GamePlay::pausPanel)
      .field("RevivePanel", &GamePlay::RevivePanel)
      .field("reviveButton", &GamePlay::reviveButton)
      .field("rateusPanel", &GamePlay::rateusPanel)
      .field("likePanel", &GamePlay::likePanel)
      .field("CivicUnlockPanel", &GamePlay::CivicUnlockPanel)
      .field("coinsText", &GamePlay::coinsText)
      .field("scoreText", &GamePlay::scoreText)
      .field("StarText", &GamePlay::StarText)
      .field("levelNumber", &GamePlay::levelNumber)
      .field("levelCoins", &GamePlay::levelCoins)
      .field("starsprite", &GamePlay::starsprite)
      .field("cliamText", &GamePlay::cliamText)
      .field("tutStates", &GamePlay::tutStates)
      .field("tildaybtn", &GamePlay::tildaybtn)
      .field("steeringbtn", &GamePlay::steeringbtn)
      .field("LRbtn", &GamePlay::LRbtn)
      .field("completesound", &GamePlay::completesound)
      .field("onClaimSound", &GamePlay::onClaimSound)
      .field("scoreCountSound", &GamePlay::scoreCountSound)
      .field("drivingCamera", &GamePlay::drivingCamera)
      .field("FinishCamera", &GamePlay::FinishCamera)
      .field("soundPlay", &GamePlay::soundPlay)
      .field("bg", &GamePlay::bg)
      .field("upperBar", &GamePlay::upperBar)
      .field("hudTopRow", &GamePlay::hudTopRow)
      .field("timetext", &GamePlay::timetext)
      .field("totalScorShow", &GamePlay::totalScorShow)
      .field("totalCoinsShow", &GamePlay::totalCoinsShow)
      .field("loading", &GamePlay::loading)
      .field("clockText", &GamePlay::clockText)
      .field("storeLink", &GamePlay::storeLink)
      // Session state, readable in `print tree` and settable by tests.
      .field("timer", &GamePlay::timer)
      .field("isWin", &GamePlay::isWin)
      .field("level", &GamePlay::level)
      .method("PanelButtonClick", &GamePlay::PanelButtonClick)
      .method("ReviveReward", &GamePlay::ReviveReward)
      .method("Claim2", &GamePlay::Claim2)
      .method("Starscheck", &GamePlay::Starscheck)
      .method("upperBarEnabler", &GamePlay::upperBarEnabler)
      .method("btnClickSound", &GamePlay::btnClickSound);
}

}  // namespace skyramp
