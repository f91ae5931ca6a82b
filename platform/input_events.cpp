// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input_events.h"

namespace sky {
// Builds plain key events and tells an event's device from its type alone, so typed text counts as
// keyboard.
InputDevice InputEvent::device() const {
  switch (type) {
    case Type::PadDown:
    case Type::PadUp:
    case Type::PadAxis:
      return InputDevice::Gamepad;
    default:
      return InputDevice::Keyboard;
  }
}

// Fields not set here keep their defaults: no repeat, no modifiers, keyChar 0.
InputEvent InputEvent::KeyPress(Scancode key, bool down) {
  InputEvent e;
  e.type = down ? Type::KeyDown : Type::KeyUp;
  e.key = key;
  return e;
}

}  // namespace sky
