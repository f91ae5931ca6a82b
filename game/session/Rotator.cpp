#include "game/session/Rotator.h"

namespace skyramp {

// Per frame, not per second: the prop turns faster at higher frame rates.
void Rotator::Update() { transform().Rotate(direction * speed); }

void Rotator::Describe(sky::ClassInfo<Rotator>& c) {
  c.field("direction", &Rotator::direction).field("speed", &Rotator::speed);
}

}  // namespace skyramp
