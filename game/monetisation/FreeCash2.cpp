#include "game/monetisation/FreeCash2.h"

namespace skyramp {

// Asking the dispatcher for a rewarded advert belongs to the rewarded free-cash work.
void FreeCash2::WatchAdFor5000() {}

void FreeCash2::Describe(sky::ClassInfo<FreeCash2>& c) {
  DescribeOfferFields(c);
  c.field("is5000", &FreeCash2::is5000);
  c.method("WatchAdFor5000", &FreeCash2::WatchAdFor5000);
}

}  // namespace skyramp
