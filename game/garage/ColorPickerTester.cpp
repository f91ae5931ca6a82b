/*
 * Links a car model's paint sections to the garage's colour picker. Start finds the picker for the
 * car on show, restores the stored colours of the later sections, selects section 0 and then
 * subscribes. From then on a picked colour runs through the listener to Paint, which colours the
 * current section. ColorSectionNumber changes that section, while PaintSection paints a given one
 * without selecting it. Storing a picked colour is left to HexColorField.
 */
#include "game/garage/ColorPickerTester.h"

#include "game/garage/MainMenu.h"
#include "game/garage/menu_util.h"
#include "game/garage/paint.h"
#include "game/helpers.h"
#include "platform/log.h"
#include "platform/world.h"

namespace skyramp {

// Searches depth first: a picker on the holder itself wins, then the first one found under its
// children in order. Null means there is none.
sky::ColorPicker* PickerOf(sky::GameObject* holder) {
  if (!holder) return nullptr;
  if (auto* p = holder->GetComponent<sky::ColorPicker>()) return p;
  for (sky::Transform* c : holder->transform().children())
    if (auto* p = PickerOf(&c->gameObject())) return p;
  return nullptr;
}

void ColorPickerTester::Start() {
  // Only the garage has pickers; a level's copy of the car stays unbound.
  MainMenu* menu = MainMenu::instance.get();
  if (!menu) return;
  picker = PickerOf(Pick(menu->colorPickerList, menu->count, "colorPickerList", *menu).get());
  if (!picker) return;
  // The rims (and any later section) keep the colour stored for them.
  for (int s = 1; s < static_cast<int>(colorSections.size()); ++s) {
    glm::vec4 c;
    if (StoredCarColor(world(), CarColorKey(menu->count, s), c)) PaintSection(s, c);
  }
  // `listener_` is still 0, so this call only selects the section and leaves the picker's colour
  // to the lines below.
  ColorSectionNumber(0);
  // Binding is not a pick: the picker shows the car's colour and nothing is stored for it.
  if (!currentRenderes.empty())
    if (sky::MeshRenderer* r = currentRenderes[0].get())
      picker->SetColorWithoutNotify(r->SlotColor(0));
  // The listener reaches this model only while it lives.
  listener_ = picker->AddListener([self = sky::Ref<ColorPickerTester>(this)](const glm::vec4& c) {
    if (ColorPickerTester* t = self.get()) t->Paint(c);
  });
}

void ColorPickerTester::OnDestroy() {
  // Zero means no subscription, as when Start returned early for want of a menu or picker.
  if (listener_ == 0) return;
  if (sky::ColorPicker* p = picker.get()) p->RemoveListener(listener_);
  listener_ = 0;
}

void ColorPickerTester::ColorSectionNumber(int num) {
  // A refused number keeps the previous section, so painting goes on there.
  if (num < 0 || num >= static_cast<int>(colorSections.size())) {
    sky::Log::Warn(gameObject().name, ": no paint section ", num, " (", colorSections.size(),
                   " sections)");
    return;
  }
  section_ = num;
  // These are copies, and Paint works on them alone; a later change to `colorSections` reaches it
  // only through another call here.
  currentRenderes = colorSections[size_t(num)].pickerRenderer;
  currentMatNumber = colorSections[size_t(num)]._materialNumbers;
  // The picker shows the section's own colour; nothing is painted or stored by that.
  glm::vec4 c;
  if (sky::ColorPicker* p = picker.get(); p && listener_ != 0 && SectionColor(num, c))
    p->SetColorWithoutNotify(c);
}

bool ColorPickerTester::SectionColor(int num, glm::vec4& out) const {
  if (num < 0 || num >= static_cast<int>(colorSections.size())) return false;
  const Array2D& s = colorSections[size_t(num)];
  // Stops at the end of the shorter list and passes over empty references, so the first renderer
  // still present speaks for the section.
  for (size_t i = 0; i < s.pickerRenderer.size() && i < s._materialNumbers.size(); ++i)
    if (const sky::MeshRenderer* r = s.pickerRenderer[i].get()) {
      out = r->SlotColor(s._materialNumbers[i]);
      return true;
    }
  return false;
}

void ColorPickerTester::PaintSection(int num, const glm::vec4& c) {
  if (num < 0 || num >= static_cast<int>(colorSections.size())) return;
  const Array2D& s = colorSections[size_t(num)];
  for (size_t i = 0; i < s.pickerRenderer.size() && i < s._materialNumbers.size(); ++i)
    if (sky::MeshRenderer* r = s.pickerRenderer[i].get()) r->SetSlotColor(s._materialNumbers[i], c);
}

void ColorPickerTester::Paint(const glm::vec4& c) {
  for (size_t i = 0; i < currentRenderes.size() && i < currentMatNumber.size(); ++i)
    if (sky::MeshRenderer* r = currentRenderes[i].get()) r->SetSlotColor(currentMatNumber[i], c);
}

void ColorPickerTester::Describe(sky::ClassInfo<ColorPickerTester>& c) {
  c.field("colorSections", &ColorPickerTester::colorSections)
      .field("currentRenderes", &ColorPickerTester::currentRenderes)
      .field("currentMatNumber", &ColorPickerTester::currentMatNumber)
      .field("picker", &ColorPickerTester::picker)
      .method("ColorSectionNumber", &ColorPickerTester::ColorSectionNumber);
}

}  // namespace skyramp
