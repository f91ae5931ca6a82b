// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, text entry and the gamepad on the colour picker shown on screen: the
// hex field takes typing (caret, selection, clipboard, Enter applies, Esc
// cancels without going back), arrows and the d-pad work the focused part.
// The input router hands it each key, text and pad button first; while the
// field is edited the source's text entry (an on-screen keyboard) is on.
#pragma once

#include "platform/input_events.h"

namespace sky {

class ColorPicker;
class InputSource;
class UiLayout;
class UiPointerRouter;

class ColorPickerKeys {
 public:
  // True when the event was used here and must go no further. `host` (may be
  // null) has the text entry and the clipboard.
  bool Handle(const InputEvent& e, const UiLayout& layout, UiPointerRouter& focus,
              InputSource* host);
  // A pointer let go: the text entry follows the field (a click may start or end an edit).
  void PointerReleased(const UiLayout& layout, InputSource* host);

 private:
  // Every key goes to the field while it is edited (hex digits steer otherwise).
  void EditHex(const InputEvent& e, ColorPicker& picker, InputSource* host);
  // The focused field, not yet edited, starts an edit with a digit typed.
  bool TypeIntoField(const InputEvent& e, ColorPicker& picker, InputSource* host);
  // Arrows, Tab, Enter and the pad on the picker's parts.
  bool WorkParts(const InputEvent& e, const UiLayout& layout, UiPointerRouter& focus,
                 ColorPicker& picker);
  void SyncTextEntry(const ColorPicker* shown, InputSource* host);
  bool textEntry_ = false;  // turned on here
};

}  // namespace sky
