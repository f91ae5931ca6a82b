// SPDX-License-Identifier: GPL-3.0-or-later
// On a garage car model: binds the paint picker of the car on show to the
// car's paintable sections (body, rims), so a picked colour paints the
// current section live. The listener goes with the model.
#pragma once

#include <vector>

#include "game/garage/Array2D.h"
#include "platform/class_info.h"
#include "platform/color_picker.h"
#include "platform/object.h"
#include "platform/render_model.h"

namespace skyramp {

class ColorPickerTester : public sky::Behaviour {
 public:
  std::vector<Array2D> colorSections;  // 0 is the default section
  std::vector<sky::Ref<sky::MeshRenderer>> currentRenderes;
  std::vector<int> currentMatNumber;
  sky::Ref<sky::ColorPicker> picker;

  void Start() override;
  void OnDestroy() override;
  // Later colour changes paint section `num`; the picker shows its colour.
  void ColorSectionNumber(int num);
  int section() const { return section_; }
  // The colour the first part of a section shows now.
  bool SectionColor(int num, glm::vec4& out) const;
  // Paints a whole section.
  void PaintSection(int num, const glm::vec4& c);

  static void Describe(sky::ClassInfo<ColorPickerTester>& c);

 private:
  void Paint(const glm::vec4& c);
  int section_ = 0;
  int listener_ = 0;
};

// The picker on (or under) a picker holder object.
sky::ColorPicker* PickerOf(sky::GameObject* holder);

}  // namespace skyramp
