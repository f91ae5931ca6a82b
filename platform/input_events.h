// SPDX-License-Identifier: GPL-3.0-or-later
// What a device hands the input router: key presses by physical key (USB HID
// usage numbers, the same on every keyboard layout), typed text, gamepad
// buttons and axes. Which of them does what is platform/bindings.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace sky {

// Physical keys by their USB HID usage (keyboard page). Only the keys the game
// names are listed; any other number in range is a key too.
enum class Scancode : int {
  Unknown = 0,
  A = 4,
  C = 6,
  D = 7,
  R = 21,
  S = 22,
  V = 25,
  W = 26,
  X = 27,
  Return = 40,
  Escape = 41,
  Backspace = 42,
  Tab = 43,
  Space = 44,
  Home = 74,
  Delete = 76,
  End = 77,
  Right = 79,
  Left = 80,
  Down = 81,
  Up = 82,
  KeypadEnter = 88,
  Keypad1 = 89,
  Keypad9 = 97,
  Keypad0 = 98,
  AppBack = 270,  // Android's back key
};
constexpr int kScancodeCount = 512;

// The buttons and axes of a game controller, in SDL's order.
enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Misc1,
  Paddle1,
  Paddle2,
  Paddle3,
  Paddle4,
  Touchpad,
  Other
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Other };

struct InputEvent {
  enum class Type { KeyDown, KeyUp, Text, PadDown, PadUp, PadAxis };
  Type type = Type::KeyDown;
  // Keys.
  Scancode key = Scancode::Unknown;
  char keyChar = 0;  // the ASCII character on the key in the player's layout; 0: none
  bool shift = false, ctrl = false, alt = false;  // ctrl: Ctrl or the command key
  bool repeat = false;                            // the key held down repeating
  // Typed text (UTF-8), for Type::Text.
  std::string text;
  // Gamepads.
  PadButton button = PadButton::Other;
  PadAxis axis = PadAxis::Other;
  float value = 0.0f;  // -1..1 for a stick, 0..1 for a trigger
  int pad = 0;         // which gamepad (the device's number for it)

  InputDevice device() const;
  static InputEvent KeyPress(Scancode key, bool down);
};

}  // namespace sky
