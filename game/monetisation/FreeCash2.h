// Free-cash offer 2 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it and pays 5000 coins when enough were watched. The
// counting and paying arrive with the rewarded free-cash work; until then the
// watch button asks for nothing.
#pragma once

#include "game/monetisation/FreeCashOffer.h"

namespace skyramp {

class FreeCash2 : public FreeCashOffer {
 public:
  int is5000 = 0;  // used by no operation
  void WatchAdFor5000();

  static void Describe(sky::ClassInfo<FreeCash2>& c);
};

}  // namespace skyramp
