#include "game/session/BestRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "game/helpers.h"
#include "game/session/GamePlay.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/session/best_times.h"
#include "game/session/session_util.h"
#include "platform/games_services.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/render_model.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {
// The ghost is hidden within kFadeNear metres of the car and whole from kFadeFar.
constexpr float kFadeNear = 1.5f;
constexpr float kFadeFar = 6.0f;
// The rival's name is shown within this many metres of the camera.
constexpr float kNameFar = 120.0f;
// The rival's ghost is gold, the player's own white.
constexpr glm::vec4 kRivalTint{1.0f, 0.8f, 0.25f, 1.0f};

bool InRange(int index, size_t count) {
  return index >= 0 && static_cast<size_t>(index) < count;
}
}  // namespace

void BestRun::Start() {
  instance = this;
  GamePlay* gp = GamePlay::instance.get();
  if (!gp) return;
  sky::ProfileStore& prefs = world().store();
  if (const PlayerTrackRun* own = PlayingPlayerTrack()) {
    // A player's track is kept under its id; a best driven on another
    // version of it is of another track, and goes.
    tag_ = own->file.id;
    contentHash_ = ContentHash(own->file.track);
    fromCheckpoint_ = own->checkpoint != 0;
    if (best::StoredTime(prefs, tag_) > 0.0f && prefs.GetString(best::HashKey(tag_)) != contentHash_) {
      sky::Log::Info("the track ", tag_, " changed since its best run: its best time, splits and ghost are cleared");
      best::Clear(prefs, tag_);
    }
  } else {
    tag_ = best::LevelTag(world().scenes().activeName() == "LevelsScene", gp->level);
  }
  best_ = best::StoredTime(prefs, tag_);
  bestSplits_ = best_ > 0.0f ? best::StoredSplits(prefs, tag_) : std::vector<float>{};
  const int car =
      gp->vehical
          ? static_cast<int>(std::find(gp->vehicals.begin(), gp->vehicals.end(), gp->vehical) -
                             gp->vehicals.begin())
          : 0;
  recording_ = GhostRecording(car);
  SetShown(splitBox, false);
  if (sky::Text* t = resultText.get()) t->text.clear();
  ShowBest();
  ShowGhostCaption();
  if (best::GhostOn(prefs)) LoadGhost();
  SetShown(rivalName, false);
  if (rival && rival->level == tag_) {
    rivalCar_ = BuildGhost(rival->recording, kRivalTint * glm::vec4(1, 1, 1, ghostAlpha));
    if (sky::Text* t = rivalName.get())
      t->text = rival->name + "  " + best::TimeText(rival->seconds);
  }
}

void BestRun::ShowBest() {
  if (sky::Text* t = bestText.get())
    t->text = best_ > 0.0f ? sky::Fill(sky::Tr("BEST %1"), {best::TimeText(best_)}) : sky::Tr("BEST --");
}

void BestRun::ShowGhostCaption() {
  if (sky::Text* t = ghostCaption.get())
    t->text = best::GhostOn(world().store()) ? sky::Tr("GHOST: ON") : sky::Tr("GHOST: OFF");
}

// A recording that cannot be read, that is not of the stored best or that
// names a car the level does not have is dropped from its table; the best
// time and splits stay as they are.
void BestRun::LoadGhost() {
  if (best_ <= 0.0f) return;
  sky::ProfileStore& prefs = world().store();
  const std::string* bytes = prefs.GetRecording(tag_);
  if (!bytes) {
    sky::Log::Debug(gameObject().Path(), ": the best run of ", tag_, " has no ghost recording");
    return;
  }
  std::string error;
  std::optional<GhostRecording> r = GhostRecording::Decode(*bytes, error);
  GamePlay* gp = GamePlay::instance.get();
  if (r && std::fabs(r->finishTime - best_) > 0.005f)
    error = "it is of a run of " + best::TimeText(r->finishTime) + ", not of the best " +
            best::TimeText(best_);
  else if (r && gp && !gp->vehicals.empty() && !InRange(r->car(), gp->vehicals.size()))
    error = "it names car " + std::to_string(r->car()) + " (this level has cars 0 to " +
            std::to_string(static_cast<int>(gp->vehicals.size()) - 1) + ")";
  if (!r || !error.empty()) {
    sky::Log::Warn(gameObject().Path(), ": the ghost of ", tag_, " is dropped: ", error);
    prefs.SetRecording(tag_, {});
    return;
  }
  replay_ = std::move(r);
  ghost_ = BuildGhost(*replay_, glm::vec4(1.0f, 1.0f, 1.0f, ghostAlpha));
}

