// SPDX-License-Identifier: GPL-3.0-or-later
// The two level grids ("LevelSelction" for the GT set, "LevelSelctionImpossibe"
// for the impossible-stunts set): fifteen level buttons with locks and stars,
// restored to the stored scroll position; a click stores the level and loads
// the set's level scene. The active scene's name picks the set.
#pragma once

#include <string>
#include <vector>

#include "game/selection/Stars.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class levelselection : public sky::Behaviour {
 public:
  static constexpr int kLevels = 15;

  Stars _levelStar;
  std::vector<sky::Ref<sky::GameObject>> levels;  // level buttons, level 1 first
  std::vector<sky::Ref<sky::GameObject>> locked;  // their lock overlays
  std::vector<sky::Ref<sky::Text>> bestTimes;     // the best time under each level's stars
  std::vector<sky::Ref<sky::Text>> targetTimes;   // the times each card's stars ask for
  // Each card's world-record button (shown when a scores server is set).
  std::vector<sky::Ref<sky::GameObject>> records;
  sky::Ref<sky::GameObject> loading;
  sky::Ref<sky::Rect> container;  // the grid; its anchored x is the scroll position
  std::string LevelActive;        // the scene this grid runs in, recorded at start
  sky::Ref<sky::Image> Tutstates;

  void Start() override;
  void Update() override;
  void OnSceneLoadFailed(std::string_view scene) override;

  void GTRacing();
  void StuntRacing();
  void unloackLevel();
  void unloackLevel1();
  void level_GT();
  void level_IMP();
  void levelClick(int number);
  // A card's record button: asks for the record, or races it once it is here.
  void recordClick(int number);
  void ImpossobleScene();
  void SceneLaod();
  void Tutstats();
  void backBtn();

  static void Describe(sky::ClassInfo<levelselection>& c);

 private:
  bool impossible() const { return LevelActive == "LevelSelctionImpossibe"; }
  void ShowLocks(int unlocked);
  void ShowStars(const char* keyPrefix);
  void ShowBestTimes();
  void ShowTargetTimes();
  void ShowRecords();
};

}  // namespace skyramp
