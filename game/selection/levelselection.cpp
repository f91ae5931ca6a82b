/*
 * Fills a level grid from the profile and starts the level the player picks. One class serves two
 * sets, told apart by impossible(): each has its own keys for the unlock count, picked level,
 * scroll position and stars, and its own scene to load. Start seeds missing keys, then shows
 * locks, stars, times and records; after that only the record buttons are refreshed every frame. A
 * pick, by levelClick or through recordClick, stores the level, raises the loading overlay and
 * loads the scene after a delay. Levels count from 0 here, but star keys and star lists count from
 * 1.
 */
#include "game/selection/levelselection.h"

#include <algorithm>

#include "game/garage/menu_util.h"
#include "game/helpers.h"
#include "game/session/BestRun.h"
#include "game/session/GamePlay.h"
#include "game/session/best_times.h"
#include "game/session/session_util.h"
#include "platform/local_games_service.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {
constexpr float kDefaultContainerPos = 3045.511f;
}

void levelselection::Start() {
  MenuEntryBanners(world());
  LevelActive = world().scenes().activeName();
  world().render().SetSleepTimeout(sky::RenderSettings::kNeverSleep);

  // Three independent first-run groups: one present marker never hides another's defaults.
  sky::ProfileStore& prefs = world().store();
  if (!prefs.HasKey("SelectedLevel")) {
    prefs.SetInt("Unlock", 0);
    prefs.SetInt("SelectedLevel", 0);
    prefs.SetInt("Unlock1", 0);
    prefs.SetInt("SelectedLevel1", 0);
  }
  if (!prefs.HasKey("ContainerPos")) {
    prefs.SetFloat("ContainerPos", kDefaultContainerPos);
    prefs.SetFloat("ContainerPos1", kDefaultContainerPos);
  }
  if (!prefs.HasKey("LevelStar1")) {
    for (int n = 1; n <= kLevels; ++n) {
      prefs.SetInt("LevelStar" + std::to_string(n), 0);
      prefs.SetInt("LevelIMP" + std::to_string(n), 0);
    }
  }

  // The stars are shown on entry, once the set is known.
  if (impossible()) {
    // Scroll position and locks come first: ShowRecords, further down, takes a level as open from
    // the button state that ShowLocks leaves behind.
    StuntRacing();
    level_IMP();
  } else {
    GTRacing();
    level_GT();
  }
  ShowBestTimes();
  ShowTargetTimes();
  // Back on the grid: no rival until one is picked again.
  BestRun::rival.reset();
  ShowRecords();
  Invoke(&levelselection::Tutstats, 0.5f);
}

// The state of a record request is polled: a fetch started by recordClick shows its outcome on the
// button in a later frame, with no callback to this class.
void levelselection::Update() {
  ShowRecords();
}

// Each open level's record button says where its record is: not asked for,
// on its way, ready to race (who and how fast), none, or failed.
void levelselection::ShowRecords() {
  const sky::ScoresSync* sync = world().localGames().scores();
  // Bounded by the list as well as by kLevels, so a grid whose scene links fewer record buttons,
  // or none, still works.
  for (int k = 0; k < kLevels && static_cast<size_t>(k) < records.size(); ++k) {
    sky::GameObject* button = records[static_cast<size_t>(k)].get();
    if (!button) continue;
    const sky::GameObject* card = Pick(levels, k, "levels", *this).get();
    const auto* cardButton = card ? card->GetComponent<sky::Button>() : nullptr;
    const bool open = cardButton && cardButton->interactable;
    // Hidden without a scores service, and on locked levels, so a record cannot serve as a way
    // into a level that is not open yet.
    button->SetActive(sync && open);
    if (!sync || !open) continue;
    // The tag's first argument is true for the GT set, hence the negation; recordClick builds the
    // tag the same way, so both refer to the same record.
    const sky::RecordGhost* r = sync->Record(best::LevelTag(!impossible(), k));
    std::string text = sky::Tr("RACE THE RECORD");
    if (r) {
      switch (r->state) {
        case sky::RecordGhost::State::Loading:
          text = sky::Tr("LOADING THE RECORD...");
          break;
        case sky::RecordGhost::State::Ready:
          text = sky::Tr("RACE") + std::string(" ") + r->line.name + "  " +
                 best::TimeText(static_cast<float>(r->line.seconds));
          break;
        case sky::RecordGhost::State::None:
          text = sky::Tr("NO RECORD YET");
          break;
        case sky::RecordGhost::State::Failed:
          text = sky::Tr("NO RECORD: TRY AGAIN");
          break;
      }
    }
    // This runs every frame, so the label is written only when its text differs.
    if (sky::Transform* label = button->transform().Find("Label"))
      if (auto* t = label->gameObject().GetComponent<sky::Text>(); t && t->text != text)
        t->text = text;
  }
}