// The car a recording names, else the player's.
const sky::GameObject* BestRun::LookOf(int car) const {
  GamePlay* gp = GamePlay::instance.get();
  if (!gp) return nullptr;
  if (InRange(car, gp->vehicals.size())) return gp->vehicals[static_cast<size_t>(car)].get();
  return gp->vehical.get();
}

namespace {

glm::mat4 LocalMatrix(const sky::Transform& t) {
  return glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
         glm::scale(glm::mat4(1.0f), t.localScale);
}

// The look of the car without any of its workings: every mesh under `from`
// (its own pose left out) baked into one, material colours in the vertex
// colours, so the ghost is one translucent draw.
void BakeLook(const sky::Transform& from, const glm::mat4& toRoot, sky::Mesh& out) {
  if (const auto* mr = from.gameObject().GetComponent<sky::MeshRenderer>())
    if (const sky::Mesh* m = mr->ResolvedMesh()) {
      const glm::vec4 tint = mr->color * (mr->material ? mr->material->color : glm::vec4(1.0f));
      // The inverse transpose keeps normals at right angles to the surface when a part is scaled
      // unevenly.
      const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(toRoot)));
      // Taken before the vertices are added: with 100 already in the mesh, this part's index 3
      // becomes 103.
      const auto base = static_cast<uint32_t>(out.positions.size());
      for (size_t i = 0; i < m->positions.size(); ++i) {
        out.positions.push_back(glm::vec3(toRoot * glm::vec4(m->positions[i], 1.0f)));
        // Missing normals and colours are filled in so that both arrays stay as long as the
        // positions.
        const glm::vec3 n = i < m->normals.size() ? normals * m->normals[i] : glm::vec3(0, 1, 0);
        out.normals.push_back(glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0));
        out.colors.push_back((i < m->colors.size() ? m->colors[i] : glm::vec4(1.0f)) * tint);
      }
      for (uint32_t k : m->indices) out.indices.push_back(base + k);
    }
  // An inactive child is left out with all below it. The root is not tested, so a car that is
  // switched off in the scene can still lend its look.
  for (const sky::Transform* child : from.children())
    if (child->gameObject().activeSelf()) BakeLook(*child, toRoot * LocalMatrix(*child), out);
}

}  // namespace

sky::GameObject* BestRun::BuildGhost(const GhostRecording& replay, const glm::vec4& tint) {
  const sky::GameObject* look = LookOf(replay.car());
  if (!look) return nullptr;
  auto mesh = std::make_shared<sky::Mesh>();
  BakeLook(look->transform(), glm::scale(glm::mat4(1.0f), look->transform().localScale), *mesh);
  if (mesh->indices.empty()) return nullptr;
  mesh->version = 1;
  sky::GameObject* g = world().CreateObject("GhostCar");
  auto* mr = g->AddComponent<sky::MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->color = tint;
  mr->castShadows = false;
  const GhostPose p = replay.PoseAt(0.0f);
  g->transform().SetPositionAndRotation(p.position, p.rotation);
  return g;
}

