// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/editor/EditorDrive.h"

#include "game/editor/Editor.h"
#include "game/session/GamePlay.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/tracks/Autopilot.h"
#include "game/tracks/TrackBuilder.h"
#include "game/tracks/TrackGeometry.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {

std::optional<VerifyResult>& Pending() {
  static std::optional<VerifyResult> result;
  return result;
}

// A clean run keeps well above this on average (car 0 tops out at 100 km/h);
// past that and the intro, the autopilot is stuck or lost.
constexpr float kSlowestMetresPerSecond = 8.0f;
constexpr float kSpareSeconds = 20.0f;

}  // namespace

bool EditorDrive::Running(sky::World& world) {
  return world.FindObjectOfType<EditorDrive>() != nullptr;
}

bool EditorDrive::Begin(sky::World& world, bool verify, int checkpoint) {
  EditingSession* s = Editor::session();
  if (!s || Running(world)) return false;
  TrackGeometry g;
  std::string error;
  if (!BuildTrackGeometry(s->editor->track(), g, error)) {
    world.notices().Show(error);
    return false;
  }
  PlayerTrackRun run;
  run.file = s->file;
  run.file.track = s->editor->track();
  run.file.track.name = s->file.name;
  run.checkpoint = verify ? 0 : checkpoint;
  run.returnScene = "Editor";
  if (!PlayPlayerTrack(world, run, &error)) {
    world.notices().Show(std::string(sky::Tr("The track cannot be driven: ")) + error);
    return false;
  }
  sky::GameObject* o = world.CreateObject("EditorDrive");
  world.DontDestroyOnLoad(o);
  auto* v = o->AddComponent<EditorDrive>();
  v->verify = verify;
  v->trackId = s->file.id;
  v->contentHash = ContentHash(run.file.track);
  v->timeLimit = g.length / kSlowestMetresPerSecond + kSpareSeconds;
  Pending().reset();
  return true;
}

std::optional<VerifyResult> EditorDrive::TakeResult() {
  std::optional<VerifyResult> r = std::move(Pending());
  Pending().reset();
  return r;
}

void EditorDrive::End(std::optional<VerifyResult> result) {
  if (ended_) return;
  ended_ = true;
  Pending() = std::move(result);
  world().Destroy(&gameObject());
  world().scenes().Load("Editor");
}

void EditorDrive::Update() {
  if (ended_) return;
  // Esc in a drive from the editor goes straight back to it (VERIFY: stops the run).
  if (world().input().GetKeyDown(sky::Key::Back) && GamePlay::instance.get()) {
    if (!verify) return End(std::nullopt);
    VerifyResult r;
    r.message = sky::Tr("VERIFY stopped: the track is not proved yet.");
    return End(std::move(r));
  }
  if (!verify) {
    // The player's run: the session goes back to the editor itself (HOME, or after the finish).
    if (world().scenes().activeName() == "Editor") world().Destroy(&gameObject());
    return;
  }
  GamePlay* gp = GamePlay::instance.get();
  if (!gp) return;  // the level is still loading
  // The finish, once the clock has stopped: taken here, before the claim
  // panel, so the autopilot's run is never stored as the player's best or ghost.
  if (gp->isWin && !gp->istimerRuning) {
    VerifyResult r;
    r.finished = true;
    r.seconds = gp->timer;
    r.message = sky::Tr("The autopilot reached the finish: the track can be played.");
    return End(std::move(r));
  }
  if (!handed_) {
    sky::GameObject* car = world().FindWithTag("Player");
    const TrackBuilder* track = world().FindObjectOfType<TrackBuilder>();
    if (!car || !track || !track->built()) return;
    auto* pilot = car->GetComponent<Autopilot>();
    if (!pilot) pilot = car->AddComponent<Autopilot>();
    pilot->SetEnabled(true);
    handed_ = true;
  }
  const bool fell = gp->failPanel && gp->failPanel->activeInHierarchy();
  if (fell || gp->timer > timeLimit) {
    VerifyResult r;
    std::string near;  // the piece the car was last on, counted from 1
    if (sky::GameObject* car = world().FindWithTag("Player"))
      if (auto* pilot = car->GetComponent<Autopilot>())
        if (const TrackBuilder* track = world().FindObjectOfType<TrackBuilder>();
            track && pilot->progress() >= 0 && pilot->progress() < int(track->centreLine().size()))
          near = std::to_string(track->centreLine()[size_t(pilot->progress())].piece + 1);
    // [fell][knows the piece]: where the run ended, in one sentence a translation can reorder.
    static constexpr const char* kVerdicts[2][2] = {
        {sky::TrLater("The autopilot did not reach the finish: "
                      "the finish cannot be reached as the track is."),
         sky::TrLater("The autopilot did not reach the finish (near piece %1): "
                      "the finish cannot be reached as the track is.")},
        {sky::TrLater("The autopilot fell off the track: "
                      "the finish cannot be reached as the track is."),
         sky::TrLater("The autopilot fell off the track (near piece %1): "
                      "the finish cannot be reached as the track is.")}};
    r.message = sky::Fill(sky::Tr(kVerdicts[fell][!near.empty()]), {near});
    End(std::move(r));
  }
}

void EditorDrive::Describe(sky::ClassInfo<EditorDrive>& c) {
  c.field("verify", &EditorDrive::verify)
      .field("trackId", &EditorDrive::trackId)
      .field("timeLimit", &EditorDrive::timeLimit);
}

}  // namespace skyramp
