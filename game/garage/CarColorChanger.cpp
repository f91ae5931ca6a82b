/*
 * Repaints a car model from the profile whenever it is enabled: the body colour goes to slot
 * `matNumber`, and sections from 1 up are painted through ColorPickerTester. Where StoredCarColor
 * gives no colour, the material keeps its own.
 */
#include "game/garage/CarColorChanger.h"

#include "game/garage/ColorPickerTester.h"
#include "game/garage/paint.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

void CarColorChanger::OnEnable() {
  MaterialColor_Changer();
}

void CarColorChanger::MaterialColor_Changer() {
  // The body key and the section keys are both built from this index.
  const int car = world().store().GetInt("vehical");
  glm::vec4 c;
  if (sky::MeshRenderer* r = ModelRenderer(gameObject());
      r && StoredCarColor(world(), CarColorKey(car), c))
    r->SetSlotColor(matNumber, c);
  // The sections the garage paints besides the body.
  if (auto* sections = GetComponent<ColorPickerTester>())
    for (int s = 1; s < static_cast<int>(sections->colorSections.size()); ++s)
      if (StoredCarColor(world(), CarColorKey(car, s), c)) sections->PaintSection(s, c);
}

void CarColorChanger::Describe(sky::ClassInfo<CarColorChanger>& c) {
  c.field("matNumber", &CarColorChanger::matNumber)
      .method("MaterialColor_Changer", &CarColorChanger::MaterialColor_Changer);
}

}  // namespace skyramp
