// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the test-track scene: puts a copy of the car template at the track's
// spawn point when the scene starts, with the controller's own boost set, and
// gives it a recorder that reports the run in the log.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class TestTrackSession : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> car;  // the template (kept inactive in the scene)
  float boostTopSpeed = 195.0f;
  float boostTorque = 25000.0f;

  sky::GameObject* spawned() const { return spawned_.get(); }

  void Start() override;
  static void Describe(sky::ClassInfo<TestTrackSession>& c);

 private:
  sky::Ref<sky::GameObject> spawned_;
};

}  // namespace skyramp
