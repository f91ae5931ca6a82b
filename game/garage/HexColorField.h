// SPDX-License-Identifier: GPL-3.0-or-later
// The hex field of a paint picker: on every colour change it shows the new
// colour's hex text and stores it for the car on show.
#pragma once

#include "platform/class_info.h"
#include "platform/color_picker.h"
#include "platform/object.h"

namespace skyramp {

class HexColorField : public sky::Behaviour {
 public:
  bool displayAlpha = false;
  sky::Ref<sky::ColorPicker> picker;  // empty: the picker on this object

  static void Describe(sky::ClassInfo<HexColorField>& c);

 protected:
  // Subscribed when the field is made (shown or not), so it hears a change
  // before any car model does; unsubscribed when it goes.
  void OnAttach() override;
  void OnDetach() override;

 private:
  void ColorChanged(const glm::vec4& c);
  int listener_ = 0;
};

}  // namespace skyramp
