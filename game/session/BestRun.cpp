#include "game/session/BestRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "game/helpers.h"
#include "game/session/GamePlay.h"
#include "game/session/best_times.h"
#include "game/session/session_util.h"
#include "platform/games_services.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/render_model.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace skyramp {

namespace {
// The ghost is hidden within kFadeNear metres of the car and whole from kFadeFar.
constexpr float kFadeNear = 1.5f;
constexpr float kFadeFar = 6.0f;

bool InRange(int index, size_t count) {
  return index >= 0 && static_cast<size_t>(index) < count;
}
}  // namespace

void BestRun::Start() {
  instance = this;
  GamePlay* gp = GamePlay::instance.get();
  if (!gp) return;
  tag_ = best::LevelTag(world().scenes().activeName() == "LevelsScene", gp->level);
  const sky::ProfileStore& prefs = world().store();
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
}

void BestRun::ShowBest() {
  if (sky::Text* t = bestText.get())
    t->text = best_ > 0.0f ? "BEST " + best::TimeText(best_) : "BEST --";
}

void BestRun::ShowGhostCaption() {
  if (sky::Text* t = ghostCaption.get())
    t->text = best::GhostOn(world().store()) ? "GHOST: ON" : "GHOST: OFF";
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
  const sky::GameObject* look = nullptr;
  if (gp && InRange(replay_->car(), gp->vehicals.size()))
    look = gp->vehicals[static_cast<size_t>(replay_->car())].get();
  if (!look && gp) look = gp->vehical.get();
  if (look) BuildGhost(*look);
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
      const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(toRoot)));
      const auto base = static_cast<uint32_t>(out.positions.size());
      for (size_t i = 0; i < m->positions.size(); ++i) {
        out.positions.push_back(glm::vec3(toRoot * glm::vec4(m->positions[i], 1.0f)));
        const glm::vec3 n = i < m->normals.size() ? normals * m->normals[i] : glm::vec3(0, 1, 0);
        out.normals.push_back(glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0));
        out.colors.push_back((i < m->colors.size() ? m->colors[i] : glm::vec4(1.0f)) * tint);
      }
      for (uint32_t k : m->indices) out.indices.push_back(base + k);
    }
  for (const sky::Transform* child : from.children())
    if (child->gameObject().activeSelf()) BakeLook(*child, toRoot * LocalMatrix(*child), out);
}

}  // namespace

void BestRun::BuildGhost(const sky::GameObject& look) {
  auto mesh = std::make_shared<sky::Mesh>();
  BakeLook(look.transform(), glm::scale(glm::mat4(1.0f), look.transform().localScale), *mesh);
  if (mesh->indices.empty()) return;
  mesh->version = 1;
  sky::GameObject* g = world().CreateObject("GhostCar");
  auto* mr = g->AddComponent<sky::MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->color = glm::vec4(1.0f, 1.0f, 1.0f, ghostAlpha);
  mr->castShadows = false;
  const GhostPose p = replay_->PoseAt(0.0f);
  g->transform().SetPositionAndRotation(p.position, p.rotation);
  ghost_ = g;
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
  if (sky::GameObject* g = ghost_.get(); g && replay_) {
    const GhostPose p = replay_->PoseAt(gp->timer);
    g->transform().SetPositionAndRotation(p.position, p.rotation);
    // Over the player's own car it would only blur it: it fades out close by.
    if (auto* look = g->GetComponent<sky::MeshRenderer>()) {
      const sky::GameObject* car = gp->car.get();
      const float d = car ? glm::length(car->transform().position() - p.position) : kFadeFar;
      look->color.a = ghostAlpha * std::clamp((d - kFadeNear) / (kFadeFar - kFadeNear), 0.0f, 1.0f);
    }
  }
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
  sky::ProfileStore& prefs = world().store();
  sky::Text* result = resultText.get();
  if (best_ > 0.0f && seconds >= best_) {
    if (result) {
      result->text = "BEST " + best::TimeText(best_) + "   " + best::GapText(seconds - best_);
      result->color = world().reading().behindColour();
    }
    return;
  }
  if (result) {
    result->text = best_ > 0.0f ? "NEW BEST!   " + best::GapText(seconds - best_) : "NEW BEST!";
    result->color = world().reading().aheadColour();
  }
  prefs.SetFloat(best::TimeKey(tag_), seconds);
  prefs.SetString(best::SplitsKey(tag_), best::SplitsText(splits_));
  recording_.finishTime = seconds;
  // A run too short to sample leaves no ghost, and none of the old best either.
  const std::string ghost = recording_.samples() ? recording_.Encode() : std::string();
  prefs.SetRecording(tag_, ghost);
  world().games().ReportBestRun(tag_, seconds, splits_, ghost);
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
      .field("splitSeconds", &BestRun::splitSeconds)
      .field("ghostAlpha", &BestRun::ghostAlpha)
      .method("ToggleGhost", &BestRun::ToggleGhost)
      .method("HideSplit", &BestRun::HideSplit);
}

}  // namespace skyramp
