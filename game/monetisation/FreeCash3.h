// SPDX-License-Identifier: GPL-3.0-or-later
// Free-cash offer 3 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it under "AdsIncrement10000" and pays 15000 coins when 10
// were credited (checked in each frame).
#pragma once

#include "game/monetisation/FreeCashOffer.h"

namespace skyramp {

class FreeCash3 : public FreeCashOffer {
 public:
  int is15000 = 0;  // used by no operation
  static constexpr Terms kTerms{3, "AdsIncrement10000", 10, 15000, "15000"};

  void OnEnable() override { CreateCount(kTerms); }
  void Update() override { PayoutCheck(kTerms); }
  void WatchAdFor15000() { Watch(kTerms); }

  static void Describe(sky::ClassInfo<FreeCash3>& c);
};

}  // namespace skyramp
