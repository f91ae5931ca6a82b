// SPDX-License-Identifier: GPL-3.0-or-later
// The test-track session.
#include "game/tracks/TestTrackSession.h"

#include "game/tracks/TestTrackRecorder.h"
#include "platform/log.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

void TestTrackSession::Describe(sky::ClassInfo<TestTrackSession>& c) {
  c.field("car", &TestTrackSession::car)
      .field("boostTopSpeed", &TestTrackSession::boostTopSpeed)
      .field("boostTorque", &TestTrackSession::boostTorque);
}

// TrackBuilder makes the SpawnPoint in its Awake, so the track must be built before this runs.
// Without a spawn point or template nothing is spawned and spawned() stays null.
void TestTrackSession::Start() {
  sky::GameObject* spawn = world().Find("SpawnPoint");
  if (!spawn) {
    sky::Log::Error("test track: no SpawnPoint in the scene (did the track build?)");
    return;
  }
  if (!car) {
    sky::Log::Error("TestTrackSession on '", gameObject().Path(), "': no car template is set");
    return;
  }
  sky::GameObject* copy = world().Instantiate(*car, spawn->transform().position(), spawn->transform().rotation());
  // The template is kept inactive, so its copy has to be switched on.
  copy->SetActive(true);
  spawned_ = copy;
  if (auto* vc = copy->GetComponent<sky::VehicleController>()) {
    vc->boostTopSpeed = boostTopSpeed;
    vc->boostTorque = boostTorque;
  }
  // Added after the copy is placed, because the recorder's Start takes the car's pose as the first
  // respawn point.
  copy->AddComponent<TestTrackRecorder>();
  sky::Log::Debug("test track: ", copy->name, " is at the spawn point");
}

}  // namespace skyramp
