// SPDX-License-Identifier: GPL-3.0-or-later
// The SCORES SERVER page of the settings (one of SettingsPages' pages): sharing on or off, the server's
// address (typed, checked), the player's name there (typed, checked, renamed
// on the server), and how the link is doing (connected, runs waiting, the
// last error). Each change applies at once and is kept in the profile.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/text_field.h"
#include "platform/ui.h"

namespace skyramp {

class ScoresServerPage : public sky::Behaviour {
 public:
  sky::Ref<sky::Button> toggleButton, addressButton;
  sky::Ref<sky::Text> onOffText;
  sky::Ref<sky::TextField> address, name;
  sky::Ref<sky::Text> addressNote, nameNote, state;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  void Toggle();
  void EditAddress();
  void EditName();

  static void Describe(sky::ClassInfo<ScoresServerPage>& c);

 private:
  void ShowChoice();
  void ShowState();
  void SubmitAddress();
  void SubmitName();
  std::string nameError_;
  double nextState_ = 0.0;
};

}  // namespace skyramp
