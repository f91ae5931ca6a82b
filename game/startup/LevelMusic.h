// SPDX-License-Identifier: GPL-3.0-or-later
// The driving scenes' own music: while one is loaded the run-long menu music
// (the splash's player) is held silent and this object's loop plays at the
// "Music" setting; leaving the scene lets the menu music back in.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class LevelMusic : public sky::Behaviour {
 public:
  void Start() override;
  void OnDestroy() override;
  static void Describe(sky::ClassInfo<LevelMusic>& c);

 private:
  sky::Ref<sky::GameObject> held_;  // the menu music this scene silenced
};

}  // namespace skyramp
