// SPDX-License-Identifier: GPL-3.0-or-later
// Marks a stunt section: when the car leaves an "Enabler" volume the stunt is
// taken as started, and another start is accepted only 5 s of game time later.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class StuntEnabler : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> stunt;  // the stunt's objects (scene content only)
  bool isEnable = false;
  bool isDisable = false;
  static inline sky::Ref<StuntEnabler> instance;

  void Start() override;
  void Enabler();
  void WaitMethod();
  void Disabler();

  static void Describe(sky::ClassInfo<StuntEnabler>& c);
};

}  // namespace skyramp