void BestRun::Follow(sky::GameObject& g, const GhostRecording& replay, float alpha) const {
  GamePlay* gp = GamePlay::instance.get();
  const GhostPose p = replay.PoseAt(gp ? gp->timer : 0.0f);
  g.transform().SetPositionAndRotation(p.position, p.rotation);
  // Over the player's own car it would only blur it: it fades out close by.
  if (auto* look = g.GetComponent<sky::MeshRenderer>()) {
    const sky::GameObject* car = gp ? gp->car.get() : nullptr;
    const float d = car ? glm::length(car->transform().position() - p.position) : kFadeFar;
    look->color.a = alpha * std::clamp((d - kFadeNear) / (kFadeFar - kFadeNear), 0.0f, 1.0f);
  }
}

// The rival's name a little over its car, where the driving camera shows it;
// hidden while the car is behind the camera, far off or faded into the player's.
void BestRun::PlaceRivalName() {
  sky::Text* label = rivalName.get();
  if (!label) return;
  sky::GameObject* g = rivalCar_.get();
  GamePlay* gp = GamePlay::instance.get();
  const sky::GameObject* camObject = gp ? gp->drivingCamera.get() : nullptr;
  const auto* cam = camObject ? camObject->GetComponent<sky::Camera>() : nullptr;
  bool shown = false;
  // Faded into the player's own car, it is not named either.
  const auto* look = g ? g->GetComponent<sky::MeshRenderer>() : nullptr;
  if (g && cam && camObject->activeInHierarchy() && look && look->color.a > 0.02f) {
    const glm::vec2 screen = world().input().screenSize;
    const glm::vec3 head = g->transform().position() + glm::vec3(0.0f, 1.8f, 0.0f);
    const glm::vec4 clip = cam->Projection(screen.x / std::max(screen.y, 1.0f)) *
                           sky::Camera::View(camObject->transform().LocalToWorld()) *
                           glm::vec4(head, 1.0f);
    const float distance = glm::length(head - camObject->transform().position());
    if (clip.w > 0.1f && distance < kNameFar) {
      const glm::vec2 at = glm::vec2(clip) / clip.w * 0.5f + 0.5f;
      if (at.x > -0.1f && at.x < 1.1f && at.y > -0.1f && at.y < 1.1f) {
        if (auto* r = label->gameObject().GetComponent<sky::Rect>()) {
          r->anchorMin = r->anchorMax = at;
          r->anchoredPosition = {0.0f, 0.0f};
        }
        shown = true;
      }
    }
  }
  label->gameObject().SetActive(shown);
}

void BestRun::LateUpdate() {
  GamePlay* gp = GamePlay::instance.get();
  if (!gp) return;
  if (const sky::GameObject* car = gp->car.get(); car && !closed_) {
    if (gp->istimerRuning) {
      recording_.Feed(gp->timer, {car->transform().position(), car->transform().rotation()});
    } else if (gp->isWin) {
      const auto* rb = car->GetComponent<sky::Rigidbody>();
      recording_.Close(rb ? rb->velocity() : glm::vec3(0.0f));
      closed_ = true;
    }
  }
  if (sky::GameObject* g = ghost_.get(); g && replay_) Follow(*g, *replay_, ghostAlpha);
  if (sky::GameObject* g = rivalCar_.get(); g && rival) Follow(*g, rival->recording, ghostAlpha);
  PlaceRivalName();
}

