// SPDX-License-Identifier: GPL-3.0-or-later
// The test-track run recorder.
#include "game/tracks/TestTrackRecorder.h"

#include "platform/log.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

void TestTrackRecorder::Describe(sky::ClassInfo<TestTrackRecorder>& c) {
  c.field("coins", &TestTrackRecorder::coins)
      .field("canisters", &TestTrackRecorder::canisters)
      .field("checkpoints", &TestTrackRecorder::checkpoints)
      .field("falls", &TestTrackRecorder::falls)
      .field("finished", &TestTrackRecorder::finished)
      .field("finishTime", &TestTrackRecorder::finishTime);
}

// Until a checkpoint is reached, a fall brings the car back to the pose it has here.
void TestTrackRecorder::Start() {
  startTime_ = world().time().time;
  respawnPos_ = transform().position();
  respawnRot_ = transform().rotation();
}

// Sorts contacts by the tag of the object touched, with speed zones told by name since
// TrackBuilder gives them no tag. Coins, canisters and checkpoints are switched off once counted,
// so driving back over them adds nothing.
void TestTrackRecorder::OnTriggerEnter(sky::Collider& other) {
  sky::GameObject& o = other.gameObject();
  if (o.CompareTag("Coins")) {
    ++coins;
    o.SetActive(false);
  } else if (o.CompareTag("NOS")) {
    ++canisters;
    o.SetActive(false);
  } else if (o.CompareTag("checkpoint")) {
    ++checkpoints;
    // Raised 0.4 above the checkpoint's origin, so the car is put down from just over the road:
    // height 3 gives 3.4.
    respawnPos_ = o.transform().position() + glm::vec3(0.0f, 0.4f, 0.0f);
    respawnRot_ = o.transform().rotation();
    sky::Log::Debug("test track: checkpoint reached (", o.name, ")");
    o.SetActive(false);
  } else if (o.CompareTag("Finish") && !finished) {
    // Once set, further finish contacts leave the time alone, and falls are neither counted nor
    // undone.
    finished = true;
    // Subtracted as doubles and narrowed afterwards, so a late start costs the short difference no
    // precision.
    finishTime = static_cast<float>(world().time().time - startTime_);
    sky::Log::Debug("test track: finish reached after ", finishTime, " s, ", coins, " coins, ", canisters,
                   " nitro, ", falls, " falls");
    // The engine dies at once, while the controller stays enabled for another half second before
    // StopCar.
    if (auto* vc = GetComponent<sky::VehicleController>()) vc->KillEngine();
    Invoke(&TestTrackRecorder::StopCar, 0.5f);
  } else if (o.CompareTag("gameover") && !finished) {
    ++falls;
    sky::Log::Debug("test track: fell off the track; back to the last checkpoint");
    // The revive path: kinematic, moved, dynamic again at rest.
    if (auto* rb = GetComponent<sky::Rigidbody>()) {
      rb->SetKinematic(true);
      transform().SetPositionAndRotation(respawnPos_, respawnRot_);
      rb->SetKinematic(false);
    }
  } else if (o.name == "TriggerEnter" || o.name == "TriggerExit") {
    sky::Log::Debug("test track: speed zone ", o.name);
  }
}

void TestTrackRecorder::StopCar() {
  if (auto* vc = GetComponent<sky::VehicleController>()) vc->SetEnabled(false);
}

}  // namespace skyramp
