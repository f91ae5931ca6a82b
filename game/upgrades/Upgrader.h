// SPDX-License-Identifier: GPL-3.0-or-later
// Four lists of fill-bar images of the garage's upgrade view. The scene fills
// them; no game code reads them or sets the shared slot.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class Upgrader : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::Image>> speedFillBar, nitroFillBar, accelFillBar, strFillBar;
  static inline sky::Ref<Upgrader> instance;

  static void Describe(sky::ClassInfo<Upgrader>& c);
};

}  // namespace skyramp
