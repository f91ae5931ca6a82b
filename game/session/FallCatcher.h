// Free roam has no fail: a car that drops into this volume under the islands
// is put back on the nearest road of the map after a short fade, with
// nothing lost (gifts, countdown and rewards go on as they were).
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/routine.h"

#include <glm/glm.hpp>

namespace sky {
class Image;
}

namespace skyramp {

class FreeRoamMap;

class FallCatcher : public sky::Behaviour {
 public:
  sky::Ref<FreeRoamMap> map;
  sky::Ref<sky::Image> fade;  // full-screen; its alpha is driven 0 → 1 → 0
  float fadeSeconds = 0.35f;  // each way, real time (slow motion does not drag it out)
  int putBacks = 0;           // how many falls were caught

  void Update() override;
  void OnTriggerEnter(sky::Collider& other) override;
  // Puts the car on the road spot nearest to where it last stood on its
  // wheels, at rest, facing along the road.
  void PutBack(sky::GameObject& car);
  // The recover key: the same fade and put-back as a fall (nothing while one runs).
  void Recover(sky::GameObject& car);

  static void Describe(sky::ClassInfo<FallCatcher>& c);

 private:
  sky::Routine Catch(sky::Ref<sky::GameObject> car);
  void SetFade(float alpha);
  bool busy_ = false;
  sky::Ref<sky::GameObject> car_;  // the car being watched
  glm::vec3 lastGround_{0.0f};     // where it last had three wheels down
  bool grounded_ = false;
};

}  // namespace skyramp