// Takes two presses as a rule: the first asks for the record, and one made once it is Ready races
// it. Pressing after None or Failed asks again, which is how the player retries.
void levelselection::recordClick(int number) {
  if (number < 0 || number >= kLevels) {
    sky::Log::Error(gameObject().Path(), ": recordClick(", number, ") names no level; ignored");
    return;
  }
  sky::ScoresSync* sync = world().localGames().scores();
  if (!sync) return;
  const std::string tag = best::LevelTag(!impossible(), number);
  const sky::RecordGhost* r = sync->Record(tag);
  if (!r || r->state != sky::RecordGhost::State::Ready) {
    sync->WantRecord(tag);
    ShowRecords();
    return;
  }
  std::string error;
  // The ghost is decoded only when it is about to be raced. If that fails the player gets a notice
  // and stays on the grid, with neither the rival nor the picked level changed.
  std::optional<GhostRecording> recording = GhostRecording::Decode(r->ghost, error);
  if (!recording) {
    sky::Log::Warn(gameObject().Path(), ": the record of ", tag, " cannot be raced: ", error);
    world().notices().Show(sky::Tr("The record's ghost cannot be raced: it is damaged."), 5.0f);
    return;
  }
  // Set before levelClick, which does not touch the rival; from there a record race takes the same
  // path as an ordinary pick, with the same overlay, stored level and delay.
  BestRun::rival = RivalGhost{tag, r->line.name, static_cast<float>(r->line.seconds),
                              std::move(*recording)};
  levelClick(number);
}

void levelselection::GTRacing() {
  world().store().SetInt("SelectedLevel", GamePlay::selectedLevel);
  container->anchoredPosition = {world().store().GetFloat("ContainerPos"), 0.0f};
  unloackLevel();
}

void levelselection::StuntRacing() {
  world().store().SetInt("SelectedLevel1", GamePlay::selectedLevel);
  container->anchoredPosition = {world().store().GetFloat("ContainerPos1"), 0.0f};
  unloackLevel1();
}

void levelselection::unloackLevel() {
  ShowLocks(world().store().GetInt("Unlock"));
}
void levelselection::unloackLevel1() {
  ShowLocks(world().store().GetInt("Unlock1"));
}

// `unlocked` is the highest open index, not a count: 0 opens the first level alone, 3 opens levels
// 0 to 3, and 14 or more opens all fifteen. A negative value locks the whole grid.
void levelselection::ShowLocks(int unlocked) {
  for (int k = 0; k < kLevels; ++k) {
    const bool open = k <= unlocked;
    SetShown(Pick(locked, k, "locked", *this), !open);
    if (sky::GameObject* button = Pick(levels, k, "levels", *this).get())
      if (auto* b = button->GetComponent<sky::Button>()) b->interactable = open;
  }
}

void levelselection::level_GT() {
  ShowStars("LevelStar");
}
void levelselection::level_IMP() {
  ShowStars("LevelIMP");
}

// Only switches images on; those beyond the stored number keep the state the scene gave them.
void levelselection::ShowStars(const char* keyPrefix) {
  for (int n = 1; n <= kLevels; ++n) {
    const Stars::List& images = *_levelStar.ForLevel(n);
    const int stored = world().store().GetInt(keyPrefix + std::to_string(n));
    int shown = stored;
    // A damaged profile must not index past the list: a stored 5 with three images shows 3, a
    // stored -1 shows none, and both are logged.
    if (stored < 0 || static_cast<size_t>(stored) > images.size()) {
      shown = std::clamp(stored, 0, static_cast<int>(images.size()));
      sky::Log::Error(gameObject().Path(), ": ", keyPrefix, n, " = ", stored, " but level ", n,
                      " has ", images.size(), " star images; showing ", shown);
    }
    for (int i = 0; i < shown; ++i) SetShown(images[static_cast<size_t>(i)], true);
  }
}

