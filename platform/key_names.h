// SPDX-License-Identifier: GPL-3.0-or-later
// The names the hints give keys. The game binds physical keys (WASD sits
// under the left hand on every layout), so a hint names the label the
// player's layout puts at that position: "W / Up" on QWERTY, "Z / Up" on
// AZERTY. The device knows the layout; headless, the US labels stand.
#pragma once

#include <string>
#include <string_view>

#include "platform/bindings.h"
#include "platform/input_events.h"

namespace sky {

class KeyLayout {
 public:
  virtual ~KeyLayout() = default;
  // The label on the key at this position ("Z" where QWERTY has W); empty
  // when the layout has none for it.
  virtual std::string Label(Scancode key) const = 0;
};

// A key's name: for a key that types a character, its label in `layout`
// (may be null; then the US label); "Up", "Space", "Enter"... for the rest.
std::string KeyName(Scancode key, const KeyLayout* layout);
// Every physical key bound to a game key, the typing keys first: "W / Up";
// by `bindings` (null: the default ones).
std::string BoundKeysName(Key key, const KeyLayout* layout, const Bindings* bindings = nullptr);
// `text` with each "{Up}", "{Boost}", "{Recover}"... (a game key's name)
// replaced by the keys bound to it, and each "{Pad.Confirm}" (a game key's
// name after "Pad.") by the pad inputs bound to it; anything else in braces
// is left as it is.
std::string NameKeys(std::string_view text, const KeyLayout* layout,
                     const Bindings* bindings = nullptr);
// A pad input as its button or stick is printed: "A", "RB", "LS left" (the left stick), "RT".
std::string PadInputLabel(const PadInput& in);
// Every pad input bound to an action: "A / RB".
std::string BoundPadName(Action a, const Bindings& bindings);

}  // namespace sky
