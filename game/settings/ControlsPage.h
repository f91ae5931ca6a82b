// SPDX-License-Identifier: GPL-3.0-or-later
// The CONTROLS page of the settings panel (one of SettingsPages' pages): each
// action's two keys or pad inputs, bound by pressing the new one (a conflict
// asks to swap or cancel), reset per device, the pad's dead zone and the
// steering mode. Every change applies at once and is kept in the profile.
#pragma once

#include <string>
#include <vector>

#include "platform/bindings.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class ControlsPage : public sky::Behaviour {
 public:
  sky::Ref<sky::Image> keyboardTab, gamepadTab;
  std::vector<sky::Ref<sky::GameObject>> bindings;  // two buttons per action, in the table's order
  std::vector<sky::Ref<sky::GameObject>> deadZoneParts;  // shown for the pad only
  sky::Ref<sky::Text> deadZoneValue;
  std::vector<sky::Ref<sky::Image>> steeringButtons;  // buttons, wheel, tilt
  sky::Ref<sky::GameObject> prompt, promptSwap, promptClear;
  sky::Ref<sky::Text> promptMessage;

  // A binding waits this long for its key or button.
  static constexpr float kCaptureSeconds = 8.0f;

  void ShowDevice(int device);  // 0 keyboard, 1 gamepad
  void Slot(int actionSlot);    // action * 2 + slot: waits for the new input
  void Swap();
  void Clear();
  void Cancel();
  void ResetDevice();
  void DeadZone(int step);
  void SteeringMode(int mode);  // as "CarControl" keeps it: 0 buttons, 1 tilt, 3 wheel

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  static void Describe(sky::ClassInfo<ControlsPage>& c);

 private:
  enum class Waiting { Nothing, Input, Choice };
  sky::Bindings& table();
  void Refresh();
  void Ask(const std::string& message, bool swap, bool clear);
  void CloseAsk();
  void Take(const sky::Scancode* key, const sky::PadInput* pad);
  void Keep(const std::vector<sky::Action>& changed);
  std::string InputName(const sky::Scancode* key, const sky::PadInput* pad) const;
  std::string WaitMessage() const;

  sky::BindDevice device_ = sky::BindDevice::Keyboard;
  Waiting waiting_ = Waiting::Nothing;
  sky::Action action_ = sky::Action::Throttle;
  int slot_ = 0;
  sky::Scancode pendingKey_ = sky::Scancode::Unknown;
  sky::PadInput pendingPad_;
  float waitLeft_ = 0.0f;
  int shownSeconds_ = -1;
};

}  // namespace skyramp
