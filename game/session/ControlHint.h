// SPDX-License-Identifier: GPL-3.0-or-later
// A hint of the guided first run that names the player's own controls: the
// on-screen button for touch and mouse players, the key or the gamepad
// button for those who last used a keyboard or a gamepad, and the keys or
// buttons alone once the on-screen controls are hidden. "{Up}", "{Boost}"...
// in a text name the keys bound to that game key in the player's layout.
#pragma once

#include <string>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class ControlHint : public sky::Behaviour {
 public:
  sky::Ref<sky::Text> text;
  std::string touch;          // "Hold GAS to drive!"
  std::string keyboard;       // "Hold GAS or {Up} to drive!"
  std::string gamepad;        // "Hold GAS or RT to drive!"
  std::string keyboardAlone;  // "Hold {Up} to drive!"; empty: `keyboard`
  std::string gamepadAlone;   // "Hold RT to drive!"; empty: `gamepad`

  void OnEnable() override { Refresh(); }
  void Update() override { Refresh(); }
  static void Describe(sky::ClassInfo<ControlHint>& c);

 private:
  void Refresh();
};

}  // namespace skyramp
