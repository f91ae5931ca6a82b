#include "game/session/Runner.h"

#include "platform/world.h"

namespace skyramp {

void Runner::Update() {
  if (speed < 1.0f) speed += acceleration * world().time().deltaTime;
  // World forward, not the object's own: the runner keeps its line whatever its rotation.
  sky::Transform& t = transform();
  t.SetPosition(t.position() + glm::vec3(0.0f, 0.0f, speed));
}

void Runner::Describe(sky::ClassInfo<Runner>& c) {
  c.field("speed", &Runner::speed).field("acceleration", &Runner::acceleration);
}

}  // namespace skyramp
