// Keys, text entry and the gamepad on the colour picker shown on screen: the
// hex field takes typing (caret, selection, clipboard, Enter applies, Esc
// cancels without going back), arrows and the d-pad work the focused part.
// On touch screens the platform's text entry opens while the field is edited.
#pragma once

#include <SDL2/SDL.h>

#include "platform/ui_layout.h"
#include "platform/world.h"

namespace sky::device {

class ColorPickerKeys {
 public:
  ~ColorPickerKeys();
  // Events this may take: keys, text, pad buttons, and pointer releases (after
  // which the text entry follows the field).
  static bool Wants(const SDL_Event& e);
  // True when the event was used here and must go no further.
  bool Handle(const SDL_Event& e, const UiLayout& layout, UiPointerRouter& router);

 private:
  // Keys on the picker's parts while the hex field is not being edited.
  bool HandleParts(const SDL_Event& e, const UiLayout& layout, UiPointerRouter& router,
                   ColorPicker& picker);
  void SyncTextInput(const ColorPicker* shown);
  bool textInput_ = false;  // started here
};

}  // namespace sky::device