void BestRun::Checkpoint(const sky::GameObject& gate) {
  GamePlay* gp = GamePlay::instance.get();
  if (!gp || finished_) return;
  int n = 0;
  const std::string_view name = gate.name;
  constexpr std::string_view kPrefix = "Checkpoint";
  if (name.starts_with(kPrefix)) {
    const auto [ptr, ec] =
        std::from_chars(name.data() + kPrefix.size(), name.data() + name.size(), n);
    if (ec != std::errc() || ptr != name.data() + name.size()) n = 0;
  }
  if (n < 1 || n > 100) return;  // not one of the level's numbered gates
  const size_t i = static_cast<size_t>(n - 1);
  if (splits_.size() <= i) splits_.resize(i + 1, -1.0f);
  if (splits_[i] >= 0.0f) return;  // through this gate before
  const float t = gp->timer;
  splits_[i] = t;
  if (sky::Text* s = splitTime.get()) s->text = best::TimeText(t);
  if (sky::Text* s = splitGap.get()) {
    if (i < bestSplits_.size() && bestSplits_[i] >= 0.0f) {
      const float gap = t - bestSplits_[i];
      s->text = best::GapText(gap);
      s->color = gap <= 0.0f ? world().reading().aheadColour() : world().reading().behindColour();
    } else {
      s->text.clear();
    }
  }
  SetShown(splitBox, true);
  CancelInvoke(&BestRun::HideSplit);
  Invoke(&BestRun::HideSplit, splitSeconds);
}

void BestRun::HideSplit() {
  SetShown(splitBox, false);
}

void BestRun::Finished(float seconds) {
  if (finished_ || tag_.empty() || !std::isfinite(seconds) || seconds <= 0.0f) return;
  finished_ = true;
  // A run from a checkpoint did not drive the whole track: no best.
  if (fromCheckpoint_) return;
  sky::ProfileStore& prefs = world().store();
  sky::Text* result = resultText.get();
  if (best_ > 0.0f && seconds >= best_) {
    if (result) {
      result->text = sky::Fill(sky::Tr("BEST %1   %2"), {best::TimeText(best_), best::GapText(seconds - best_)});
      result->color = world().reading().behindColour();
    }
    return;
  }
  if (result) {
    result->text = best_ > 0.0f ? sky::Fill(sky::Tr("NEW BEST!   %1"), {best::GapText(seconds - best_)})
                                 : sky::Tr("NEW BEST!");
    result->color = world().reading().aheadColour();
  }
  prefs.SetFloat(best::TimeKey(tag_), seconds);
  prefs.SetString(best::SplitsKey(tag_), best::SplitsText(splits_));
  recording_.finishTime = seconds;
  // A run too short to sample leaves no ghost, and none of the old best either.
  const std::string ghost = recording_.samples() ? recording_.Encode() : std::string();
  prefs.SetRecording(tag_, ghost);
  // The scores server knows the built-in levels only.
  if (contentHash_.empty())
    world().games().ReportBestRun(tag_, seconds, splits_, ghost);
  else
    prefs.SetString(best::HashKey(tag_), contentHash_);
  best_ = seconds;
  bestSplits_ = splits_;
  ShowBest();
}

void BestRun::ToggleGhost() {
  sky::ProfileStore& prefs = world().store();
  const bool on = !best::GhostOn(prefs);
  prefs.SetInt("Ghost", on ? 1 : 0);
  ShowGhostCaption();
  if (!on) {
    if (sky::GameObject* g = ghost_.get()) world().Destroy(g);
    ghost_ = nullptr;
    replay_.reset();
  } else if (!ghost_) {
    // Decodes from the profile again, so after a new best in this scene it is that run's ghost
    // which appears.
    LoadGhost();
  }
}

void BestRun::Describe(sky::ClassInfo<BestRun>& c) {
  c.field("bestText", &BestRun::bestText)
      .field("splitBox", &BestRun::splitBox)
      .field("splitTime", &BestRun::splitTime)
      .field("splitGap", &BestRun::splitGap)
      .field("resultText", &BestRun::resultText)
      .field("ghostCaption", &BestRun::ghostCaption)
      .field("rivalName", &BestRun::rivalName)
      .field("splitSeconds", &BestRun::splitSeconds)
      .field("ghostAlpha", &BestRun::ghostAlpha)
      .method("ToggleGhost", &BestRun::ToggleGhost)
      .method("HideSplit", &BestRun::HideSplit);
}

}  // namespace skyramp
