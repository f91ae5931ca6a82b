// SPDX-License-Identifier: GPL-3.0-or-later
// What the four free-cash offers of the main menu's free-coins panel share:
// the watched-advert count, the pay-out pop-up and the fresh-pop-up guard.
// Each offer (FreeCash1 … FreeCash4) adds its own key, target, sum and watch
// button.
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

 protected:
  struct Terms {
    int number;            // the offer (1-4) and its reward type
    const char* countKey;  // "AdsIncrement…"
    int target;            // credited adverts that pay
    int coins;
    const char* popupText;
  };
  // Writes 0 under the count key when it is absent.
  void CreateCount(const Terms& t);
  // Pays when the count reached the target, then shows the count.
  void PayoutCheck(const Terms& t);
  // Marks the offer waiting on the dispatcher and asks for a rewarded video.
  void Watch(const Terms& t);

 private:
  int shownCount_ = -1;  // the count last written to AdsText (a steady frame writes nothing)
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
