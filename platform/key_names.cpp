/*
 * Builds the text that hints show for keys and pad inputs. NameKeys scans a text for names in
 * braces, turns each known one into an action, and asks BoundKeysName or BoundPadName for what is
 * bound to it. Those two join their labels with " / ", taking key labels from the layout where it
 * has one and from the US tables otherwise. A null bindings pointer stands for a
 * default-constructed Bindings, built once and shared between calls.
 */
#include "platform/key_names.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/translate.h"

namespace sky {
namespace {

// Keys that type a character: their label depends on the layout.
bool TypesCharacter(int code) {
  return (code >= 4 && code <= 39) || (code >= 45 && code <= 56) || code == 100;
}

// The US labels of the typing keys, by USB HID usage from 4.
constexpr std::string_view kUsTyping = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
constexpr std::string_view kUsPunctuation = "-=[]\\#;'`,./";  // 45..56

// The ranges match TypesCharacter and guard the table lookups: code 4 gives "A", 39 gives "0", 45
// gives "-" and 56 gives "/". These labels are not translated, while the names below go through
// Tr. A code with no case is shown by its number.
std::string UsLabel(int code) {
  if (code >= 4 && code <= 39) return std::string(1, kUsTyping[size_t(code - 4)]);
  if (code >= 45 && code <= 56) return std::string(1, kUsPunctuation[size_t(code - 45)]);
  if (code == 100) return "\\";
  switch (static_cast<Scancode>(code)) {
    case Scancode::Return:
      return Tr("Enter");
    case Scancode::Escape:
      return Tr("Esc");
    case Scancode::Backspace:
      return Tr("Backspace");
    case Scancode::Tab:
      return Tr("Tab");
    case Scancode::Space:
      return Tr("Space");
    case Scancode::Home:
      return Tr("Home");
    case Scancode::Delete:
      return Tr("Delete");
    case Scancode::End:
      return Tr("End");
    case Scancode::Right:
      return Tr("Right");
    case Scancode::Left:
      return Tr("Left");
    case Scancode::Down:
      return Tr("Down");
    case Scancode::Up:
      return Tr("Up");
    case Scancode::KeypadEnter:
      return Tr("Keypad Enter");
    case Scancode::AppBack:
      return Tr("Back");
    default:
      return Fill(Tr("Key %1"), {std::to_string(code)});
  }
}

struct GameKeyName {
  std::string_view name;
  Key key;
};
// The names accepted inside braces by NameKeys. They are matched exactly, including case, and are
// not translated.
constexpr std::array<GameKeyName, 9> kGameKeys = {{{"Left", Key::Left},
                                                   {"Right", Key::Right},
                                                   {"Up", Key::Up},
                                                   {"Down", Key::Down},
                                                   {"Boost", Key::Boost},
                                                   {"Back", Key::Back},
                                                   {"Confirm", Key::Confirm},
                                                   {"Recover", Key::Recover},
                                                   {"Restart", Key::Restart}}};

// Indexed by the value of PadButton, so the order must follow that enum. The assertion below
// checks only the number of entries, and would not notice two swapped labels.
constexpr std::string_view kPadButtonLabels[] = {
    "A",           "B",     "X",        "Y",        "Back",     "Guide",      "Start",
    "L3",          "R3",    "LB",       "RB",       "D-pad up", "D-pad down", "D-pad left",
    "D-pad right", "Share", "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4",   "Touchpad"};
static_assert(std::size(kPadButtonLabels) == size_t(PadButton::Other));

// The sign picks the direction of a stick, negative being left or up; the triggers ignore it.
std::string AxisLabel(PadAxis axis, int sign) {
  switch (axis) {
    case PadAxis::LeftX:
      return sign < 0 ? "LS left" : "LS right";
    case PadAxis::LeftY:
      return sign < 0 ? "LS up" : "LS down";
    case PadAxis::RightX:
      return sign < 0 ? "RS left" : "RS right";
    case PadAxis::RightY:
      return sign < 0 ? "RS up" : "RS down";
    case PadAxis::LeftTrigger:
      return "LT";
    case PadAxis::RightTrigger:
      return "RT";
    case PadAxis::Other:
      break;
  }
  return {};
}

// The action that holds a game key.
Action ActionOfKey(Key key) {
  // Searches the actions in order, so the first one that holds the key wins. Confirm is the answer
  // when none does.
  for (int a = 0; a < kActionCount; ++a)
    if (KeyOfAction(Action(a)) == key) return Action(a);
  return Action::Confirm;
}

}  // namespace

std::string KeyName(Scancode key, const KeyLayout* layout) {
  const int code = static_cast<int>(key);
  // Only a single ASCII letter is raised to upper case; a label of several bytes stays as the
  // layout gives it. An empty label falls through to the US one.
  if (TypesCharacter(code) && layout) {
    std::string label = layout->Label(key);
    // A single letter reads as the key cap shows it.
    if (label.size() == 1 && label[0] >= 'a' && label[0] <= 'z')
      label[0] = char(label[0] - 'a' + 'A');
    if (!label.empty()) return label;
  }
  return UsLabel(code);
}

std::string BoundKeysName(Key key, const KeyLayout* layout, const Bindings* bindings) {
  static const Bindings kDefaults;
  const Bindings& b = bindings ? *bindings : kDefaults;
  std::vector<Scancode> codes;
  for (Scancode c : b.keys(ActionOfKey(key)))
    if (c != Scancode::Unknown) codes.push_back(c);
  // The second Enter (the keypad's) and Android's back key say nothing a hint needs.
  std::erase_if(codes,
                [](Scancode c) { return c == Scancode::KeypadEnter || c == Scancode::AppBack; });
  // Stable, so within the typing keys and within the rest the order of the bindings is kept.
  std::stable_partition(codes.begin(), codes.end(),
                        [](Scancode c) { return TypesCharacter(static_cast<int>(c)); });
  std::string out;
  for (Scancode c : codes) {
    if (!out.empty()) out += " / ";
    out += KeyName(c, layout);
  }
  return out;
}

std::string PadInputLabel(const PadInput& in) {
  switch (in.kind) {
    case PadInput::Kind::Button:
      // Other is the end of the label table, so the test also keeps the index in range. An input
      // without a label gives an empty string.
      return in.button < PadButton::Other ? std::string(kPadButtonLabels[size_t(in.button)]) : "";
    case PadInput::Kind::Axis:
      return AxisLabel(in.axis, in.sign);
    case PadInput::Kind::None:
      break;
  }
  return {};
}

std::string BoundPadName(Action a, const Bindings& bindings) {
  std::string out;
  for (const PadInput& in : bindings.pad(a)) {
    // Empty slots are skipped before the separator is added, so they leave no stray " / ".
    if (in.empty()) continue;
    if (!out.empty()) out += " / ";
    out += PadInputLabel(in);
  }
  return out;
}

std::string NameKeys(std::string_view text, const KeyLayout* layout, const Bindings* bindings) {
  static const Bindings kDefaults;
  const Bindings& b = bindings ? *bindings : kDefaults;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Copies the text up to the brace, then the replacement, and goes on after the closing brace,
    // so inserted labels are never scanned for names themselves. A brace that is not closed ends
    // the loop, and the rest is appended unchanged.
    const size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    std::string_view name = text.substr(open + 1, close - open - 1);
    const bool pad = name.starts_with("Pad.");
    if (pad) name.remove_prefix(4);
    bool named = false;
    for (const GameKeyName& g : kGameKeys)
      if (g.name == name) {
        out += pad ? BoundPadName(ActionOfKey(g.key), b) : BoundKeysName(g.key, layout, &b);
        named = true;
      }
    // An unknown name goes back in with its braces and any "Pad." prefix, since the slice is taken
    // from the text and not from `name`.
    if (!named) out.append(text.substr(open, close - open + 1));
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace sky
