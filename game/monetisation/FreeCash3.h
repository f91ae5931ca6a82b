// Free-cash offer 3 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it and pays 15000 coins when enough were watched. The
// counting and paying arrive with the rewarded free-cash work; until then the
// watch button asks for nothing.
#pragma once

#include "game/monetisation/FreeCashOffer.h"

namespace skyramp {

class FreeCash3 : public FreeCashOffer {
 public:
  int is15000 = 0;  // used by no operation
  void WatchAdFor15000();

  static void Describe(sky::ClassInfo<FreeCash3>& c);
};

}  // namespace skyramp
