// SPDX-License-Identifier: GPL-3.0-or-later
// Free-cash offer 1 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it under "AdsIncrement2000" and pays 3000 coins when 3
// were credited (checked in the late step of each frame).
#pragma once

#include "game/monetisation/FreeCashOffer.h"

namespace skyramp {

class FreeCash1 : public FreeCashOffer {
 public:
  static constexpr Terms kTerms{1, "AdsIncrement2000", 3, 3000, "3000"};

  void OnEnable() override { CreateCount(kTerms); }
  void LateUpdate() override { PayoutCheck(kTerms); }
  void WatchAdFor2000() { Watch(kTerms); }

  static void Describe(sky::ClassInfo<FreeCash1>& c);
};

}  // namespace skyramp
