// SPDX-License-Identifier: GPL-3.0-or-later
// A developer panel for checking the adverts on a device: shows and hides the
// rectangle and the second banner and asks for sequence 0.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class TestScript : public sky::Behaviour {
 public:
  void ShowFBBanner();  // the rectangle banner
  void HideFBBanner();
  void ShowBanner();  // the second banner
  void HideBanner();
  void Showint();  // sequence 0

  static void Describe(sky::ClassInfo<TestScript>& c);
};

}  // namespace skyramp
