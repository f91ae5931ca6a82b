#include "game/monetisation/FreeCash2.h"

namespace skyramp {

// Asking the dispatcher for a rewarded advert belongs to the rewarded free-cash work.
void FreeCash2::WatchAdFor5000() {}

void FreeCash2::Describe(sky::ClassInfo<FreeCash2>& c) {
  c.field("AdsText", &FreeCash2::AdsText)
      .field("FreeCashPopup", &FreeCash2::FreeCashPopup)
      .field("FreeCashText", &FreeCash2::FreeCashText)
      .field("ad", &FreeCash2::ad)
      .field("ab", &FreeCash2::ab)
      .field("is5000", &FreeCash2::is5000)
      .method("WatchAdFor5000", &FreeCash2::WatchAdFor5000)
      .method("ResetAD", &FreeCash2::ResetAD);
}

}  // namespace skyramp
