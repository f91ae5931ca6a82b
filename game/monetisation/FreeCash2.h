// SPDX-License-Identifier: GPL-3.0-or-later
// Free-cash offer 2 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it under "AdsIncrement5000" and pays 5000 coins when 5
// were credited (checked in the late step of each frame).
#pragma once

#include "game/monetisation/FreeCashOffer.h"

namespace skyramp {

class FreeCash2 : public FreeCashOffer {
 public:
  int is5000 = 0;  // used by no operation
  static constexpr Terms kTerms{2, "AdsIncrement5000", 5, 5000, "5000"};

  void OnEnable() override { CreateCount(kTerms); }
  void LateUpdate() override { PayoutCheck(kTerms); }
  void WatchAdFor5000() { Watch(kTerms); }

  static void Describe(sky::ClassInfo<FreeCash2>& c);
};

}  // namespace skyramp
