/*
 * Registers offer 1's shared fields and its own watch method by name.
 */
#include "game/monetisation/FreeCash1.h"

namespace skyramp {

void FreeCash1::Describe(sky::ClassInfo<FreeCash1>& c) {
  DescribeOfferFields(c);
  c.method("WatchAdFor2000", &FreeCash1::WatchAdFor2000);
}

}  // namespace skyramp
