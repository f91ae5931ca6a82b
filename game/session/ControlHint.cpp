/*
 * Picks one of five texts from the last used device and whether the on-screen controls are shown,
 * then translates it and fills in key names. Update repeats this, so the hint follows a change of
 * device while it is visible.
 */
#include "game/session/ControlHint.h"

#include "platform/input.h"
#include "platform/input_router.h"
#include "platform/key_names.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

void ControlHint::Refresh() {
  sky::Text* t = text.get();
  if (!t) return;
  const sky::Input& in = world().input();
  const bool pad = in.lastDevice == sky::InputDevice::Gamepad;
  const std::string* want = &touch;
  if (!in.touchControls().shown()) {
    // No on-screen control to name, whatever was pressed last.
    want = pad ? &gamepadAlone : &keyboardAlone;
    // With the on-screen controls hidden, a last touch counts as keyboard.
    if (want->empty()) want = pad ? &gamepad : &keyboard;
  } else if (in.lastDevice == sky::InputDevice::Keyboard) {
    want = &keyboard;
  } else if (pad) {
    want = &gamepad;
  }
  // Last resort: with keyboardAlone and keyboard both empty, the touch text is shown.
  if (want->empty()) want = &touch;
  const sky::InputSource* source = world().inputSource();
  // Translation comes first, so the key placeholders are filled in the translated text.
  const std::string shown = sky::NameKeys(sky::Tr(want->c_str()), source ? source->keyLayout() : nullptr,
                                          &world().inputRouter().bindings());
  if (t->text != shown) t->text = shown;
}

void ControlHint::Describe(sky::ClassInfo<ControlHint>& c) {
  c.field("text", &ControlHint::text)
      .field("touch", &ControlHint::touch)
      .field("keyboard", &ControlHint::keyboard)
      .field("gamepad", &ControlHint::gamepad)
      .field("keyboardAlone", &ControlHint::keyboardAlone)
      .field("gamepadAlone", &ControlHint::gamepadAlone);
}

}  // namespace skyramp
