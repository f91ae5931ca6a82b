// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a set of promotion icons only when the advert timing allows adverts.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class MarketingIconScript : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::GameObject>> marketingICONS;

  void Start() override;
  static void Describe(sky::ClassInfo<MarketingIconScript>& c);
};

}  // namespace skyramp
