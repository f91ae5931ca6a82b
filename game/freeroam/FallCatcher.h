// SPDX-License-Identifier: GPL-3.0-or-later
// Free roam has no fail: a car that drops into this volume under the islands
// is put back on the nearest road of the map after a short fade, with
// nothing lost (gifts, countdown and rewards go on as they were).
#pragma once

#include <glm/glm.hpp>

#include "game/session/Recover.h"
#include "game/session/ScreenFade.h"
#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class FreeRoamMap;

class FallCatcher : public ScreenFade, public RecoverHandler {
 public:
  FallCatcher() { fadeSeconds = 0.35f; }

  sky::Ref<FreeRoamMap> map;
  int putBacks = 0;  // how many falls were caught

  void Update() override;
  void OnTriggerEnter(sky::Collider& other) override;
  // Puts the car on the road spot nearest to where it last stood on its
  // wheels, at rest, facing along the road.
  void PutBack(sky::GameObject& car);
  // The recover key: the same fade and put-back as a fall (nothing while one runs).
  void Recover(sky::GameObject& car) override;

  static void Describe(sky::ClassInfo<FallCatcher>& c);

 private:
  void Catch(sky::Ref<sky::GameObject> car);
  sky::Ref<sky::GameObject> car_;  // the car being watched
  glm::vec3 lastGround_{0.0f};     // where it last had three wheels down
  bool grounded_ = false;
};

}  // namespace skyramp
