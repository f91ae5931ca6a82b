// SPDX-License-Identifier: GPL-3.0-or-later
// Shows and hides panels straight from button wiring, for the scene-side
// switches that no game operation owns (entering the garage's upgrade view).
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class PanelSwitch : public sky::Behaviour {
 public:
  void Show(sky::GameObject* panel);
  void Hide(sky::GameObject* panel);

  static void Describe(sky::ClassInfo<PanelSwitch>& c);
};

}  // namespace skyramp
