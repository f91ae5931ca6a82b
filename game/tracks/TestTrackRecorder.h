// SPDX-License-Identifier: GPL-3.0-or-later
// On the test-track car: reports checkpoints, speed zones and the finish in
// the log ("finish reached after 41.3 s, 22 coins"), collects coins and
// canisters, and puts the car back at the last checkpoint after a fall.
// Level scenes use the game's own car behaviour instead.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace skyramp {

class TestTrackRecorder : public sky::Behaviour {
 public:
  int coins = 0;
  int canisters = 0;
  int checkpoints = 0;
  int falls = 0;
  bool finished = false;
  float finishTime = 0.0f;  // seconds of game time from the start

  void Start() override;
  void OnTriggerEnter(sky::Collider& other) override;
  static void Describe(sky::ClassInfo<TestTrackRecorder>& c);

 private:
  void StopCar();
  double startTime_ = 0.0;
  glm::vec3 respawnPos_{0.0f};
  glm::quat respawnRot_{1, 0, 0, 0};
};

}  // namespace skyramp
