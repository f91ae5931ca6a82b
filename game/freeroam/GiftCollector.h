// SPDX-License-Identifier: GPL-3.0-or-later
// On the gift box: the car driving in slows the game down and, a moment
// later, is paid the gift's reward by free roam (once per gift however often
// it bounces in).
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class GiftCollector : public sky::Behaviour {
 public:
  void OnTriggerEnter(sky::Collider& other) override;
  void Pay();
  static void Describe(sky::ClassInfo<GiftCollector>& c);
};

}  // namespace skyramp
