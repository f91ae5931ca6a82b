/*
 * Listens to a colour picker, writes each change back as hex text and stores that text under a key
 * made from the car and its paint section. ColorPickerTester paints the model from the same
 * picker; the text stored here is what keeps the colour for later.
 */
#include "game/garage/HexColorField.h"

#include "game/garage/ColorPickerTester.h"
#include "game/garage/MainMenu.h"
#include "game/garage/paint.h"
#include "platform/color_text.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

void HexColorField::OnAttach() {
  if (!picker) picker = GetComponent<sky::ColorPicker>();
  if (sky::ColorPicker* p = picker.get())
    listener_ = p->AddListener([self = sky::Ref<HexColorField>(this)](const glm::vec4& c) {
      if (HexColorField* f = self.get()) f->ColorChanged(c);
    });
}

void HexColorField::OnDetach() {
  if (sky::ColorPicker* p = picker.get(); p && listener_) p->RemoveListener(listener_);
  listener_ = 0;
}

void HexColorField::ColorChanged(const glm::vec4& c) {
  const std::string hex = sky::FormatHexColor(c, displayAlpha);
  picker->SetHexText(hex);
  MainMenu* menu = MainMenu::instance.get();
  // Without a main menu there is no car to store for, so only the picker's text changes.
  if (!menu) return;
  // A colour picked for the rims is kept for the rims: the body's key is the car's paint.
  int section = 0;
  if (sky::GameObject* car = menu->instantiatedCar.get())
    if (auto* tester = car->GetComponent<ColorPickerTester>(); tester && tester->picker == picker)
      section = tester->section();
  // The section stays 0, the body, unless the car on show is bound to this same picker.
  world().store().SetString(CarColorKey(menu->count, section), hex);
}

void HexColorField::Describe(sky::ClassInfo<HexColorField>& c) {
  c.field("displayAlpha", &HexColorField::displayAlpha).field("picker", &HexColorField::picker);
}

}  // namespace skyramp
