// SPDX-License-Identifier: GPL-3.0-or-later
// Shows or hides the driving scenes' on-screen controls as the player's last
// input decides (platform/touch_controls.h): the group of pedals, arrows and
// wheel is switched off, and the nitro button keeps its caption and bar (the
// nitro left) but not its disc, so Space still works it. A press on where
// they were brings them back.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace skyramp {

class TouchControlsSwitch : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> controls;  // the pedals, arrows and wheel
  sky::Ref<sky::Image> nos;            // the nitro button's disc

  void Awake() override;
  void OnEnable() override { Apply(); }
  void Update() override;
  static void Describe(sky::ClassInfo<TouchControlsSwitch>& c);

 private:
  bool PressedOnControls() const;
  void Apply();
  float nosAlpha_ = 1.0f;
  std::vector<int> seen_;  // the touches held at the last update
};

}  // namespace skyramp
