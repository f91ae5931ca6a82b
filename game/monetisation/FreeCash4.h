// Free-cash offer 4 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it and pays 50000 coins when enough were watched. The
// counting and paying arrive with the rewarded free-cash work; until then the
// watch button asks for nothing.
#pragma once

#include "game/monetisation/FreeCashOffer.h"

namespace skyramp {

class FreeCash4 : public FreeCashOffer {
 public:
  int is50000 = 0;  // used by no operation
  void WatchAdFor50000();

  static void Describe(sky::ClassInfo<FreeCash4>& c);
};

}  // namespace skyramp