// A stored time of 0 or less counts as no time yet and leaves the line blank.
void levelselection::ShowBestTimes() {
  for (int k = 0; k < kLevels && static_cast<size_t>(k) < bestTimes.size(); ++k) {
    sky::Text* t = bestTimes[static_cast<size_t>(k)].get();
    if (!t) continue;
    const float best = best::StoredTime(world().store(), best::LevelTag(!impossible(), k));
    t->text = best > 0.0f ? sky::Fill(sky::Tr("BEST %1"), {best::TimeText(best)}) : "";
  }
}

// The same rating bands hold for every level.
void levelselection::ShowTargetTimes() {
  // The limits come from GamePlay's constants, so changing them there changes the grid's text too.
  const std::string text = "\u2605\u2605\u2605 " + session::ClockText(GamePlay::kThreeStarsUnder) +
                           "   \u2605\u2605 " + session::ClockText(GamePlay::kTwoStarsUnder) +
                           "   \u2605 " + sky::Tr("FINISH");
  for (const sky::Ref<sky::Text>& t : targetTimes)
    if (sky::Text* target = t.get()) target->text = text;
}

// The pick is stored before the load is scheduled, under the key of the current set, so choosing a
// level in one set leaves the other's alone. The overlay goes up at once and stays for the delay,
// 3 s or 0.5 s, before loading begins; OnSceneLoadFailed takes it down again.
void levelselection::levelClick(int number) {
  if (number < 0 || number >= kLevels) {
    sky::Log::Error(gameObject().Path(), ": levelClick(", number, ") names no level; ignored");
    return;
  }
  sky::ProfileStore& prefs = world().store();
  if (prefs.GetInt("TutStates") == 6) SetShown(Tutstates, false);
  SetShown(loading, true);
  if (impossible()) {
    prefs.SetInt("SelectedLevel1", number);
    Invoke(&levelselection::ImpossobleScene, 3.0f);
  } else {
    prefs.SetInt("SelectedLevel", number);
    Invoke(&levelselection::SceneLaod, 0.5f);
  }
}

void levelselection::ImpossobleScene() {
  world().scenes().LoadAsync("ImpossibleStunts");
}
void levelselection::SceneLaod() {
  world().scenes().LoadAsync("LevelsScene");
}

// The level could not be opened: the player stays on the grid, not under the overlay.
void levelselection::OnSceneLoadFailed(std::string_view) { SetShown(loading, false); }

// Runs half a second after the grid opens and acts only at step 5. Storing 6 keeps the hint from
// being raised again on the next visit, tells levelClick to hide it, and lets the driving intro
// show the hint that follows.
void levelselection::Tutstats() {
  sky::ProfileStore& prefs = world().store();
  if (prefs.GetInt("TutStates") != 5) return;
  SetShown(Tutstates, true);
  prefs.SetInt("TutStates", 6);
}

void levelselection::backBtn() {
  world().scenes().Load("Main");
}

// Scene files link fields and buttons by these names. The two load methods and Tutstats are absent
// because Invoke reaches them by member pointer, not by name.
void levelselection::Describe(sky::ClassInfo<levelselection>& c) {
  c.field("_levelStar", &levelselection::_levelStar)
      .field("levels", &levelselection::levels)
      .field("locked", &levelselection::locked)
      .field("bestTimes", &levelselection::bestTimes)
      .field("targetTimes", &levelselection::targetTimes)
      .field("records", &levelselection::records)
      .field("loading", &levelselection::loading)
      .field("container", &levelselection::container)
      .field("Tutstates", &levelselection::Tutstates)
      .method("GTRacing", &levelselection::GTRacing)
      .method("StuntRacing", &levelselection::StuntRacing)
      .method("level_GT", &levelselection::level_GT)
      .method("level_IMP", &levelselection::level_IMP)
      .method("levelClick", &levelselection::levelClick)
      .method("recordClick", &levelselection::recordClick)
      .method("backBtn", &levelselection::backBtn);
}

}  // namespace skyramp
