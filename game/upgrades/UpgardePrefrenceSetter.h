// SPDX-License-Identifier: GPL-3.0-or-later
// Writes every car's fixed driving values, upgrade prices, range texts,
// counters and fill fractions on the first run ("speed0" missing), and never
// again. Free roam, the nitro booster and the upgrade shop read them.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class UpgardePrefrenceSetter : public sky::Behaviour {
 public:
  void Start() override;
  void UpgradCarPrefrenceSetting();

  static void Describe(sky::ClassInfo<UpgardePrefrenceSetter>& c);
};

}  // namespace skyramp
