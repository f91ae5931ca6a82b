// SPDX-License-Identifier: GPL-3.0-or-later
// Turning track geometry into level objects.
#include "game/tracks/TrackBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/tracks/HurdleMover.h"
#include "game/tracks/LowPoly.h"
#include "game/tracks/Rotator.h"
#include "platform/assets.h"
#include "platform/color_text.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/world.h"

namespace skyramp {

using lowpoly::Shade;
using sky::HexColor;

namespace {

const glm::vec3 kUp(0, 1, 0);

// Builds the rotation that takes +Z to `forward` from three columns: right, up and forward.
// `forward` must not be zero, since it is normalized first. When it is vertical the cross product
// with up vanishes, and X stands in for right.
glm::quat LookRotation(const glm::vec3& forward) {
  const glm::vec3 f = glm::normalize(forward);
  glm::vec3 r = glm::cross(kUp, f);
  r = glm::dot(r, r) < 1e-8f ? glm::vec3(1, 0, 0) : glm::normalize(r);
  return glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
}

std::shared_ptr<sky::Mesh> CoinMesh() {
  auto m = std::make_shared<sky::Mesh>();
  const glm::vec4 gold = HexColor("#FFC83D");
  // The rim a shade darker than the faces, so an edge-on coin still reads as gold.
  lowpoly::Cylinder(*m, glm::vec3(0.0f), 2, 0.55f, 0.14f, 10, Shade(gold, 0.9f), gold);
  return m;
}

std::shared_ptr<sky::Mesh> CanisterMesh() {
  auto m = std::make_shared<sky::Mesh>();
  const glm::vec4 blue = HexColor("#1E88E5"), white = HexColor("#FFFFFF");
  lowpoly::Cylinder(*m, glm::vec3(0.0f), 1, 0.35f, 1.0f, 8, blue, white);
  lowpoly::Cylinder(*m, glm::vec3(0, 0.62f, 0), 1, 0.14f, 0.24f, 6, white, white);
  return m;
}

// Height of the gate's pillars up to where the arch springs, and the lowest
// edge of its banner: well over a car's roof.
constexpr float kShoulder = 4.6f;
constexpr float kBannerBottom = 4.3f;

// An arch over a road of `width` with a banner under its crown: teal with a
// band of diamonds for a checkpoint, chequered under a red and white arch for
// the finish. Look only: the pillars stand outside the road and nothing here
// has a collider.
std::shared_ptr<sky::Mesh> GateMesh(float width, bool finish) {
  auto m = std::make_shared<sky::Mesh>();
  const glm::vec4 teal = HexColor("#00D1B2"), tealDark = HexColor("#00A38B"),
                  white = HexColor("#FFFFFF"), ink = HexColor("#1B1B1B"), red = HexColor("#E63946"),
                  base = HexColor("#3A4250"), flag = HexColor("#FFC83D");
  const float x = width * 0.5f + 0.75f;  // pillar centres, clear of the rails
  const float rise = std::clamp(x * 0.35f, 0.8f, 2.4f);
  const float band = 0.5f, depth = 0.5f;
  for (float side : {-1.0f, 1.0f}) {
    lowpoly::Box(*m, {side * x, (kShoulder - 0.6f) * 0.5f, 0}, {band, kShoulder + 0.6f, depth},
                 finish ? white : teal);
    lowpoly::Box(*m, {side * x, 0.35f, 0}, {band + 0.25f, 0.7f, depth + 0.3f}, base);
    // A pennant on each shoulder.
    const glm::vec3 foot(side * x, kShoulder + 0.2f, 0.0f);
    lowpoly::Box(*m, foot + glm::vec3(0, 0.7f, 0), {0.08f, 1.4f, 0.08f}, base);
    lowpoly::Face(*m,
                  {foot + glm::vec3(0, 1.4f, 0), foot + glm::vec3(0, 0.85f, 0),
                   foot + glm::vec3(-side * 0.9f, 1.12f, 0)},
                  {0, 0, 1}, finish ? (side < 0 ? ink : white) : flag);
  }
  // The arch: a half ellipse from one shoulder to the other, in segments.
  constexpr int kSegments = 10;
  auto centre = [&](int k) {
    const float a = 3.14159265f * float(k) / float(kSegments);
    return glm::vec2(-std::cos(a) * x, kShoulder + std::sin(a) * rise);
  };
  auto normal = [&](int k) {
    const float a = 3.14159265f * float(k) / float(kSegments);
    return glm::normalize(glm::vec2(-std::cos(a) / x, std::sin(a) / rise));
  };
  for (int k = 0; k < kSegments; ++k) {
    const glm::vec2 c0 = centre(k), c1 = centre(k + 1);
    const glm::vec2 o0 = c0 + normal(k) * band * 0.5f, o1 = c1 + normal(k + 1) * band * 0.5f;
    const glm::vec2 i0 = c0 - normal(k) * band * 0.5f, i1 = c1 - normal(k + 1) * band * 0.5f;
    const glm::vec4 col = finish ? (k % 2 ? white : red) : (k % 2 ? teal : tealDark);
    const float z = depth * 0.5f;
    auto P = [](const glm::vec2& v, float zz) { return glm::vec3(v.x, v.y, zz); };
    lowpoly::Face(*m, {P(i0, z), P(o0, z), P(o1, z), P(i1, z)}, {0, 0, 1}, col);
    lowpoly::Face(*m, {P(i0, -z), P(o0, -z), P(o1, -z), P(i1, -z)}, {0, 0, -1}, col);
    const glm::vec2 up = (normal(k) + normal(k + 1)) * 0.5f;
    lowpoly::Face(*m, {P(o0, z), P(o1, z), P(o1, -z), P(o0, -z)}, {up.x, up.y, 0}, col);
    lowpoly::Face(*m, {P(i0, z), P(i1, z), P(i1, -z), P(i0, -z)}, {-up.x, -up.y, 0}, col);
  }
  // The banner hangs under the crown, between the pillars.
  const float span = std::min(2.0f * x - band - 0.4f, 9.0f);
  const float top = std::min(kBannerBottom + 1.3f, kShoulder + rise - band * 0.5f - 0.1f);
  const float height = top - kBannerBottom;
  if (finish) {
    const int cells = std::max(4, int(std::round(span / 0.6f)));
    const float cw = span / float(cells), ch = height / 2.0f;
    for (int row = 0; row < 2; ++row) {
      for (int c = 0; c < cells; ++c) {
        const glm::vec4 col = (row + c) % 2 ? ink : white;
        const float x0 = -span * 0.5f + cw * float(c), x1 = x0 + cw;
        const float y0 = kBannerBottom + ch * float(row), y1 = y0 + ch;
        for (float z : {0.1f, -0.1f})
          lowpoly::Face(*m, {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {0, 0, z}, col);
      }
    }
    lowpoly::Box(*m, {0, top + 0.04f, 0}, {span, 0.08f, 0.22f}, ink);
    return m;
  }
  lowpoly::Box(*m, {0, kBannerBottom + height * 0.5f, 0}, {span, height, 0.16f}, teal);
  lowpoly::Box(*m, {0, kBannerBottom + height * 0.5f, 0}, {span - 0.2f, height * 0.5f, 0.2f},
               white);
  const int diamonds = std::max(2, int(span / 1.2f));
  const float r = std::min(height * 0.22f, 0.45f);
  for (int d = 0; d < diamonds; ++d) {
    const float cx = -span * 0.5f + span * (float(d) + 0.5f) / float(diamonds);
    const float cy = kBannerBottom + height * 0.5f;
    for (float z : {0.11f, -0.11f})
      lowpoly::Face(*m, {{cx - r, cy, z}, {cx, cy - r, z}, {cx + r, cy, z}, {cx, cy + r, z}},
                    {0, 0, z}, tealDark);
  }
  return m;
}

std::shared_ptr<sky::Mesh> StripeMesh(float width, const glm::vec4& color) {
  auto m = std::make_shared<sky::Mesh>();
  // The slab runs from 0.01 to 0.05 m above the road, which keeps its underside off the road
  // surface.
  lowpoly::Box(*m, {0, 0.03f, 0}, {width, 0.04f, 2.5f}, color);
  return m;
}

// Meshes shared by the pick-ups of one build.
struct MeshSet {
  std::shared_ptr<sky::Mesh> coin = CoinMesh();
  std::shared_ptr<sky::Mesh> canister = CanisterMesh();
  std::map<std::pair<int, int>, std::shared_ptr<sky::Mesh>> byWidth;  // (kind, width in cm)

  std::shared_ptr<sky::Mesh> Sized(PickupKind kind, float width) {
    auto& slot = byWidth[{int(kind), int(std::lround(width * 100.0f))}];
    if (!slot) {
      switch (kind) {
        case PickupKind::Finish: slot = GateMesh(width, true); break;
        case PickupKind::SpeedEnter:
          slot = StripeMesh(width, HexColor("#43D17A"));
          break;
        case PickupKind::SpeedExit:
          slot = StripeMesh(width, HexColor("#FF4D4D"));
          break;
        default: slot = GateMesh(width, false); break;
      }
    }
    return slot;
  }
};

constexpr float kHubHeight = 1.0f;  // a blade ring's axis above the road

// One solid part of a moving prop, in the prop's space.
struct PropPart {
  glm::vec3 center, size;
  float roll;  // degrees about the prop's forward axis
  glm::vec4 color;
};

// HurdleMover: a striped bar across a post, at the height of a car's body,
// turning about the post. Rotator: blades from a clear hub out to `size`,
// spinning about the hub.
std::vector<PropPart> PropParts(const ObstacleSlot& s) {
  std::vector<PropPart> parts;
  const glm::vec4 red = HexColor("#E63946"), white = HexColor("#F1FAEE"),
                  steel = HexColor("#5C677D");
  if (s.prop == "HurdleMover") {
    parts.push_back({{0.0f, 0.8f, 0.0f}, {0.5f, 1.6f, 0.5f}, 0.0f, steel});
    const int stripes = std::max(2, int(std::round(s.size / 0.8f)));
    const float w = s.size / float(stripes);
    for (int i = 0; i < stripes; ++i)
      parts.push_back({{-s.size * 0.5f + w * (float(i) + 0.5f), 0.75f, 0.0f}, {w, 0.4f, 0.4f}, 0.0f,
                       i % 2 ? white : red});
    return parts;
  }
  constexpr float kHub = 2.4f;  // clear radius: a car on the centre line passes inside it
  constexpr int kBlades = 6;
  const float length = s.size - kHub;
  for (int i = 0; i < kBlades; ++i) {
    const float roll = 360.0f * float(i) / float(kBlades);
    const float a = glm::radians(roll);
    const float r = kHub + length * 0.5f;
    parts.push_back({{-std::sin(a) * r, std::cos(a) * r, 0.0f}, {0.45f, length, 0.45f}, roll,
                     i % 2 ? white : red});
  }
  return parts;
}

// The prop on an obstacle slot: a kinematic body (so the car is pushed, not
// passed through) turned every frame by the game's own prop behaviour.
void BuildProp(sky::World& world, sky::GameObject& slot, const ObstacleSlot& s) {
  sky::GameObject* prop = world.CreateObject("Prop", slot.scene());
  prop->transform().SetParent(&slot.transform(), false);
  // Blades are laid out around their hub, so the prop itself is raised. The hurdle's parts already
  // count their height from the road.
  if (s.prop == "Rotator") prop->transform().localPosition = {0.0f, kHubHeight, 0.0f};
  auto* body = prop->AddComponent<sky::Rigidbody>();
  body->useGravity = false;
  body->SetKinematic(true);
  auto mesh = std::make_shared<sky::Mesh>();
  int n = 0;
  for (const PropPart& part : PropParts(s)) {
    const glm::quat roll = glm::angleAxis(glm::radians(part.roll), glm::vec3(0, 0, 1));
    lowpoly::Box(*mesh, part.center, part.size, part.color, roll);
    // Each part gets a child object because its box collider takes its roll from the transform.
    // Drawn boxes and colliders come from the same list, so what is seen and what is hit agree.
    sky::GameObject* o = world.CreateObject("Part" + std::to_string(n++), slot.scene());
    o->transform().SetParent(&prop->transform(), false);
    o->transform().localPosition = part.center;
    o->transform().localRotation = roll;
    o->AddComponent<sky::BoxCollider>()->size = part.size;
  }
  // The look is a single mesh in the prop's space, so the whole prop is drawn by one renderer and
  // turns with the body.
  prop->AddComponent<sky::MeshRenderer>()->mesh = std::move(mesh);
  if (s.prop == "HurdleMover") {
    prop->AddComponent<HurdleMover>()->speed = s.speed;
  } else {
    auto* r = prop->AddComponent<Rotator>();
    r->direction = glm::vec3(0, 0, 1);
    r->speed = s.speed;
  }
}

}  // namespace

// Returns a reference, so before a build it needs an empty list that outlives the call; hence the
// static one.
const std::vector<CentrePoint>& TrackBuilder::centreLine() const {
  static const std::vector<CentrePoint> kNone;
  return geometry_ ? geometry_->centreLine : kNone;
}

void TrackBuilder::Describe(sky::ClassInfo<TrackBuilder>& c) { c.field("track", &TrackBuilder::track); }

void TrackBuilder::Awake() {
  // A copy of a built level brings the old pieces along; build afresh.
  if (sky::Transform* old = transform().Find("Built")) world().Destroy(&old->gameObject());
  TrackDescription d;
  std::string error;
  if (description) {
    d = *description;
  } else if (track.empty()) {
    sky::Log::Error("TrackBuilder on '", gameObject().Path(), "': no track file is set");
    return;
  } else if (!LoadTrackFile(world().assets().FullPath(track), track, d, error)) {
    sky::Log::Error(error);
    return;
  }
  auto g = std::make_shared<TrackGeometry>();
  if (!BuildTrackGeometry(d, *g, error)) {
    sky::Log::Error(error);
    return;
  }
  Build(world(), transform(), *g);
  geometry_ = std::move(g);
}

void TrackBuilder::Build(sky::World& world, sky::Transform& parent, const TrackGeometry& g) {
  sky::Scene* scene = parent.gameObject().scene();
  auto make = [&](const std::string& name, sky::Transform& under, const glm::vec3& pos,
                  const glm::quat& rot) {
    sky::GameObject* o = world.CreateObject(name, scene);
    o->transform().SetParent(&under, false);
    o->transform().localPosition = pos;
    o->transform().localRotation = rot;
    return o;
  };
  auto trigger = [](sky::GameObject* o, const glm::vec3& size, const glm::vec3& center) {
    auto* box = o->AddComponent<sky::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    box->center = center;
  };
  auto renderer = [](sky::GameObject* o, std::shared_ptr<const sky::Mesh> mesh) {
    o->AddComponent<sky::MeshRenderer>()->mesh = std::move(mesh);
  };
  const glm::quat none(1, 0, 0, 0);
  sky::GameObject* root = make("Built", parent, glm::vec3(0.0f), none);
  sky::GameObject* road = make("Road", root->transform(), glm::vec3(0.0f), none);
  for (const RoadPiece& p : g.roads) {
    sky::GameObject* o = make("Piece" + std::to_string(p.piece), road->transform(), glm::vec3(0.0f), none);
    renderer(o, p.visual);
    o->AddComponent<sky::MeshCollider>()->mesh = p.solid;
  }

  MeshSet meshes;
  // Coins light themselves: lit by the sun, their faces turn dull olive while
  // the sun is behind them, and a coin has to read as gold from every side.
  sky::Material* coinLook = world.assets().LoadMaterial("materials/coin.json");
  int checkpoints = 0;
  for (const Pickup& k : g.pickups) {
    const glm::vec3 pos = k.frame.position;
    const glm::quat rot = k.frame.rotation();
    // Volumes reach well above the road: wheels are rays, only the chassis meets them.
    const glm::vec3 across(k.width + 1.0f, 6.0f, 3.0f), acrossCenter(0.0f, 2.5f, 0.0f);
    switch (k.kind) {
      case PickupKind::Coin: {
        sky::GameObject* o = make("Coin", root->transform(), pos, rot);
        o->tag = "Coins";
        trigger(o, {1.8f, 3.0f, 1.8f}, {0.0f, 1.5f, 0.0f});
        sky::GameObject* look = make("CoinMesh", o->transform(), {0.0f, 1.1f, 0.0f}, none);
        renderer(look, meshes.coin);
        look->GetComponent<sky::MeshRenderer>()->material = coinLook;
        look->AddComponent<CoinSpinner>();
        break;
      }
      case PickupKind::Nos: {
        sky::GameObject* o = make("NosCanister", root->transform(), pos, rot);
        o->tag = "NOS";
        trigger(o, {2.0f, 3.0f, 2.0f}, {0.0f, 1.5f, 0.0f});
        sky::GameObject* look = make("Canister", o->transform(), {0.0f, 1.0f, 0.0f}, none);
        renderer(look, meshes.canister);
        look->AddComponent<CoinSpinner>()->speed = 90.0f;
        break;
      }
      case PickupKind::Checkpoint: {
        sky::GameObject* o = make("Checkpoint" + std::to_string(++checkpoints), root->transform(), pos, rot);
        o->tag = "checkpoint";
        trigger(o, across, acrossCenter);
        renderer(make("Gate", o->transform(), glm::vec3(0.0f), none), meshes.Sized(k.kind, k.width));
        break;
      }
      case PickupKind::Finish: {
        sky::GameObject* o = make("Finish", root->transform(), pos, rot);
        o->tag = "Finish";
        trigger(o, {k.width + 1.0f, 6.0f, 4.0f}, acrossCenter);
        renderer(make("Gate", o->transform(), glm::vec3(0.0f), none), meshes.Sized(k.kind, k.width));
        // Where the finish camera looks from: ahead and off to the side, looking back at the gate.
        const glm::vec3 cam = pos + k.frame.forward() * 14.0f +
                              k.frame.right() * (k.width * 0.5f + 6.0f) + kUp * 5.0f;
        sky::GameObject* c = make("FinishCameraPos", root->transform(), cam,
                                  LookRotation(pos + kUp * 2.0f - cam));
        c->tag = "FinishCameraPos";
        break;
      }
      case PickupKind::SpeedEnter:
      case PickupKind::SpeedExit: {
        sky::GameObject* o = make(k.kind == PickupKind::SpeedEnter ? "TriggerEnter" : "TriggerExit",
                                  root->transform(), pos, rot);
        trigger(o, across, acrossCenter);
        renderer(make("Stripe", o->transform(), glm::vec3(0.0f), none), meshes.Sized(k.kind, k.width));
        break;
      }
      case PickupKind::Enabler: {
        sky::GameObject* o = make("Enabler", root->transform(), pos, rot);
        o->tag = "Enabler";
        trigger(o, across, acrossCenter);
        break;
      }
      case PickupKind::Obstacle: {
        sky::GameObject* o = make(k.name, root->transform(), pos, rot);
        if (!k.slot.prop.empty()) BuildProp(world, *o, k.slot);
        break;
      }
    }
  }

  make("SpawnPoint", root->transform(), g.spawn.position,
       glm::angleAxis(g.spawn.heading, kUp));

  // One fall zone under everything, well clear of the lowest road.
  const glm::vec3 mid = (g.boundsMin + g.boundsMax) * 0.5f;
  const glm::vec3 ext = g.boundsMax - g.boundsMin;
  sky::GameObject* fall = make("GameOverZone", root->transform(),
                               {mid.x, g.boundsMin.y - 25.0f, mid.z}, none);
  fall->tag = "gameover";
  trigger(fall, {ext.x + 400.0f, 10.0f, ext.z + 400.0f}, glm::vec3(0.0f));
}

// Scaling by the frame time keeps the turn rate the same at any frame rate: 180 degrees per second
// is a full turn in two seconds.
void CoinSpinner::Update() { transform().Rotate({0.0f, speed * world().time().deltaTime, 0.0f}); }

void CoinSpinner::Describe(sky::ClassInfo<CoinSpinner>& c) { c.field("speed", &CoinSpinner::speed); }

}  // namespace skyramp
