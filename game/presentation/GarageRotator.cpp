#include "game/presentation/GarageRotator.h"

#include "game/garage/CameraMove.h"
#include "game/tracks/Rotator.h"
#include "platform/input.h"
#include "platform/world.h"

namespace skyramp {

// By time at the rate of a 60 Hz frame, as the level props turn.
void GarageRotator::Update() {
  const sky::Input& input = world().input();
  if (input.touchCount() > 0 || input.mouseDown) return;
  const float degrees = speed * kFramesPerSecond * world().time().deltaTime;
  // The view's heading is -x: a positive speed turns the car to the left as seen from above.
  if (auto* view = GetComponent<CameraMove>())
    view->x -= degrees;
  else
    transform().Rotate({0.0f, degrees, 0.0f});
}

void GarageRotator::Describe(sky::ClassInfo<GarageRotator>& c) {
  c.field("speed", &GarageRotator::speed);
}

}  // namespace skyramp
