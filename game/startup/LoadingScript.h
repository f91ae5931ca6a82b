// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-panel loading overlay of the level scenes: shows the panel picked
// by the shared loading index (0 leave or resume, 1 finish, 2 pause, 3 game
// over) and fills its bar while shown. Nothing waits for the bar.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class LoadingScript : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::GameObject>> LoadingPanels;
  std::vector<sky::Ref<sky::Image>> slider;
  std::vector<sky::Ref<sky::Text>> ProgressText;
  // Shared by every overlay for the whole run.
  static inline int Loading_Index = 0;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  static void Describe(sky::ClassInfo<LoadingScript>& c);

 private:
  // The loading index when it names a panel, bar and text; otherwise -1 (logged once per value).
  int PanelIndex();
  int reportedBadIndex_ = -1;
};

}  // namespace skyramp
