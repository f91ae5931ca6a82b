// SPDX-License-Identifier: GPL-3.0-or-later
// On a driving car model: paints it with the selected car's stored colour
// when it comes on (the rims too, when the model has paint sections).
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class CarColorChanger : public sky::Behaviour {
 public:
  int matNumber = 0;
  void OnEnable() override;
  void MaterialColor_Changer();
  static void Describe(sky::ClassInfo<CarColorChanger>& c);
};

}  // namespace skyramp
