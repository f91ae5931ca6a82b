/*
 * A gate with a cool-down: Enabler closes it and schedules WaitMethod, which opens it again after
 * 5 s and raises `isDisable`.
 */
#include "game/session/StuntEnabler.h"

#include "platform/world.h"

namespace skyramp {

void StuntEnabler::Start() {
  // With several in a scene, the last to start is the one `instance` gives.
  instance = this;
  isEnable = true;
}

void StuntEnabler::Enabler() {
  if (!isEnable) return;  // a second call within the 5 s is ignored
  isEnable = false;
  Invoke(&StuntEnabler::WaitMethod, 5.0f);
}

void StuntEnabler::WaitMethod() {
  isEnable = true;
  isDisable = true;
}

void StuntEnabler::Disabler() {}

void StuntEnabler::Describe(sky::ClassInfo<StuntEnabler>& c) {
  c.field("stunt", &StuntEnabler::stunt)
      .field("isEnable", &StuntEnabler::isEnable)
      .field("isDisable", &StuntEnabler::isDisable)
      .method("Enabler", &StuntEnabler::Enabler)
      .method("Disabler", &StuntEnabler::Disabler);
}

}  // namespace skyramp
