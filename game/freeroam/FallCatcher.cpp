/*
 * Tracks the car tagged Player each update and remembers the last spot where it had three wheels
 * down. A fall into the trigger and a Recover call both go through Catch, which runs PutBack
 * inside the fade. PutBack asks the map for the road point nearest to that spot and stands the car
 * there.
 */
#include "game/freeroam/FallCatcher.h"

#include "game/freeroam/FreeRoamMap.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

void FallCatcher::Update() {
  sky::GameObject* car = car_.get();
  if (!car || !car->activeInHierarchy()) {
    car = world().FindWithTag("Player");
    car_ = car;
    // The remembered spot belonged to the previous car, so it must not steer a put-back of the new
    // one.
    grounded_ = false;
  }
  if (!car) return;
  if (auto* vc = car->GetComponent<sky::VehicleController>(); vc && vc->wheelsOnGround() >= 3) {
    lastGround_ = car->transform().position();
    grounded_ = true;
  }
}

void FallCatcher::OnTriggerEnter(sky::Collider& other) {
  sky::GameObject& o = other.gameObject();
  if (o.CompareTag("Player")) Catch(sky::Ref<sky::GameObject>(&o));
}

void FallCatcher::Recover(sky::GameObject& car) {
  Catch(sky::Ref<sky::GameObject>(&car));
}

void FallCatcher::Catch(sky::Ref<sky::GameObject> car) {
  FadeThrough([this, car] {
    // The car is looked up again because it may be gone by the time the fade runs this.
    if (sky::GameObject* c = car.get()) PutBack(*c);
  });
}

void FallCatcher::PutBack(sky::GameObject& car) {
  const FreeRoamMap* m = map.get();
  const bool same = car_.get() == &car && grounded_;
  const MapRoadPoint* at =
      m ? m->NearestRoad(same ? lastGround_ : car.transform().position()) : nullptr;
  if (!at) {
    sky::Log::Warn(gameObject().Path(), ": no road to put the car back on");
    return;
  }
  const glm::quat rot = glm::angleAxis(glm::radians(at->heading), glm::vec3(0, 1, 0));
  auto* rb = car.GetComponent<sky::Rigidbody>();
  // The body is kinematic while it is moved, then handed back to the simulation.
  if (rb) rb->SetKinematic(true);
  car.transform().SetPositionAndRotation(at->position + glm::vec3(0.0f, 0.6f, 0.0f), rot);
  if (rb) rb->SetKinematic(false);
  ++putBacks;
  sky::Log::Debug("free roam: car put back on the road at (", at->position.x, ", ", at->position.y,
                 ", ", at->position.z, ")");
}

void FallCatcher::Describe(sky::ClassInfo<FallCatcher>& c) {
  c.field("map", &FallCatcher::map)
      .field("fade", &FallCatcher::fade)
      .field("fadeSeconds", &FallCatcher::fadeSeconds)
      .field("putBacks", &FallCatcher::putBacks);
}

}  // namespace skyramp
