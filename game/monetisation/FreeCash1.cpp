#include "game/monetisation/FreeCash1.h"

namespace skyramp {

// Asking the dispatcher for a rewarded advert belongs to the rewarded free-cash work.
void FreeCash1::WatchAdFor2000() {}

void FreeCash1::Describe(sky::ClassInfo<FreeCash1>& c) {
  c.field("AdsText", &FreeCash1::AdsText)
      .field("FreeCashPopup", &FreeCash1::FreeCashPopup)
      .field("FreeCashText", &FreeCash1::FreeCashText)
      .field("ad", &FreeCash1::ad)
      .field("ab", &FreeCash1::ab)
      .method("WatchAdFor2000", &FreeCash1::WatchAdFor2000)
      .method("ResetAD", &FreeCash1::ResetAD);
}

}  // namespace skyramp
