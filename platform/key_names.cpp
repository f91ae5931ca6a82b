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
constexpr std::array<GameKeyName, 9> kGameKeys = {{{"Left", Key::Left},
                                                   {"Right", Key::Right},
                                                   {"Up", Key::Up},
                                                   {"Down", Key::Down},
                                                   {"Boost", Key::Boost},
                                                   {"Back", Key::Back},
                                                   {"Confirm", Key::Confirm},
                                                   {"Recover", Key::Recover},
                                                   {"Restart", Key::Restart}}};

}  // namespace

std::string KeyName(Scancode key, const KeyLayout* layout) {
  const int code = static_cast<int>(key);
  if (TypesCharacter(code) && layout) {
    std::string label = layout->Label(key);
    // A single letter reads as the key cap shows it.
    if (label.size() == 1 && label[0] >= 'a' && label[0] <= 'z')
      label[0] = char(label[0] - 'a' + 'A');
    if (!label.empty()) return label;
  }
  return UsLabel(code);
}

std::string BoundKeysName(Key key, const KeyLayout* layout) {
  std::vector<Scancode> codes;
  ScancodesOf(key, codes);
  // The second Enter (the keypad's) and Android's back key say nothing a hint needs.
  std::erase_if(codes,
                [](Scancode c) { return c == Scancode::KeypadEnter || c == Scancode::AppBack; });
  std::stable_partition(codes.begin(), codes.end(),
                        [](Scancode c) { return TypesCharacter(static_cast<int>(c)); });
  std::string out;
  for (Scancode c : codes) {
    if (!out.empty()) out += " / ";
    out += KeyName(c, layout);
  }
  return out;
}

std::string NameKeys(std::string_view text, const KeyLayout* layout) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    bool named = false;
    for (const GameKeyName& g : kGameKeys)
      if (g.name == name) {
        out += BoundKeysName(g.key, layout);
        named = true;
      }
    if (!named) out.append(text.substr(open, close - open + 1));
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace sky
