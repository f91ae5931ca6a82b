/*
 * Chooses one of three wordings by the input device used last and writes it to the text, on
 * enabling and on each update, so the hint follows a player who switches devices.
 */
#include "game/session/ControlHint.h"

#include "platform/input.h"
#include "platform/world.h"

namespace skyramp {

void ControlHint::Refresh() {
  sky::Text* t = text.get();
  if (!t) return;
  const std::string* want = &touch;
  switch (world().input().lastDevice) {
    case sky::InputDevice::Keyboard:
      want = &keyboard;
      break;
    case sky::InputDevice::Gamepad:
      want = &gamepad;
      break;
    case sky::InputDevice::Pointer:
      break;
  }
  // A device without its own wording shows the touch one.
  if (want->empty()) want = &touch;
  if (t->text != *want) t->text = *want;
}

void ControlHint::Describe(sky::ClassInfo<ControlHint>& c) {
  c.field("text", &ControlHint::text)
      .field("touch", &ControlHint::touch)
      .field("keyboard", &ControlHint::keyboard)
      .field("gamepad", &ControlHint::gamepad);
}

}  // namespace skyramp
