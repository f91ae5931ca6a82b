/*
 * Routes key, text and gamepad events into the colour picker on screen, in one of two modes. While
 * its hex field is edited, each press or text event goes to that field and counts as used.
 * Otherwise a focused field gets the first look at typed characters, and what is left is turned
 * into a direction, a focus step or an activation for the picker's parts. After either mode the
 * source's text entry is matched to whether an edit is open. False means the event was not used
 * here and the buttons may have it.
 */
#include "platform/color_picker_keys.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/color_picker.h"
#include "platform/ui_layout.h"
#include "platform/world.h"

namespace sky {
namespace {

// With several active pickers in the layout the last node wins; null when there is none.
ColorPicker* ShownPicker(const UiLayout& layout) {
  ColorPicker* top = nullptr;
  for (const UiNode& n : layout.nodes())
    if (n.picker && n.picker->isActiveAndEnabled()) top = n.picker;
  return top;
}

// The reachable button the router has focused is the last (or first) in its order.
bool FocusAtEnd(const UiLayout& layout, const UiPointerRouter& focus, bool last) {
  const Button* b = focus.focused(layout);
  // With no button focused there is no end to run off, so Tab cannot enter the picker this way.
  if (!b) return false;
  std::vector<int> reach;
  layout.ReachableButtons(reach);
  if (reach.empty()) return false;
  const int i = last ? reach.back() : reach.front();
  return layout.nodes()[size_t(i)].button == b;
}

// Which way a key or a pad button points, if it does.
struct Intent {
  // dy is +1 for up, against the y-down pixels of the layout; step is +1 for the next part and -1
  // for the previous.
  int dx = 0, dy = 0, step = 0;
  bool activate = false, coarse = false, engage = false;
};

std::optional<Intent> KeyIntent(const InputEvent& e) {
  Intent i;
  i.coarse = e.shift;
  switch (e.key) {
    case Scancode::Left:
    case Scancode::A:
      i.dx = -1;
      break;
    case Scancode::Right:
    case Scancode::D:
      i.dx = 1;
      break;
    case Scancode::Up:
    case Scancode::W:
      i.dy = 1;
      break;
    case Scancode::Down:
    case Scancode::S:
      i.dy = -1;
      break;
    case Scancode::Tab:
      i.step = e.shift ? -1 : 1;
      // Shift gives Tab its direction, so it must not also ask for big steps.
      i.coarse = false;
      break;
    case Scancode::Return:
    case Scancode::KeypadEnter:
      i.activate = true;
      break;
    default:
      return std::nullopt;
  }
  return i;
}

std::optional<Intent> PadIntent(const InputEvent& e) {
  Intent i;
  switch (e.button) {
    case PadButton::DpadLeft:
      i.dx = -1;
      break;
    case PadButton::DpadRight:
      i.dx = 1;
      break;
    case PadButton::DpadUp:
      i.dy = 1;
      break;
    case PadButton::DpadDown:
      i.dy = -1;
      break;
    case PadButton::LeftShoulder:
      i.step = -1;
      break;
    case PadButton::RightShoulder:
      i.step = 1;
      break;
    case PadButton::A:
      i.activate = true;
      break;
    case PadButton::X:
      i.engage = true;
      break;
    default:
      return std::nullopt;
  }
  return i;
}

// The hex digit a key types: the character on it in the player's layout, the
// keypad's digits by position.
char HexDigitOf(const InputEvent& e) {
  // Counts on Keypad1 to Keypad9 being consecutive: Keypad7 is 6 past Keypad1, and '1' + 6 is '7'.
  // Keypad0 is tested by itself.
  if (e.key >= Scancode::Keypad1 && e.key <= Scancode::Keypad9)
    return static_cast<char>('1' + (int(e.key) - int(Scancode::Keypad1)));
  if (e.key == Scancode::Keypad0) return '0';
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(e.keyChar)));
  if ((c >= 'a' && c <= 'f') || (c >= '0' && c <= '9'))
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return 0;
}

}  // namespace

void ColorPickerKeys::SyncTextEntry(const ColorPicker* shown, InputSource* host) {
  // No shown picker counts as no edit, so text entry is also turned off when the picker
  // disappears. textEntry_ holds the last state asked for, which keeps the host from being called
  // on each event.
  const bool want = shown && shown->editingHex();
  if (want == textEntry_) return;
  textEntry_ = want;
  if (host) host->SetTextEntry(want);
}

void ColorPickerKeys::PointerReleased(const UiLayout& layout, InputSource* host) {
  SyncTextEntry(ShownPicker(layout), host);
}

bool ColorPickerKeys::Handle(const InputEvent& e, const UiLayout& layout, UiPointerRouter& focus,
                             InputSource* host) {
  // Releases and stick movement are passed on even during an edit.
  if (e.type == InputEvent::Type::KeyUp || e.type == InputEvent::Type::PadUp ||
      e.type == InputEvent::Type::PadAxis)
    return false;
  ColorPicker* p = ShownPicker(layout);
  bool used = false;
  if (p && p->editingHex()) {
    EditHex(e, *p, host);
    used = true;
  } else if (p) {
    // Typing is tried first because A and D are both hex digits and steering keys: on the focused
    // hex field they must type.
    used = TypeIntoField(e, *p, host) || WorkParts(e, layout, focus, *p);
  }
  // Must come after the handling above, which may have opened or closed the edit.
  SyncTextEntry(p, host);
  return used;
}

