// SPDX-License-Identifier: GPL-3.0-or-later
// The default bindings of physical keys and pad buttons to the game's keys.
#include "platform/input_events.h"

#include <utility>

namespace sky {
namespace {

// Physical keys, so WASD sits under the left hand on any layout.
constexpr std::pair<Scancode, Key> kKeyBindings[] = {
    {Scancode::Left, Key::Left},
    {Scancode::A, Key::Left},
    {Scancode::Right, Key::Right},
    {Scancode::D, Key::Right},
    {Scancode::Up, Key::Up},
    {Scancode::W, Key::Up},
    {Scancode::Down, Key::Down},
    {Scancode::S, Key::Down},
    {Scancode::Space, Key::Boost},
    {Scancode::Escape, Key::Back},
    {Scancode::AppBack, Key::Back},
    {Scancode::Return, Key::Confirm},
    {Scancode::KeypadEnter, Key::Confirm},
    {Scancode::R, Key::Recover},
    {Scancode::Backspace, Key::Restart},
};

constexpr std::pair<PadButton, Key> kPadBindings[] = {
    {PadButton::A, Key::Boost},
    {PadButton::A, Key::Confirm},
    {PadButton::RightShoulder, Key::Boost},
    {PadButton::B, Key::Back},
    {PadButton::Start, Key::Back},
    {PadButton::Y, Key::Recover},
    {PadButton::Back, Key::Restart},
    {PadButton::DpadLeft, Key::Left},
    {PadButton::DpadRight, Key::Right},
};

}  // namespace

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

InputEvent InputEvent::KeyPress(Scancode key, bool down) {
  InputEvent e;
  e.type = down ? Type::KeyDown : Type::KeyUp;
  e.key = key;
  return e;
}

std::optional<Key> KeyOf(Scancode key) {
  for (const auto& [code, k] : kKeyBindings)
    if (code == key) return k;
  return std::nullopt;
}

Scancode FirstScancodeOf(Key key) {
  for (const auto& [code, k] : kKeyBindings)
    if (k == key) return code;
  return Scancode::Unknown;
}

void ScancodesOf(Key key, std::vector<Scancode>& out) {
  out.clear();
  for (const auto& [code, k] : kKeyBindings)
    if (k == key) out.push_back(code);
}

void KeysOf(PadButton button, std::vector<Key>& out) {
  out.clear();
  for (const auto& [b, k] : kPadBindings)
    if (b == button) out.push_back(k);
}

}  // namespace sky
