// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the on-screen driving controls (pedals, arrows, wheel, the nitro
// button's disc) are drawn. On a touch screen always. Elsewhere they are drawn
// until the player drives with the keyboard or a gamepad, then stay hidden,
// in this level and the next ones, until a touch or a click on their area.
#pragma once

namespace sky {

enum class InputDevice;

class TouchControls {
 public:
  // The device has a touch screen (set by the input source).
  void SetTouchScreen(bool on) { touchScreen_ = on; }
  bool touchScreen() const { return touchScreen_; }
  bool shown() const { return touchScreen_ || !hidden_; }

  // A driving key or stick pressed on `device`.
  void Drove(InputDevice device);
  // A touch or a click landed on the controls' area.
  void PressedOnControls() { hidden_ = false; }

 private:
  bool touchScreen_ = false;
  bool hidden_ = false;
};

}  // namespace sky
