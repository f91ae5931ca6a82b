// A hint of the guided first run that names the player's own controls: the
// on-screen button for touch and mouse players, the key or the gamepad
// button for those who last used a keyboard or a gamepad.
#pragma once

#include <string>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class ControlHint : public sky::Behaviour {
 public:
  sky::Ref<sky::Text> text;
  std::string touch;     // "Hold GAS to drive!"
  std::string keyboard;  // "Hold GAS or W / Up to drive!"
  std::string gamepad;   // "Hold GAS or RT to drive!"

  void OnEnable() override { Refresh(); }
  void Update() override { Refresh(); }
  static void Describe(sky::ClassInfo<ControlHint>& c);

 private:
  void Refresh();
};

}  // namespace skyramp
