#include "game/monetisation/FreeCash3.h"

namespace skyramp {

// Asking the dispatcher for a rewarded advert belongs to the rewarded free-cash work.
void FreeCash3::WatchAdFor15000() {}

void FreeCash3::Describe(sky::ClassInfo<FreeCash3>& c) {
  c.field("AdsText", &FreeCash3::AdsText)
      .field("FreeCashPopup", &FreeCash3::FreeCashPopup)
      .field("FreeCashText", &FreeCash3::FreeCashText)
      .field("ad", &FreeCash3::ad)
      .field("ab", &FreeCash3::ab)
      .field("is15000", &FreeCash3::is15000)
      .method("WatchAdFor15000", &FreeCash3::WatchAdFor15000)
      .method("ResetAD", &FreeCash3::ResetAD);
}

}  // namespace skyramp
