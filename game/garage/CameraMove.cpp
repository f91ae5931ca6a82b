/*
 * Turns a target about the vertical axis from touch drags. Start launches a routine that waits 0.3
 * seconds, chooses the target outside the garage, sets the starting angle and only then publishes
 * the instance. Update adds drags to x and writes x as the target's heading.
 */
#include "game/garage/CameraMove.h"

#include "platform/input.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/world.h"

namespace skyramp {

void CameraMove::Start() {
  StartCoroutine(StartView());
}

sky::Routine CameraMove::StartView() {
  x = transform().eulerAngles().y;
  if (auto* body = GetComponent<sky::Rigidbody>()) body->freezeRotation = true;
  co_await sky::WaitForSeconds(0.3f);
  if (!isGarage) {
    sky::GameObject* player = world().FindWithTag("Player");
    target = player;
  }
  // The start angle replaces the heading read above: -15 gives the target a heading of +15
  // degrees.
  x = newXValue;
  instance = this;
}

void CameraMove::Update() {
  sky::GameObject* t = target.get();
  if (!canDrag || !t || !gameObject().GetComponent<sky::Camera>()) return;
  const sky::Input& input = world().input();
  // With xSpeed 175, a finger move of 10 adds 10 * 175 * 0.02 = 35 degrees.
  if (input.touchCount() == 1 && input.touches[0].phase == sky::TouchPhase::Moved)
    x += input.touches[0].deltaPosition.x * xSpeed * 0.02f;
  if (input.touchCount() == 2) x += input.GetAxis("Mouse X") * xSpeed * 0.005f;
  // The whole rotation is replaced: a pure turn, no pitch or roll survives.
  t->transform().SetRotation(glm::angleAxis(glm::radians(-x), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void CameraMove::Describe(sky::ClassInfo<CameraMove>& c) {
  c.field("target", &CameraMove::target)
      .field("xSpeed", &CameraMove::xSpeed)
      .field("x", &CameraMove::x)
      .field("canDrag", &CameraMove::canDrag)
      .field("isGarage", &CameraMove::isGarage)
      .field("newXValue", &CameraMove::newXValue);
}

}  // namespace skyramp
