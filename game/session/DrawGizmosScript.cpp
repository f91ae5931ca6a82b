/*
 * Registers the marker's radius and colour as named fields.
 */
#include "game/session/DrawGizmosScript.h"

namespace skyramp {

void DrawGizmosScript::Describe(sky::ClassInfo<DrawGizmosScript>& c) {
  c.field("radius", &DrawGizmosScript::radius).field("color", &DrawGizmosScript::color);
}

}  // namespace skyramp
