/*
 * Registers offer 4 by name, adding one field and the watch method to the shared offer members.
 */
#include "game/monetisation/FreeCash4.h"

namespace skyramp {

void FreeCash4::Describe(sky::ClassInfo<FreeCash4>& c) {
  DescribeOfferFields(c);
  c.field("is50000", &FreeCash4::is50000);
  c.method("WatchAdFor50000", &FreeCash4::WatchAdFor50000);
}

}  // namespace skyramp
