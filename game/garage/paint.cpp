/*
 * Builds the profile keys for car paint, finds the renderer to paint and reads stored colours
 * back.
 */
#include "game/garage/paint.h"

#include "platform/color_text.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

// Section 0 adds no suffix: car 3 gives "CarColor3", and its section 1 gives "CarColor3_1".
std::string CarColorKey(int car, int section) {
  std::string key = "CarColor" + std::to_string(car);
  if (section > 0) key += "_" + std::to_string(section);
  return key;
}

sky::MeshRenderer* ModelRenderer(sky::GameObject& o) {
  if (auto* r = o.GetComponent<sky::MeshRenderer>()) return r;
  for (sky::Transform* c : o.transform().children())
    if (auto* r = ModelRenderer(c->gameObject())) return r;
  return nullptr;
}

bool StoredCarColor(sky::World& world, const std::string& key, glm::vec4& out) {
  const std::string text = world.store().GetString(key);
  // An empty text returns quietly; only a text that fails to parse is logged.
  if (text.empty()) return false;
  const auto c = sky::ParseColorText(text);
  if (!c) {
    sky::Log::Warn("paint: \"", key, "\" holds \"", text,
                   "\", which is no colour; the car keeps its paint");
    return false;
  }
  // out is written only on success.
  out = *c;
  return true;
}

}  // namespace skyramp
