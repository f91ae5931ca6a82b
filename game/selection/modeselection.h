// SPDX-License-Identifier: GPL-3.0-or-later
// The mode selection screen ("ModeSelection"): shows coins and score, moves the
// guided first run on by one step, and leads to a level set's grid (after four
// seconds of real time behind the loading panel), to free roam, to the
// player's own tracks (MY TRACKS), or back to "Main".
#pragma once

#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class modeselection : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::Text>> upperlayerText;  // 0: coins, 1: score
  sky::Ref<sky::GameObject> loading;
  sky::Ref<sky::Image> Tutstates;  // this screen's tutorial hint

  void Start() override;
  void OnSceneLoadFailed(std::string_view scene) override;

  void Tutstats();
  void SceneLoad(const std::string& sceneStatus);
  void levelselectionMode();
  void FreeMode();
  // MY TRACKS: the player's own tracks and the editor.
  void Create();
  void back();

  static void Describe(sky::ClassInfo<modeselection>& c);

 private:
  sky::Routine LoadAfterRealSeconds(std::string scene, float seconds);
};

}  // namespace skyramp
