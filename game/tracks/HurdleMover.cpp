/*
 * Each update yaws the object by speed * 60 * deltaTime degrees, so a speed of 2 gives 120 degrees
 * a second.
 */
#include "game/tracks/HurdleMover.h"

#include "game/tracks/Rotator.h"
#include "platform/world.h"

namespace skyramp {

void HurdleMover::Update() {
  transform().Rotate({0.0f, speed * kFramesPerSecond * world().time().deltaTime, 0.0f});
}

void HurdleMover::Describe(sky::ClassInfo<HurdleMover>& c) { c.field("speed", &HurdleMover::speed); }

}  // namespace skyramp
