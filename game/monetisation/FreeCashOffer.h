// What the four free-cash offers of the main menu's free-coins panel share:
// the watched-advert count, the pay-out pop-up and the fresh-pop-up guard.
// Each offer (FreeCash1 … FreeCash4) adds its own sum and watch button.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class FreeCashOffer : public sky::Behaviour {
 public:
  sky::Ref<sky::Text> AdsText;  // the count of watched adverts
  sky::Ref<sky::GameObject> FreeCashPopup;
  sky::Ref<sky::Text> FreeCashText;  // the sum, in the pop-up
  int ad = 0;                        // 1 while the pop-up is fresh: blocks a second payout
  int ab = 0;                        // used by no operation

  void ResetAD() { ad = 0; }
};

// The shared fields and methods, for each offer's description.
template <typename T>
void DescribeOfferFields(sky::ClassInfo<T>& c) {
  c.field("AdsText", &FreeCashOffer::AdsText)
      .field("FreeCashPopup", &FreeCashOffer::FreeCashPopup)
      .field("FreeCashText", &FreeCashOffer::FreeCashText)
      .field("ad", &FreeCashOffer::ad)
      .field("ab", &FreeCashOffer::ab)
      .method("ResetAD", &FreeCashOffer::ResetAD);
}

}  // namespace skyramp
