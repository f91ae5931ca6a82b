/*
 * Turns SDL key, text and pad events into calls on the colour picker that is on screen, and tells
 * the caller whether the event was used up or is left for the buttons. Handle() finds the picker
 * in the layout and takes one of two paths: while the hex field is edited every event goes to the
 * field, otherwise HandleParts() moves between the picker's parts or changes their values. Focus
 * is shared with the pointer router, so the picker takes it only under set conditions and gives it
 * back past either end. SDL's text entry is brought in line with the edit state after each event.
 */
#include "device/color_picker_keys.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/color_picker.h"

namespace sky::device {
namespace {

// With several active pickers the last in node order wins; null means none is shown.
ColorPicker* ShownPicker(const UiLayout& layout) {
  ColorPicker* top = nullptr;
  for (const UiNode& n : layout.nodes())
    if (n.picker && n.picker->isActiveAndEnabled()) top = n.picker;
  return top;
}

// The reachable button the router has focused is the last (or first) in its order.
bool FocusAtEnd(const UiLayout& layout, const UiPointerRouter& router, bool last) {
  const Button* b = router.focused(layout);
  if (!b) return false;
  std::vector<int> reach;
  // Fills in indexes into nodes(), in focus order, so they are turned back into a button before
  // comparing.
  layout.ReachableButtons(reach);
  if (reach.empty()) return false;
  const int i = last ? reach.back() : reach.front();
  return layout.nodes()[size_t(i)].button == b;
}

}  // namespace

ColorPickerKeys::~ColorPickerKeys() {
  // Text entry is one state for the whole program, so it is stopped only if this object started
  // it.
  if (textInput_) SDL_StopTextInput();
}

// Handle() does not check this itself, and HandleParts() reads whatever is neither a key nor text
// as a pad button, so events have to be filtered here first.
bool ColorPickerKeys::Wants(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERUP:
      return true;
    default:
      return false;
  }
}

// Acts only when the wanted state changes, so it can be called after every event. A null picker
// counts as not editing.
void ColorPickerKeys::SyncTextInput(const ColorPicker* shown) {
  const bool want = shown && shown->editingHex();
  if (want && !textInput_) {
    SDL_StartTextInput();
    textInput_ = true;
  } else if (!want && textInput_) {
    SDL_StopTextInput();
    textInput_ = false;
  }
}

bool ColorPickerKeys::Handle(const SDL_Event& e, const UiLayout& layout, UiPointerRouter& router) {
  ColorPicker* p = ShownPicker(layout);
  bool used = false;
  // A pointer release may have begun or ended an edit, so it only updates text entry and is never
  // used up here. The same update turns text entry off once the picker is gone.
  if (!p || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP) {
    SyncTextInput(p);
    return false;
  }
  if (p->editingHex()) {
    used = true;  // every key goes to the field while it is edited (hex digits steer otherwise)
    if (e.type == SDL_TEXTINPUT) {
      p->TypeText(e.text.text);
    } else if (e.type == SDL_KEYDOWN) {
      const SDL_Keymod mod = static_cast<SDL_Keymod>(e.key.keysym.mod);
      const bool shift = (mod & KMOD_SHIFT) != 0, ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
          p->ApplyHex();
          break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
          p->CancelHexEdit();
          break;
        case SDL_SCANCODE_BACKSPACE:
          p->Backspace();
          break;
        case SDL_SCANCODE_DELETE:
          p->DeleteForward();
          break;
        case SDL_SCANCODE_LEFT:
          p->MoveCaret(-1, shift);
          break;
        case SDL_SCANCODE_RIGHT:
          p->MoveCaret(1, shift);
          break;
        case SDL_SCANCODE_HOME:
          p->CaretHome(shift);
          break;
        case SDL_SCANCODE_END:
          p->CaretEnd(shift);
          break;
        case SDL_SCANCODE_TAB:
          p->PointerElsewhere();
          p->StepFocus(shift ? -1 : 1);
          break;
        case SDL_SCANCODE_A:
          // Without Ctrl (or the GUI key) the letters do nothing here: their characters arrive as
          // text events.
          if (ctrl) p->SelectAllHex();
          break;
        case SDL_SCANCODE_C:
        case SDL_SCANCODE_X:
          // Cut is a copy followed by Backspace; the copy has to come first, while the text is
          // still selected.
          if (ctrl && !p->SelectedHex().empty()) {
            SDL_SetClipboardText(p->SelectedHex().c_str());
            if (e.key.keysym.scancode == SDL_SCANCODE_X) p->Backspace();
          }
          break;
        case SDL_SCANCODE_V:
          if (ctrl && SDL_HasClipboardText()) {
            // SDL hands over a copy that must be freed with SDL_free, which accepts null. Pasted
            // text goes in the same way as typed text.
            char* text = SDL_GetClipboardText();
            if (text) p->TypeText(text);
            SDL_free(text);
          }
          break;
        default:
          break;
      }
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) p->ApplyHex();
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) p->CancelHexEdit();
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) p->MoveCaret(-1, false);
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) p->MoveCaret(1, false);
    }
    SyncTextInput(p);
    return used;
  }
  // Typing on the focused hex field can start an edit in here, so text entry is updated
  // afterwards.
  used = HandleParts(e, layout, router, *p);
  SyncTextInput(p);
  return used;
}

