// SPDX-License-Identifier: GPL-3.0-or-later
// Free-cash offer 4 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it under "AdsIncrement20000" and pays 50000 coins when 20
// were credited (checked in each frame).
#pragma once

#include "game/monetisation/FreeCashOffer.h"

namespace skyramp {

class FreeCash4 : public FreeCashOffer {
 public:
  int is50000 = 0;  // used by no operation
  static constexpr Terms kTerms{4, "AdsIncrement20000", 20, 50000, "50000"};

  void OnEnable() override { CreateCount(kTerms); }
  void Update() override { PayoutCheck(kTerms); }
  void WatchAdFor50000() { Watch(kTerms); }

  static void Describe(sky::ClassInfo<FreeCash4>& c);
};

}  // namespace skyramp
