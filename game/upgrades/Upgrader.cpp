/*
 * Registers the four fill-bar image lists by name in the class info; it has no other behaviour.
 */
#include "game/upgrades/Upgrader.h"

namespace skyramp {

void Upgrader::Describe(sky::ClassInfo<Upgrader>& c) {
  c.field("speedFillBar", &Upgrader::speedFillBar)
      .field("nitroFillBar", &Upgrader::nitroFillBar)
      .field("accelFillBar", &Upgrader::accelFillBar)
      .field("strFillBar", &Upgrader::strFillBar);
}

}  // namespace skyramp
