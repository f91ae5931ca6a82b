// SPDX-License-Identifier: GPL-3.0-or-later
// Which physical key or pad input does which game action: the table the input
// router consults, changed by the controls page and kept in the profile. Keys
// are kept by position (USB HID usage), pad inputs by their game-controller
// names ("a", "+leftx", "righttrigger"), so both survive a layout change.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_events.h"

namespace sky {

class ProfileStore;

enum class Action {
  Throttle,
  Brake,
  SteerLeft,
  SteerRight,
  Nitro,
  Back,  // pause in a level, back in menus
  Recover,
  Restart,
  Confirm,
  FocusUp,
  FocusDown,
  FocusLeft,
  FocusRight,
  Count
};
constexpr int kActionCount = static_cast<int>(Action::Count);
constexpr int kBindingSlots = 2;

// The name the profile keys use ("Throttle", "FocusUp").
std::string_view ActionId(Action a);
// The game key an action holds; none for the focus moves, which only move the focus.
std::optional<Key> KeyOfAction(Action a);
// Throttle, brake and steering may take a stick or trigger on the pad.
bool IsAxisAction(Action a);

// One pad input: a button, or one direction of an axis (triggers only go +).
struct PadInput {
  enum class Kind { None, Button, Axis };
  Kind kind = Kind::None;
  PadButton button = PadButton::Other;
  PadAxis axis = PadAxis::Other;
  int sign = 1;

  static PadInput Of(PadButton b) { return {Kind::Button, b, PadAxis::Other, 1}; }
  static PadInput Of(PadAxis a, int sign = 1) { return {Kind::Axis, PadButton::Other, a, sign}; }
  bool empty() const { return kind == Kind::None; }
  bool operator==(const PadInput&) const = default;
};

// The game-controller names: "a", "dpleft", "leftx", "righttrigger"...; empty for Other.
std::string_view PadButtonName(PadButton b);
std::string_view PadAxisName(PadAxis a);
std::optional<PadButton> PadButtonNamed(std::string_view name);
std::optional<PadAxis> PadAxisNamed(std::string_view name);
bool IsTrigger(PadAxis a);
// "a", "+leftx", "-lefty", "righttrigger"; and back (nullopt for anything else).
std::string PadInputName(const PadInput& p);
std::optional<PadInput> PadInputNamed(std::string_view name);

enum class BindDevice { Keyboard, Gamepad };

// Keys no action takes: Tab walks the focus, Android's back key is always back.
bool IsReservedKey(Scancode key);

class Bindings {
 public:
  using KeySlots = std::array<Scancode, kBindingSlots>;
  using PadSlots = std::array<PadInput, kBindingSlots>;

  Bindings() { Reset(BindDevice::Keyboard), Reset(BindDevice::Gamepad); }

  const KeySlots& keys(Action a) const { return keys_[Idx(a)]; }
  const PadSlots& pad(Action a) const { return pad_[Idx(a)]; }

  // The actions a key or pad input does (a key may drive and move the focus).
  void ActionsOf(Scancode key, std::vector<Action>& out) const;
  void ActionsOf(const PadInput& in, std::vector<Action>& out) const;
  bool IsBound(Scancode key, Action a) const;

  // Another action, used where `a` is (driving or menus), already bound to
  // this input; binding it to `a` too would make one press do two things.
  std::optional<Action> KeyConflict(Action a, Scancode key) const;
  std::optional<Action> PadConflict(Action a, const PadInput& in) const;

  // What binding an input to a slot does to the table.
  enum class Result { Done, Conflict, Refused };
  // Binds when nothing else uses the input (an input already in the other
  // slot moves here); Conflict leaves the table as it was.
  Result BindKey(Action a, int slot, Scancode key);
  Result BindPad(Action a, int slot, const PadInput& in);
  // Binds and hands the conflicting action this slot's old input; Refused
  // (nothing changed) when that would leave an action unbound or a new conflict.
  Result SwapKey(Action a, int slot, Scancode key);
  Result SwapPad(Action a, int slot, const PadInput& in);
  // Empties a slot unless it is the action's last binding.
  bool ClearKey(Action a, int slot);
  bool ClearPad(Action a, int slot);

  void Reset(BindDevice d);
  bool IsDefault(BindDevice d) const;

  // Below it a stick reads as centred, in 0..1 of its travel.
  float deadZone() const { return deadZone_; }
  void SetDeadZone(float dz);
  static constexpr float kDefaultDeadZone = 0.2f;
  static constexpr float kMinDeadZone = 0.05f, kMaxDeadZone = 0.5f;

  // Each device's table from the profile. A stored value that is unknown or of
  // the wrong type is logged and the default used; the profile is not written.
  void Load(const ProfileStore& store);
  // Writes these actions of a device; the dead zone; the whole of a device
  // (with the pad, the dead zone too).
  void Save(ProfileStore& store, BindDevice d, const std::vector<Action>& actions) const;
  void SaveDeadZone(ProfileStore& store) const;
  void SaveAll(ProfileStore& store, BindDevice d) const;
  static std::string ProfileKey(BindDevice d, Action a);
  static constexpr std::string_view kDeadZoneKey = "PadDeadZone";

 private:
  static size_t Idx(Action a) { return static_cast<size_t>(a); }
  bool Valid(BindDevice d) const;
  bool LoadDevice(const ProfileStore& store, BindDevice d);

  std::array<KeySlots, kActionCount> keys_{};
  std::array<PadSlots, kActionCount> pad_{};
  float deadZone_ = kDefaultDeadZone;
};

}  // namespace sky
