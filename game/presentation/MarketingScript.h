// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a set of promotion icons from a release date on (local time); before
// it they stay as the scene has them.
#pragma once

#include <vector>

#include "platform/app_services.h"
#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class MarketingScript : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::GameObject>> marketingICONS;
  int Day = 1, Month = 1, Year = 2000;
  sky::LocalDateTime releaseDate;  // set at start

  void Start() override;
  static void Describe(sky::ClassInfo<MarketingScript>& c);
};

}  // namespace skyramp
