/*
 * Registers offer 2 by name: the shared offer members, its extra field and its watch method.
 */
#include "game/monetisation/FreeCash2.h"

namespace skyramp {

void FreeCash2::Describe(sky::ClassInfo<FreeCash2>& c) {
  DescribeOfferFields(c);
  c.field("is5000", &FreeCash2::is5000);
  c.method("WatchAdFor5000", &FreeCash2::WatchAdFor5000);
}

}  // namespace skyramp
