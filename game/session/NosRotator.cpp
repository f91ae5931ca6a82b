/*
 * Turns the prop about Y at a pace independent of frame rate.
 */
#include "game/session/NosRotator.h"

#include "platform/world.h"

namespace skyramp {

void NosRotator::Update() {
  transform().Rotate({0.0f, kDegreesPerSecond * world().time().deltaTime, 0.0f});
}

}  // namespace skyramp
