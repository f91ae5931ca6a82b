// SPDX-License-Identifier: GPL-3.0-or-later
// A single-bar loading overlay whose bar starts at 22 %.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class Loading_Garage : public sky::Behaviour {
 public:
  sky::Ref<sky::Image> slider;
  sky::Ref<sky::Text> ProgressText;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  static void Describe(sky::ClassInfo<Loading_Garage>& c);
};

}  // namespace skyramp
