/*
 * Moves paint between the profile's colour texts and one material slot of the car model this
 * behaviour sits on. Start stores the slot's own colour when the shown car has no key yet, then
 * reads the key back and paints from it, so both cases take the same path. The other two passes
 * run over car indices 0 to 9, and without a renderer they change nothing.
 */
#include "game/garage/hexColorGetter.h"

#include "game/garage/MainMenu.h"
#include "game/garage/paint.h"
#include "platform/color_text.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

sky::MeshRenderer* hexColorGetter::Renderer() {
  return ModelRenderer(gameObject());
}

void hexColorGetter::Start() {
  // Only the garage's model has a car on show; elsewhere (a level) this does nothing.
  MainMenu* menu = MainMenu::instance.get();
  sky::MeshRenderer* r = Renderer();
  if (!menu || !r) return;
  const std::string key = CarColorKey(menu->count);
  sky::ProfileStore& prefs = world().store();
  if (!prefs.HasKey(key)) prefs.SetString(key, ColorToHex(r->SlotColor(matNumber)));
  glm::vec4 c;
  if (StoredCarColor(world(), key, c)) r->SetSlotColor(matNumber, c);
}

std::string hexColorGetter::ColorToHex(const glm::vec4& color) const {
  return sky::FormatHexColor(color, displayAlpha);
}

// On failure color is still overwritten, with zeros, so callers must test the result and not the
// colour.
bool hexColorGetter::HexToColor(const std::string& hex, glm::vec4& color) {
  const auto parsed = sky::ParseHexColor(hex);
  color = parsed.value_or(glm::vec4(0.0f));
  return parsed.has_value();
}

void hexColorGetter::ColorPrefrenceSetter() {
  sky::ProfileStore& prefs = world().store();
  sky::MeshRenderer* r = Renderer();
  // Car 0's key stands for the whole set: while it exists no key is written, and without it all
  // ten are.
  if (prefs.HasKey("CarColor0") || !r) return;
  const std::string hex = ColorToHex(r->SlotColor(0));
  for (int i = 0; i <= 9; ++i) prefs.SetString(CarColorKey(i), hex);
}

void hexColorGetter::PermanentColorSetter() {
  sky::MeshRenderer* r = Renderer();
  if (!r) return;
  // Each pass paints the same slot, so with colours stored for cars 2 and 7 the model ends in car
  // 7's.
  for (int i = 0; i <= 9; ++i) {
    glm::vec4 c;
    if (!StoredCarColor(world(), CarColorKey(i), c)) continue;
    r->SetSlotColor(matNumber, c);
    sky::Log::Debug("Color Set ", i, " = ", world().store().GetString(CarColorKey(i)));
  }
}

void hexColorGetter::Describe(sky::ClassInfo<hexColorGetter>& c) {
  c.field("matNumber", &hexColorGetter::matNumber)
      .field("displayAlpha", &hexColorGetter::displayAlpha)
      .method("ColorPrefrenceSetter", &hexColorGetter::ColorPrefrenceSetter)
      .method("PermanentColorSetter", &hexColorGetter::PermanentColorSetter);
}

}  // namespace skyramp
