#include "game/tracks/Rotator.h"

#include "platform/world.h"

namespace skyramp {

// By time, not by frame: the prop turns as fast on a 144 Hz display as on a
// 60 Hz one, and stands still while the game is paused.
void Rotator::Update() {
  transform().Rotate(direction * (speed * kFramesPerSecond * world().time().deltaTime));
}

void Rotator::Describe(sky::ClassInfo<Rotator>& c) {
  c.field("direction", &Rotator::direction).field("speed", &Rotator::speed);
}

}  // namespace skyramp
