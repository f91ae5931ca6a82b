// Free-cash offer 1 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it and pays 3000 coins when enough were watched. The
// counting and paying arrive with the rewarded free-cash work; until then the
// watch button asks for nothing.
#pragma once

#include "game/monetisation/FreeCashOffer.h"

namespace skyramp {

class FreeCash1 : public FreeCashOffer {
 public:
  void WatchAdFor2000();

  static void Describe(sky::ClassInfo<FreeCash1>& c);
};

}  // namespace skyramp
