/*
 * Latches hidden_ on non-pointer driving; pointer driving leaves it unchanged.
 */
#include "platform/touch_controls.h"

#include "platform/input.h"

namespace sky {

void TouchControls::Drove(InputDevice device) {
  if (device != InputDevice::Pointer) hidden_ = true;
}

}  // namespace sky
