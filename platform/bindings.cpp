// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bindings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "platform/log.h"
#include "platform/profile_store.h"

namespace sky {
namespace {

// Indexed by Action, so the order must follow the enum; the assert below catches a wrong count but
// not a wrong order. The names are also part of the profile keys, so renaming one loses the
// bindings players have stored under it.
constexpr std::string_view kActionIds[] = {
    "Throttle", "Brake",   "SteerLeft", "SteerRight", "Nitro",     "Back",      "Recover",
    "Restart",  "Confirm", "FocusUp",   "FocusDown",  "FocusLeft", "FocusRight"};
static_assert(std::size(kActionIds) == kActionCount);

// SDL's game-controller names, in PadButton's and PadAxis's order.
constexpr std::string_view kButtonNames[] = {"a",
                                             "b",
                                             "x",
                                             "y",
                                             "back",
                                             "guide",
                                             "start",
                                             "leftstick",
                                             "rightstick",
                                             "leftshoulder",
                                             "rightshoulder",
                                             "dpup",
                                             "dpdown",
                                             "dpleft",
                                             "dpright",
                                             "misc1",
                                             "paddle1",
                                             "paddle2",
                                             "paddle3",
                                             "paddle4",
                                             "touchpad"};
// Other comes right after the named buttons, so its value is the table's size and "below Other"
// serves as the bounds check.
static_assert(std::size(kButtonNames) == size_t(PadButton::Other));
constexpr std::string_view kAxisNames[] = {"leftx",  "lefty",       "rightx",
                                           "righty", "lefttrigger", "righttrigger"};
static_assert(std::size(kAxisNames) == size_t(PadAxis::Other));

// Where an action is used: the same input may drive and move the focus, but
// not do two things in one place.
constexpr bool Drives(Action a) {
  // Compares positions in the enum, so where a new action is inserted decides whether it counts as
  // driving. Back lies inside this range.
  return a <= Action::Restart;
}
constexpr bool InMenus(Action a) {
  return a >= Action::Confirm || a == Action::Back;
}
// Up may be both Throttle and FocusUp, as one drives and the other is for menus. Back belongs to
// both places, so its inputs clash with those of every other action.
bool ShareAPlace(Action a, Action b) {
  return (Drives(a) && Drives(b)) || (InMenus(a) && InMenus(b));
}

// Unknown as the second key leaves that slot empty. Each action needs a row in the table below:
// Reset writes just the actions listed there, and Valid refuses a table with an unbound action.
struct KeyDefault {
  Action action;
  Scancode first, second;
};
// The pairs the game always had: arrows and WASD, so the letters sit under the
// left hand on every layout.
constexpr KeyDefault kKeyDefaults[] = {
    {Action::Throttle, Scancode::Up, Scancode::W},
    {Action::Brake, Scancode::Down, Scancode::S},
    {Action::SteerLeft, Scancode::Left, Scancode::A},
    {Action::SteerRight, Scancode::Right, Scancode::D},
    {Action::Nitro, Scancode::Space, Scancode::Unknown},
    {Action::Back, Scancode::Escape, Scancode::Unknown},
    {Action::Recover, Scancode::R, Scancode::Unknown},
    {Action::Restart, Scancode::Backspace, Scancode::Unknown},
    {Action::Confirm, Scancode::Return, Scancode::KeypadEnter},
    {Action::FocusUp, Scancode::Up, Scancode::W},
    {Action::FocusDown, Scancode::Down, Scancode::S},
    {Action::FocusLeft, Scancode::Left, Scancode::A},
    {Action::FocusRight, Scancode::Right, Scancode::D},
};

struct PadDefault {
  Action action;
  PadInput first, second;
};
// An empty {} is a free slot. The A button serves both Nitro and Confirm, and the d-pad both
// steers and moves the focus, which ShareAPlace allows. The two directions of the left stick
// differ in sign and so count as two separate inputs.
const PadDefault kPadDefaults[] = {
    {Action::Throttle, PadInput::Of(PadAxis::RightTrigger), {}},
    {Action::Brake, PadInput::Of(PadAxis::LeftTrigger), {}},
    {Action::SteerLeft, PadInput::Of(PadAxis::LeftX, -1), PadInput::Of(PadButton::DpadLeft)},
    {Action::SteerRight, PadInput::Of(PadAxis::LeftX, 1), PadInput::Of(PadButton::DpadRight)},
    {Action::Nitro, PadInput::Of(PadButton::A), PadInput::Of(PadButton::RightShoulder)},
    {Action::Back, PadInput::Of(PadButton::B), PadInput::Of(PadButton::Start)},
    {Action::Recover, PadInput::Of(PadButton::Y), {}},
    {Action::Restart, PadInput::Of(PadButton::Back), {}},
    {Action::Confirm, PadInput::Of(PadButton::A), {}},
    {Action::FocusUp, PadInput::Of(PadButton::DpadUp), {}},
    {Action::FocusDown, PadInput::Of(PadButton::DpadDown), {}},
    {Action::FocusLeft, PadInput::Of(PadButton::DpadLeft), {}},
    {Action::FocusRight, PadInput::Of(PadButton::DpadRight), {}},
};

// The position in the table is the enum value, which is why the name tables must keep the enums'
// order.
template <typename T, size_t N>
std::optional<T> Named(const std::string_view (&names)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<T>(i);
  return std::nullopt;
}

// Words separated by spaces.
std::vector<std::string_view> Words(std::string_view text) {
  // The views point into `text`, which must outlive them.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    // min turns "no more spaces" into the end of the text. A doubled space gives end == i, an
    // empty word that is skipped.
    const size_t end = std::min(text.find(' ', i), text.size());
    if (end > i) out.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

}  // namespace

// `a` must be a real action: Count would read past the table.
std::string_view ActionId(Action a) {
  return kActionIds[static_cast<size_t>(a)];
}

std::optional<Key> KeyOfAction(Action a) {
  switch (a) {
    case Action::Throttle:
      return Key::Up;
    case Action::Brake:
      return Key::Down;
    case Action::SteerLeft:
      return Key::Left;
    case Action::SteerRight:
      return Key::Right;
    case Action::Nitro:
      return Key::Boost;
    case Action::Back:
      return Key::Back;
    case Action::Recover:
      return Key::Recover;
    case Action::Restart:
      return Key::Restart;
    case Action::Confirm:
      return Key::Confirm;
    default:
      return std::nullopt;
  }
}

bool IsAxisAction(Action a) {
  return a == Action::Throttle || a == Action::Brake || a == Action::SteerLeft ||
         a == Action::SteerRight;
}

std::string_view PadButtonName(PadButton b) {
  return b < PadButton::Other ? kButtonNames[size_t(b)] : std::string_view{};
}
std::string_view PadAxisName(PadAxis a) {
  return a < PadAxis::Other ? kAxisNames[size_t(a)] : std::string_view{};
}
std::optional<PadButton> PadButtonNamed(std::string_view name) {
  return Named<PadButton>(kButtonNames, name);
}
std::optional<PadAxis> PadAxisNamed(std::string_view name) {
  return Named<PadAxis>(kAxisNames, name);
}
bool IsTrigger(PadAxis a) {
  return a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger;
}

std::string PadInputName(const PadInput& p) {
  switch (p.kind) {
    case PadInput::Kind::Button:
      return std::string(PadButtonName(p.button));
    case PadInput::Kind::Axis:
      // A trigger moves one way only, so its name carries no sign; a stick's does, as in "-leftx".
      if (IsTrigger(p.axis)) return std::string(PadAxisName(p.axis));
      return (p.sign < 0 ? "-" : "+") + std::string(PadAxisName(p.axis));
    case PadInput::Kind::None:
      break;
  }
  return {};
}

std::optional<PadInput> PadInputNamed(std::string_view name) {
  // The reverse of PadInputName, with one spelling for each input: a bare "leftx" is refused
  // because it lacks a direction, and "+lefttrigger" because a trigger takes no sign.
  if (const auto b = PadButtonNamed(name)) return PadInput::Of(*b);
  if (const auto a = PadAxisNamed(name); a && IsTrigger(*a)) return PadInput::Of(*a);
  if (name.size() > 1 && (name[0] == '+' || name[0] == '-'))
    if (const auto a = PadAxisNamed(name.substr(1)); a && !IsTrigger(*a))
      return PadInput::Of(*a, name[0] == '-' ? -1 : 1);
  return std::nullopt;
}

bool IsReservedKey(Scancode key) {
  return key == Scancode::Tab || key == Scancode::AppBack;
}

// `out` is replaced, not added to, so a caller can reuse one vector. The actions come out in enum
// order.
void Bindings::ActionsOf(Scancode key, std::vector<Action>& out) const {
  out.clear();
  if (key == Scancode::Unknown) return;
  // The system's back key is always back, whatever the table says.
  if (key == Scancode::AppBack) {
    out.push_back(Action::Back);
    return;
  }
  for (int a = 0; a < kActionCount; ++a)
    if (IsBound(key, Action(a))) out.push_back(Action(a));
}

void Bindings::ActionsOf(const PadInput& in, std::vector<Action>& out) const {
  out.clear();
  // Without this an empty input would equal each free slot and trigger all the actions that have
  // one.
  if (in.empty()) return;
  for (int a = 0; a < kActionCount; ++a) {
    const PadSlots& s = pad_[size_t(a)];
    if (std::find(s.begin(), s.end(), in) != s.end()) out.push_back(Action(a));
  }
}

bool Bindings::IsBound(Scancode key, Action a) const {
  const KeySlots& s = keys_[Idx(a)];
  // Unknown marks a free slot, so it must be ruled out before the search or it would count as
  // bound.
  return key != Scancode::Unknown && std::find(s.begin(), s.end(), key) != s.end();
}

// Returns the first clash in enum order; there can be more, as a key may serve one driving and one
// menu action at once. Unknown never clashes, because IsBound refuses it.
std::optional<Action> Bindings::KeyConflict(Action a, Scancode key) const {
  for (int b = 0; b < kActionCount; ++b)
    if (Action(b) != a && ShareAPlace(a, Action(b)) && IsBound(key, Action(b))) return Action(b);
  return std::nullopt;
}

std::optional<Action> Bindings::PadConflict(Action a, const PadInput& in) const {
  for (int b = 0; b < kActionCount; ++b) {
    const PadSlots& s = pad_[size_t(b)];
    // The empty check keeps two actions with a free second slot from clashing over nothing.
    if (Action(b) != a && ShareAPlace(a, Action(b)) && !in.empty() &&
        std::find(s.begin(), s.end(), in) != s.end())
      return Action(b);
  }
  return std::nullopt;
}

namespace {

// Puts `in` into a slot; an `in` already in the action's other slot trades places.
template <typename Slots, typename T>
void Place(Slots& slots, int slot, const T& in) {
  // With slots {Up, W}, placing W in slot 0 first moves Up to slot 1 and then writes W, giving {W,
  // Up}. Without the trade both slots would hold W and Up would be lost. Callers check the slot
  // number beforehand.
  for (int i = 0; i < kBindingSlots; ++i)
    if (i != slot && slots[size_t(i)] == in) slots[size_t(i)] = slots[size_t(slot)];
  slots[size_t(slot)] = in;
}

}  // namespace

// Refused means the request itself cannot be met; Conflict means another action holds the key, and
// SwapKey may still succeed.
Bindings::Result Bindings::BindKey(Action a, int slot, Scancode key) {
  if (slot < 0 || slot >= kBindingSlots || key == Scancode::Unknown || IsReservedKey(key))
    return Result::Refused;
  if (KeyConflict(a, key)) return Result::Conflict;
  Place(keys_[Idx(a)], slot, key);
  return Result::Done;
}

Bindings::Result Bindings::BindPad(Action a, int slot, const PadInput& in) {
  if (slot < 0 || slot >= kBindingSlots || in.empty()) return Result::Refused;
  // The same rule stands in SwapPad, LoadDevice and Valid; a change to which actions take an axis
  // belongs in IsAxisAction, which they all ask.
  if (in.kind == PadInput::Kind::Axis && !IsAxisAction(a)) return Result::Refused;
  if (PadConflict(a, in)) return Result::Conflict;
  Place(pad_[Idx(a)], slot, in);
  return Result::Done;
}

Bindings::Result Bindings::SwapKey(Action a, int slot, Scancode key) {
  if (slot < 0 || slot >= kBindingSlots || key == Scancode::Unknown || IsReservedKey(key))
    return Result::Refused;
  const std::optional<Action> other = KeyConflict(a, key);
  if (!other) return BindKey(a, slot, key);
  // The swap is tried on a copy, since only the finished table can be judged. Putting R in Nitro's
  // first slot hands Space to Recover and passes. Putting it in Nitro's free second slot would
  // hand Recover an empty slot, its last binding, so it is refused.
  Bindings after = *this;
  const Scancode old = after.keys_[Idx(a)][size_t(slot)];
  for (Scancode& k : after.keys_[Idx(*other)])
    if (k == key) k = old;
  Place(after.keys_[Idx(a)], slot, key);
  // KeyConflict named one holder only. With the defaults, giving Up to Back moves Escape to
  // Throttle, but FocusUp still holds Up and clashes with Back, so the swap is refused here.
  if (!after.Valid(BindDevice::Keyboard)) return Result::Refused;
  *this = after;
  return Result::Done;
}

Bindings::Result Bindings::SwapPad(Action a, int slot, const PadInput& in) {
  if (slot < 0 || slot >= kBindingSlots || in.empty()) return Result::Refused;
  if (in.kind == PadInput::Kind::Axis && !IsAxisAction(a)) return Result::Refused;
  const std::optional<Action> other = PadConflict(a, in);
  if (!other) return BindPad(a, slot, in);
  Bindings after = *this;
  // Read before Place overwrites the slot.
  const PadInput old = after.pad_[Idx(a)][size_t(slot)];
  // An axis handed to an action that cannot take one leaves that slot empty.
  const PadInput handed =
      old.kind == PadInput::Kind::Axis && !IsAxisAction(*other) ? PadInput{} : old;
  // With the defaults, putting A in Throttle's first slot takes it from Nitro. The right trigger
  // cannot go to Nitro, so that slot is left empty, and Nitro lives on with its right shoulder
  // button. Taking Y from Recover the same way fails in Valid, as Recover has no second input.
  for (PadInput& p : after.pad_[Idx(*other)])
    if (p == in) p = handed;
  Place(after.pad_[Idx(a)], slot, in);
  if (!after.Valid(BindDevice::Gamepad)) return Result::Refused;
  *this = after;
  return Result::Done;
}

// Clearing a slot that is already empty succeeds. Valid looks at the whole device, not just this
// action, before the copy replaces the table.
bool Bindings::ClearKey(Action a, int slot) {
  if (slot < 0 || slot >= kBindingSlots) return false;
  Bindings after = *this;
  after.keys_[Idx(a)][size_t(slot)] = Scancode::Unknown;
  if (!after.Valid(BindDevice::Keyboard)) return false;
  *this = after;
  return true;
}

bool Bindings::ClearPad(Action a, int slot) {
  if (slot < 0 || slot >= kBindingSlots) return false;
  Bindings after = *this;
  after.pad_[Idx(a)][size_t(slot)] = PadInput{};
  if (!after.Valid(BindDevice::Gamepad)) return false;
  *this = after;
  return true;
}

void Bindings::Reset(BindDevice d) {
  if (d == BindDevice::Keyboard) {
    for (const KeyDefault& k : kKeyDefaults) keys_[Idx(k.action)] = {k.first, k.second};
  } else {
    for (const PadDefault& p : kPadDefaults) pad_[Idx(p.action)] = {p.first, p.second};
    // The dead zone belongs to the pad: resetting the keyboard leaves it alone.
    deadZone_ = kDefaultDeadZone;
  }
}

bool Bindings::IsDefault(BindDevice d) const {
  // A new table starts with the defaults. The comparison goes slot by slot, so the default keys in
  // swapped slots do not count as default.
  Bindings fresh;
  if (d == BindDevice::Keyboard) return keys_ == fresh.keys_;
  return pad_ == fresh.pad_ && deadZone_ == fresh.deadZone_;
}

void Bindings::SetDeadZone(float dz) {
  // Out-of-range values move to the nearest limit, 0.7 to 0.5, whereas Load rejects them.
  deadZone_ = std::clamp(dz, kMinDeadZone, kMaxDeadZone);
}

// The rule the editing methods keep for a device: each action has at least one input, no two
// actions used in one place share one, and axes sit only on actions that take them. Reserved keys
// are not looked for here; BindKey, SwapKey and LoadDevice turn them away.
bool Bindings::Valid(BindDevice d) const {
  for (int a = 0; a < kActionCount; ++a) {
    const Action act = Action(a);
    if (d == BindDevice::Keyboard) {
      const KeySlots& s = keys_[Idx(act)];
      if (std::all_of(s.begin(), s.end(), [](Scancode k) { return k == Scancode::Unknown; }))
        return false;
      for (Scancode k : s)
        if (k != Scancode::Unknown && KeyConflict(act, k)) return false;
    } else {
      const PadSlots& s = pad_[Idx(act)];
      if (std::all_of(s.begin(), s.end(), [](const PadInput& p) { return p.empty(); }))
        return false;
      for (const PadInput& p : s)
        if (PadConflict(act, p) || (p.kind == PadInput::Kind::Axis && !IsAxisAction(act)))
          return false;
    }
  }
  return true;
}

std::string Bindings::ProfileKey(BindDevice d, Action a) {
  // For example "PadBinding.Nitro". The device is in the prefix, so the two tables never share a
  // key.
  return std::string(d == BindDevice::Keyboard ? "KeyBinding." : "PadBinding.") +
         std::string(ActionId(a));
}

// Replaces the bindings of the actions that have a stored value and leaves the others as they are,
// so Load resets the table first. An unreadable entry costs only its own action; a clash between
// entries costs the whole device.
bool Bindings::LoadDevice(const ProfileStore& store, BindDevice d) {
  const char* device = d == BindDevice::Keyboard ? "keyboard" : "gamepad";
  bool changed = false;
  for (int a = 0; a < kActionCount; ++a) {
    const Action act = Action(a);
    const std::string key = ProfileKey(d, act);
    if (!store.HasKey(key)) continue;
    const auto it = store.Values().find(key);
    const std::string* text = std::get_if<std::string>(&it->second);
    // A value that is not text gives no words and is refused by the next check, as is an empty
    // text.
    const std::vector<std::string_view> words =
        text ? Words(*text) : std::vector<std::string_view>{};
    bool ok = !words.empty() && words.size() <= size_t(kBindingSlots);
    // Filled apart from the table, so an entry whose second word is bad changes nothing. A single
    // word leaves the second slot empty; the default does not fill it.
    KeySlots keys{};
    PadSlots pads{};
    for (size_t i = 0; ok && i < words.size(); ++i) {
      if (d == BindDevice::Keyboard) {
        int code = 0;
        const auto [end, err] =
            std::from_chars(words[i].data(), words[i].data() + words[i].size(), code);
        // The number must use up the whole word: "12x" stops before the end and is refused, as are
        // 0 and codes past the last scancode.
        ok = err == std::errc{} && end == words[i].data() + words[i].size() && code > 0 &&
             code < kScancodeCount && !IsReservedKey(static_cast<Scancode>(code));
        if (ok) keys[i] = static_cast<Scancode>(code);
      } else {
        const std::optional<PadInput> in = PadInputNamed(words[i]);
        ok = in && (in->kind == PadInput::Kind::Button || IsAxisAction(act));
        if (ok) pads[i] = *in;
      }
    }
    if (!ok) {
      Log::Warn("controls: the stored ", device, " binding ", key,
                " is not one the game knows; the default stands");
      continue;
    }
    if (d == BindDevice::Keyboard)
      keys_[Idx(act)] = keys;
    else
      pad_[Idx(act)] = pads;
    changed = true;
  }
  // Checked once all entries are in, because each can be fine alone and still clash with another
  // entry or with a default. If only Nitro is stored, as R, it meets Recover's default R and the
  // whole keyboard goes back to defaults.
  if (changed && !Valid(d)) {
    // Name the first clash, so the line says which keys to look at.
    std::string clash;
    for (int a = 0; a < kActionCount && clash.empty(); ++a) {
      const Action act = Action(a);
      std::optional<Action> other;
      for (int i = 0; i < kBindingSlots && !other; ++i)
        other = d == BindDevice::Keyboard ? KeyConflict(act, keys_[Idx(act)][size_t(i)])
                                          : PadConflict(act, pad_[Idx(act)][size_t(i)]);
      if (other) clash = " (" + ProfileKey(d, act) + " and " + ProfileKey(d, *other) + ")";
    }
    Log::Warn("controls: the stored ", device, " bindings give one input two actions", clash,
              " or leave one with none; the defaults stand");
    Reset(d);
    return false;
  }
  return true;
}

void Bindings::Load(const ProfileStore& store) {
  // LoadDevice keeps the current binding of an action with no stored value; without these resets a
  // second load would mix the old table with the new profile.
  Reset(BindDevice::Keyboard);
  Reset(BindDevice::Gamepad);
  LoadDevice(store, BindDevice::Keyboard);
  const float keepDeadZone = deadZone_;
  LoadDevice(store, BindDevice::Gamepad);
  deadZone_ = keepDeadZone;
  // Read after the pad's table, because a clash there calls Reset, which sets the dead zone back
  // to its default.
  if (store.HasKey(kDeadZoneKey)) {
    const auto& v = store.Values().find(kDeadZoneKey)->second;
    // Only a stored float counts. A bad one is not clamped as in SetDeadZone: 0.6 leaves the
    // default 0.2.
    const float* f = std::get_if<float>(&v);
    if (f && std::isfinite(*f) && *f >= kMinDeadZone && *f <= kMaxDeadZone)
      deadZone_ = *f;
    else
      Log::Warn("controls: the stored ", kDeadZoneKey,
                " is not a dead zone the game takes; the default stands");
  }
}

// Only the listed actions are written. A swap changes two, so both must be listed, or the stored
// entries may clash at the next load.
void Bindings::Save(ProfileStore& store, BindDevice d, const std::vector<Action>& actions) const {
  for (Action a : actions) {
    std::string text;
    for (int i = 0; i < kBindingSlots; ++i) {
      // Keys are written as decimal scancodes and pad inputs by name, the two forms LoadDevice
      // reads.
      std::string word = d == BindDevice::Keyboard
                             ? (keys_[Idx(a)][size_t(i)] == Scancode::Unknown
                                    ? std::string()
                                    : std::to_string(int(keys_[Idx(a)][size_t(i)])))
                             : PadInputName(pad_[Idx(a)][size_t(i)]);
      // Free slots leave no mark in the text, so a binding held only in the second slot comes back
      // in the first.
      if (word.empty()) continue;
      if (!text.empty()) text += ' ';
      text += word;
    }
    store.SetString(ProfileKey(d, a), text);
  }
}

void Bindings::SaveDeadZone(ProfileStore& store) const {
  store.SetFloat(kDeadZoneKey, deadZone_);
}

void Bindings::SaveAll(ProfileStore& store, BindDevice d) const {
  std::vector<Action> all;
  for (int a = 0; a < kActionCount; ++a) all.push_back(Action(a));
  Save(store, d, all);
  if (d == BindDevice::Gamepad) SaveDeadZone(store);
}

}  // namespace sky