void ColorPickerKeys::EditHex(const InputEvent& e, ColorPicker& p, InputSource* host) {
  if (e.type == InputEvent::Type::Text) {
    p.TypeText(e.text);
    return;
  }
  if (e.type == InputEvent::Type::PadDown) {
    if (e.button == PadButton::A) p.ApplyHex();
    if (e.button == PadButton::B) p.CancelHexEdit();
    if (e.button == PadButton::DpadLeft) p.MoveCaret(-1, false);
    if (e.button == PadButton::DpadRight) p.MoveCaret(1, false);
    return;
  }
  // With no text entry on (no device has one), the keys bring their own characters.
  const char typed = e.ctrl || e.alt || (host && host->textEntryActive()) ? 0 : HexDigitOf(e);
  // Digits go before the switch, so a plain A or C types itself. With Ctrl held `typed` is 0 and
  // the same keys reach the select-all and copy cases.
  if (typed) {
    p.TypeText(std::string(1, typed));
    return;
  }
  switch (e.key) {
    case Scancode::Return:
    case Scancode::KeypadEnter:
      p.ApplyHex();
      break;
    case Scancode::Escape:
    case Scancode::AppBack:
      p.CancelHexEdit();
      break;
    case Scancode::Backspace:
      p.Backspace();
      break;
    case Scancode::Delete:
      p.DeleteForward();
      break;
    case Scancode::Left:
      p.MoveCaret(-1, e.shift);
      break;
    case Scancode::Right:
      p.MoveCaret(1, e.shift);
      break;
    case Scancode::Home:
      p.CaretHome(e.shift);
      break;
    case Scancode::End:
      p.CaretEnd(e.shift);
      break;
    case Scancode::Tab:
      // The edit is settled first, applied if the text allows it and dropped if not, and only then
      // does the focus leave the field.
      p.PointerElsewhere();
      p.StepFocus(e.shift ? -1 : 1);
      break;
    case Scancode::A:
      if (e.ctrl) p.SelectAllHex();
      break;
    case Scancode::C:
    case Scancode::X:
      // An empty selection leaves the clipboard as it was. For a cut, the copy has to be made
      // before Backspace changes the text.
      if (e.ctrl && host && !p.SelectedHex().empty()) {
        host->SetClipboardText(p.SelectedHex());
        if (e.key == Scancode::X) p.Backspace();
      }
      break;
    case Scancode::V:
      if (e.ctrl && host) {
        const std::string text = host->ClipboardText();
        if (!text.empty()) p.TypeText(text);
      }
      break;
    default:
      break;
  }
}

bool ColorPickerKeys::TypeIntoField(const InputEvent& e, ColorPicker& p, InputSource* host) {
  if (p.focusPart() != ColorPicker::Part::Hex) return false;
  // Text entry is off until the edit starts, so the first key's own character
  // is taken from it; with text entry on, its text event brings the character.
  if (e.type == InputEvent::Type::Text) {
    p.TypeText(e.text);
    return true;
  }
  if (e.type != InputEvent::Type::KeyDown || e.ctrl || e.alt) return false;
  if (e.key == Scancode::Backspace) {
    p.Backspace();
    return true;
  }
  if (e.key == Scancode::Delete) {
    p.DeleteForward();
    return true;
  }
  const char typed = HexDigitOf(e);
  if (!typed) return false;
  // The key is used even when its text event will bring the character; otherwise A or D would go
  // on to WorkParts and steer.
  if (!(host && host->textEntryActive())) p.TypeText(std::string(1, typed));
  return true;
}

bool ColorPickerKeys::WorkParts(const InputEvent& e, const UiLayout& layout, UiPointerRouter& focus,
                                ColorPicker& p) {
  using Part = ColorPicker::Part;
  std::optional<Intent> intent;
  if (e.type == InputEvent::Type::KeyDown) intent = KeyIntent(e);
  if (e.type == InputEvent::Type::PadDown) intent = PadIntent(e);
  // Text events and unmapped keys or buttons have no intent and stay unused.
  if (!intent) return false;
  const Intent& i = *intent;

  if (p.focusPart() == Part::None) {
    // The picker takes the keys when nothing else has the focus, when Tab runs
    // off the end of the buttons, or on the pad's X.
    const bool nothingFocused = !focus.focusShown() || !focus.focused(layout);
    // A forward step has to be on the last reachable button, a backward one on the first.
    const bool offTheEnd = i.step != 0 && FocusAtEnd(layout, focus, i.step > 0);
    // Enter or the pad's A alone never pulls the focus into the picker, even when no button has
    // it.
    if (!(i.engage || offTheEnd || (nothingFocused && !i.activate))) return false;
    focus.HideFocus();
    // Stepping backwards enters at the far end, the hex field; all other ways in start at the box.
    p.FocusPart(i.step < 0 ? Part::Hex : Part::Box);
    return true;
  }
  if (i.engage) {
    // X again hands the keys back to the buttons.
    p.FocusPart(Part::None);
    return true;
  }
  // Past either end the buttons take the focus (the caller moves it).
  if (i.step != 0) return p.StepFocus(i.step);
  if (i.activate) {
    p.Activate();
    return true;
  }
  // Up and down change the value only on the box and the hue strip. Elsewhere they walk between
  // parts: up is dy = 1, which becomes StepFocus(-1), the previous part.
  if (i.dy != 0 && p.focusPart() != Part::Box && p.focusPart() != Part::Hue)
    return p.StepFocus(-i.dy);
  p.Nudge(i.dx, i.dy, i.coarse);
  return true;
}

}  // namespace sky