bool ColorPickerKeys::HandleParts(const SDL_Event& e, const UiLayout& layout,
                                  UiPointerRouter& router, ColorPicker& picker) {
  ColorPicker* p = &picker;
  using Part = ColorPicker::Part;
  if (p->focusPart() == Part::Hex) {
    // The focused field starts an edit with the first character typed. Text
    // entry is off until then, so that key's own character is taken from it;
    // with text entry on, its text event brings the character instead.
    if (e.type == SDL_TEXTINPUT) {
      p->TypeText(e.text.text);
      return true;
    }
    // With Ctrl, GUI or Alt held, the key is not taken as a character and goes on to the
    // navigation below.
    if (e.type == SDL_KEYDOWN && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI | KMOD_ALT)) == 0) {
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (sc == SDL_SCANCODE_BACKSPACE) {
        p->Backspace();
        return true;
      }
      if (sc == SDL_SCANCODE_DELETE) {
        p->DeleteForward();
        return true;
      }
      // The character on the key in the player's layout; the keypad's digits by position.
      const SDL_Keycode sym = e.key.keysym.sym;
      char typed = 0;
      // A and D are hex digits as well as steering keys; on this field they type, while W and S
      // still steer.
      if ((sym >= SDLK_a && sym <= SDLK_f) || (sym >= SDLK_0 && sym <= SDLK_9))
        typed = static_cast<char>(std::toupper(static_cast<int>(sym)));
      // The scancodes for 1 to 9 are consecutive: keypad 7 is 6 past keypad 1, and '1' + 6 is '7'.
      // Keypad 0 comes after 9, so it needs its own line.
      if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        typed = static_cast<char>('1' + (sc - SDL_SCANCODE_KP_1));
      if (sc == SDL_SCANCODE_KP_0) typed = '0';
      if (typed) {
        if (!SDL_IsTextInputActive()) p->TypeText(std::string(1, typed));
        return true;
      }
    }
  }
  if (e.type == SDL_TEXTINPUT) return false;

  // Which way a key or a pad button points, if it does.
  int dx = 0, dy = 0, step = 0;
  bool activate = false, coarse = false, engage = false;
  if (e.type == SDL_KEYDOWN) {
    coarse = (e.key.keysym.mod & KMOD_SHIFT) != 0;
    switch (e.key.keysym.scancode) {
      case SDL_SCANCODE_LEFT:
      case SDL_SCANCODE_A:
        dx = -1;
        break;
      case SDL_SCANCODE_RIGHT:
      case SDL_SCANCODE_D:
        dx = 1;
        break;
      case SDL_SCANCODE_UP:
      case SDL_SCANCODE_W:
        dy = 1;
        break;
      case SDL_SCANCODE_DOWN:
      case SDL_SCANCODE_S:
        dy = -1;
        break;
      case SDL_SCANCODE_TAB:
        step = coarse ? -1 : 1;
        // With Tab, Shift has already been spent on the direction.
        coarse = false;
        break;
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_KP_ENTER:
        activate = true;
        break;
      default:
        return false;
    }
  } else {
    switch (e.cbutton.button) {
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        dx = -1;
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        dx = 1;
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
        dy = 1;
        break;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        dy = -1;
        break;
      case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        step = -1;
        break;
      case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        step = 1;
        break;
      case SDL_CONTROLLER_BUTTON_A:
        activate = true;
        break;
      case SDL_CONTROLLER_BUTTON_X:
        engage = true;
        break;
      default:
        return false;
    }
  }

  if (p->focusPart() == Part::None) {
    // The picker takes the keys when nothing else has the focus, when Tab runs
    // off the end of the buttons, or on the pad's X.
    const bool nothingFocused = !router.focusShown() || !router.focused(layout);
    const bool offTheEnd = step != 0 && FocusAtEnd(layout, router, step > 0);
    // With no button focused, an arrow enters the picker but Enter does not. With a button
    // focused, arrows stay with the buttons, and Tab enters only from the last one, or Shift+Tab
    // from the first.
    if (!(engage || offTheEnd || (nothingFocused && !activate))) return false;
    router.HideFocus();
    // Stepping backwards enters at the far end, everything else at the box. The event that enters
    // only sets the focus and changes no value.
    p->FocusPart(step < 0 ? Part::Hex : Part::Box);
    return true;
  }
  if (engage) {
    // X again hands the keys back to the buttons.
    p->FocusPart(Part::None);
    return true;
  }
  if (step != 0) {
    // Past either end the buttons take the focus (the caller moves it).
    return p->StepFocus(step);
  }
  if (activate) {
    p->Activate();
    return true;
  }
  // Only the box and the hue use up and down as values. Elsewhere they move between parts: up is
  // dy = 1, so the sign is turned to step back by one. Past either end the event is left to the
  // buttons.
  if (dy != 0 && p->focusPart() != Part::Box && p->focusPart() != Part::Hue) {
    if (!p->StepFocus(-dy)) return false;
    return true;
  }
  // Exactly one of dx and dy is 1 or -1 here, since every other case has returned. Coarse steps
  // come only from Shift on the keyboard.
  p->Nudge(dx, dy, coarse);
  return true;
}

}  // namespace sky::device
