#include "game/monetisation/FreeCash4.h"

namespace skyramp {

// Asking the dispatcher for a rewarded advert belongs to the rewarded free-cash work.
void FreeCash4::WatchAdFor50000() {}

void FreeCash4::Describe(sky::ClassInfo<FreeCash4>& c) {
  c.field("AdsText", &FreeCash4::AdsText)
      .field("FreeCashPopup", &FreeCash4::FreeCashPopup)
      .field("FreeCashText", &FreeCash4::FreeCashText)
      .field("ad", &FreeCash4::ad)
      .field("ab", &FreeCash4::ab)
      .field("is50000", &FreeCash4::is50000)
      .method("WatchAdFor50000", &FreeCash4::WatchAdFor50000)
      .method("ResetAD", &FreeCash4::ResetAD);
}

}  // namespace skyramp
