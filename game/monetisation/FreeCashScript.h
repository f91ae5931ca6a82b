// SPDX-License-Identifier: GPL-3.0-or-later
// The free-coins panel of the main menu: shows the coin balance and closes
// the pay-out pop-up.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class FreeCashScript : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> FreeCashPopup;
  sky::Ref<sky::Text> TotalCoinsText;
  sky::Ref<sky::Text> TotalScoreText;  // used by no operation

  void Update() override;
  void CloseFreeCashPopup();

  static void Describe(sky::ClassInfo<FreeCashScript>& c);

 private:
  int shown_ = -1;  // the balance last written (a steady frame writes nothing)
};

}  // namespace skyramp
