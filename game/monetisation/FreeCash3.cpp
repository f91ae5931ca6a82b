/*
 * Registers offer 3 by name, adding one field and the watch method to the shared offer members.
 */
#include "game/monetisation/FreeCash3.h"

namespace skyramp {

void FreeCash3::Describe(sky::ClassInfo<FreeCash3>& c) {
  DescribeOfferFields(c);
  c.field("is15000", &FreeCash3::is15000);
  c.method("WatchAdFor15000", &FreeCash3::WatchAdFor15000);
}

}  // namespace skyramp
