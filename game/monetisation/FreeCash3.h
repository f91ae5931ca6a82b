// Free-cash offer 3 of the main menu's free-coins panel: counts the rewarded
// adverts watched for it and pays 15000 coins when enough were watched. The
// counting and paying arrive with the rewarded free-cash work; until then the
// watch button asks for nothing.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class FreeCash3 : public sky::Behaviour {
 public:
  sky::Ref<sky::Text> AdsText;  // the count of watched adverts
  sky::Ref<sky::GameObject> FreeCashPopup;
  sky::Ref<sky::Text> FreeCashText;  // the sum, in the pop-up
  int ad = 0;                        // 1 while the pop-up is fresh: blocks a second payout
  int ab = 0;                        // used by no operation
  int is15000 = 0;                   // used by no operation

  void WatchAdFor15000();
  void ResetAD() { ad = 0; }

  static void Describe(sky::ClassInfo<FreeCash3>& c);
};

}  // namespace skyramp
