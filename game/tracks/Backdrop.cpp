// SPDX-License-Identifier: GPL-3.0-or-later
// The clouds, the horizon and the sun round a course.
#include "game/tracks/Backdrop.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "game/tracks/LowPoly.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/render_settings.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// The cloud pattern repeats every kPeriod metres; a tile is half of that, so
// four tile meshes make the pattern and the field moves in whole periods.
constexpr float kPeriod = 480.0f;
constexpr float kTile = kPeriod * 0.5f;
// The field reaches at least (half - 1) tiles round the camera: past where the fog is whole.
constexpr int kMinHalfTiles = 4, kMaxHalfTiles = 7;
constexpr float kCloudRelief = Backdrop::kCloudRelief;
// On Medium the clouds are banks with open sky between, about a third of the
// field: every pixel of cloud costs on a software rasteriser, and under the
// chase camera a whole sea fills most of the frame. High draws the sea.
constexpr float kBankChance = 0.4f;  // of a bank on each 60 m lattice point
// Built for a camera that sees 1500 m; nearer far planes scale it down.
constexpr float kReferenceFar = 1500.0f;
constexpr float kSunDistance = 1400.0f;
constexpr float kSunRadius = 52.0f;  // about 2 degrees

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float Unit(uint32_t h) {
  return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

// Smooth value noise over a lattice of `cells` points per period, wrapping.
float Noise(int seed, float x, float z, int cells) {
  const float fx = x / kPeriod * float(cells), fz = z / kPeriod * float(cells);
  const int ix = int(std::floor(fx)), iz = int(std::floor(fz));
  const float tx = fx - float(ix), tz = fz - float(iz);
  auto at = [&](int i, int j) {
    const int wi = ((i % cells) + cells) % cells, wj = ((j % cells) + cells) % cells;
    return Unit(Hash(uint32_t(seed), uint32_t(wi), uint32_t(wj + cells * 131)));
  };
  const float sx = tx * tx * (3.0f - 2.0f * tx), sz = tz * tz * (3.0f - 2.0f * tz);
  const float a = glm::mix(at(ix, iz), at(ix + 1, iz), sx);
  const float b = glm::mix(at(ix, iz + 1), at(ix + 1, iz + 1), sx);
  return glm::mix(a, b, sz);
}

// Height of the cloud tops above the field's base at (x, z) within a period.
// Height of the cloud sea's tops above the field's base at (x, z) within a period.
float CloudHeight(int seed, float x, float z) {
  const float n = 0.7f * Noise(seed, x, z, 8) + 0.3f * Noise(seed + 7, x, z, 16);
  const float puff = std::max(0.0f, n - 0.35f) / 0.65f;
  return kCloudRelief * std::sqrt(puff);  // round tops over flat troughs
}

// One bank of cloud: a flattened low-poly dome of `sides` round (cx, cz).
void Bank(sky::Mesh& m, const glm::vec3& c, float radius, float height, int sides,
          const glm::vec4& top, const glm::vec4& base) {
  const float rings[][2] = {
      {1.0f, -2.0f}, {0.85f, 0.45f}, {0.5f, 0.85f}};  // radius, height fractions
  auto at = [&](int ring, int k) {
    const float a = 6.2831853f * (float(k) + 0.5f * float(ring)) / float(sides);
    const float r = radius * rings[ring][0];
    return c + glm::vec3(std::cos(a) * r, ring == 0 ? rings[0][1] : height * rings[ring][1],
                         std::sin(a) * r);
  };
  const glm::vec3 apex = c + glm::vec3(0.0f, height, 0.0f);
  for (int k = 0; k < sides; ++k) {
    const int n = (k + 1) % sides;
    for (int ring = 0; ring < 2; ++ring) {
      const glm::vec4 col = glm::mix(base, top, 0.35f + 0.4f * float(ring));
      const glm::vec3 out = (at(ring, k) + at(ring, n)) * 0.5f - c;
      lowpoly::Face(m, {at(ring, k), at(ring, n), at(ring + 1, n)}, out + glm::vec3(0, radius, 0),
                    col);
      lowpoly::Face(m, {at(ring, k), at(ring + 1, n), at(ring + 1, k)},
                    out + glm::vec3(0, radius, 0), col);
    }
    lowpoly::Face(m, {at(2, k), at(2, n), apex}, {0, 1, 0}, top);
  }
}

glm::vec4 Mix(const glm::vec4& a, const glm::vec3& b, float t) {
  return {glm::mix(glm::vec3(a), b, t), a.a};
}

// A face shaded by hand for the unlit horizon: brighter toward the sun, then hazed.
glm::vec4 Shaded(const glm::vec4& c, const glm::vec3& normal, const glm::vec3& sunDir,
                 const glm::vec3& haze, float hazeAmount) {
  const float light = 0.62f + 0.5f * std::max(0.0f, glm::dot(glm::normalize(normal), sunDir));
  return Mix(glm::vec4(glm::vec3(c) * light, 1.0f), haze, hazeAmount);
}

glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                     const glm::vec3& outward) {
  glm::vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, outward) < 0.0f) n = -n;
  return glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);
}

// A flat disc (or ring) facing -Z, with its own colour and alpha at the inner
// and outer edge, so a ring can fade out.
void Ring(sky::Mesh& m, float inner, float outer, int sides, const glm::vec4& in,
          const glm::vec4& out) {
  const glm::vec3 n(0, 0, -1);
  for (int k = 0; k < sides; ++k) {
    const float a0 = 6.2831853f * float(k) / float(sides),
                a1 = 6.2831853f * float(k + 1) / float(sides);
    const glm::vec3 o0(std::cos(a0) * outer, std::sin(a0) * outer, 0),
        o1(std::cos(a1) * outer, std::sin(a1) * outer, 0);
    const glm::vec3 i0(std::cos(a0) * inner, std::sin(a0) * inner, 0),
        i1(std::cos(a1) * inner, std::sin(a1) * inner, 0);
    const auto base = uint32_t(m.positions.size());
    for (const glm::vec3& p : {i0, o0, o1, i1}) {
      m.positions.push_back(p);
      m.normals.push_back(n);
    }
    m.colors.insert(m.colors.end(), {in, out, out, in});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

}  // namespace

int Backdrop::TierOf(int quality) {
  return quality <= 1 ? 0 : quality <= 3 ? 1 : 2;
}

void Backdrop::Describe(sky::ClassInfo<Backdrop>& c) {
  c.field("land", &Backdrop::land)
      .field("cloudTop", &Backdrop::cloudTop)
      .field("cloudBase", &Backdrop::cloudBase)
      .field("landTop", &Backdrop::landTop)
      .field("landSide", &Backdrop::landSide)
      .field("sunColor", &Backdrop::sunColor)
      .field("far", &Backdrop::far)
      .field("clouds", &Backdrop::clouds)
      .field("followTrack", &Backdrop::followTrack)
      .field("cloudDepth", &Backdrop::cloudDepth)
      .field("cloudHeight", &Backdrop::cloudHeight)
      .field("seed", &Backdrop::seed);
}

void Backdrop::Start() {
  FindCameras();
  cloudY_ = cloudHeight;
  heightKnown_ = !followTrack;
}

// Back to the engine's own fog colour, which every other screen draws with. (Not
// the colour found at start: a level started again starts before the old one goes.)
void Backdrop::OnDestroy() {
  if (fogSet_) world().render().fogColor = sky::RenderSettings{}.fogColor;
  fogSet_ = false;
}

void Backdrop::FindCameras() {
  cameras_.clear();
  for (sky::GameObject* o : world().objects())
    if (!o->destroyed())
      for (sky::Camera* c : o->GetComponents<sky::Camera>()) cameras_.emplace_back(c);
}

// The level is switched on by the session when the scene starts, so this
// looks again each frame until a built track shows.
void Backdrop::FindTrackHeight() {
  float lowest = 1e30f;
  for (TrackBuilder* t : world().FindObjectsOfType<TrackBuilder>())
    if (t->built())
      lowest = std::min(lowest, t->transform().position().y + t->geometry()->boundsMin.y);
  if (lowest > 1e29f) return;
  cloudY_ = lowest - cloudDepth;
  heightKnown_ = true;
  built_ = false;
}

sky::GameObject* Backdrop::Part(const std::string& name, sky::Transform* under) {
  sky::GameObject* o = world().CreateObject(name, gameObject().scene());
  o->transform().SetParent(under ? under : &transform(), false);
  return o;
}

void Backdrop::LateUpdate() {
  if (!heightKnown_) FindTrackHeight();
  const sky::RenderSettings& rs = world().render();
  if (!built_ || rs.skybox != builtSky_ || TierOf(rs.qualityLevel()) != tier_) Rebuild();
  // Held each frame: the scene this one replaced gives the fog back as it goes.
  if (builtSky_) {
    world().render().fogColor = glm::vec4(glm::vec3(builtSky_->horizonColor), 1.0f);
    fogSet_ = true;
  }
  Follow();
}

void Backdrop::Rebuild() {
  sky::RenderSettings& rs = world().render();
  for (sky::Ref<sky::GameObject>* r : {&clouds_, &horizon_, &sun_})
    if (sky::GameObject* o = r->get()) world().Destroy(o);
  tiles_.clear();
  builtSky_ = rs.skybox;
  tier_ = TierOf(rs.qualityLevel());
  built_ = true;
  triangles_ = 0;

  // The fog fades into the sky's own horizon (LateUpdate), so the far clouds meet it.
  const glm::vec3 haze =
      glm::vec3(builtSky_ ? builtSky_->horizonColor : sky::RenderSettings{}.fogColor);

  glm::vec3 sunDir(0.35f, 0.6f, 0.7f);
  if (auto* light = world().FindObjectOfType<sky::Light>()) sunDir = -light->transform().forward();
  sunDir = glm::normalize(sunDir);
  // Clouds fill much of the frame under a chase camera, which is most of their
  // cost on a software rasteriser: the lowest setting keeps the horizon and the sun.
  if (tier_ > 0) BuildClouds();
  BuildHorizon(sunDir, haze);
  BuildSun(sunDir);
}

void Backdrop::BuildClouds() {
  clouds_ = Part("Clouds", nullptr);
  // Four tile meshes: each a quarter of one period of the pattern.
  constexpr int cells = 8;
  const float cell = kTile / float(cells);
  std::shared_ptr<sky::Mesh> quarter[2][2];
  for (int qx = 0; qx < 2; ++qx)
    for (int qz = 0; qz < 2; ++qz) {
      auto m = std::make_shared<sky::Mesh>();
      if (tier_ < 2) {
        // Banks on a 60 m lattice, placed by the lattice point's place in the period.
        constexpr int kLattice = 4;
        const float step = kTile / float(kLattice);
        for (int i = 0; i < kLattice; ++i)
          for (int j = 0; j < kLattice; ++j) {
            const uint32_t gi = uint32_t(qx * kLattice + i), gj = uint32_t(qz * kLattice + j);
            auto r = [&](uint32_t salt) { return Unit(Hash(uint32_t(seed) + salt, gi, gj)); };
            if (r(1) > kBankChance) continue;
            const glm::vec3 c((float(i) + 0.5f + 0.5f * (r(2) - 0.5f)) * step, 0.0f,
                              (float(j) + 0.5f + 0.5f * (r(3) - 0.5f)) * step);
            Bank(*m, c, 26.0f + 16.0f * r(4), 8.0f + 8.0f * r(5), 6, cloudTop, cloudBase);
          }
        quarter[qx][qz] = std::move(m);
        continue;
      }
      auto P = [&](int i, int j) {
        const float x = float(i) * cell, z = float(j) * cell;
        return glm::vec3(x, CloudHeight(seed, x + float(qx) * kTile, z + float(qz) * kTile), z);
      };
      for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
          const glm::vec3 a = P(i, j), b = P(i + 1, j), c = P(i + 1, j + 1), d = P(i, j + 1);
          // Split along the lower diagonal so puffs keep round tops.
          const bool flip = a.y + c.y > b.y + d.y;
          const glm::vec3 t[2][3] = {{a, b, flip ? d : c}, {flip ? b : a, c, d}};
          for (const auto& tri : t) {
            const float h = (tri[0].y + tri[1].y + tri[2].y) / (3.0f * kCloudRelief);
            const glm::vec4 col = glm::mix(cloudBase, cloudTop, std::min(1.0f, 0.15f + 1.2f * h));
            lowpoly::Face(*m, {tri[0], tri[1], tri[2]}, {0, 1, 0}, col);
          }
        }
      quarter[qx][qz] = std::move(m);
    }
  const float fogEnd = world().render().fogEnd;
  int half = std::clamp(int(std::ceil(fogEnd / kTile)) + 1, kMinHalfTiles, kMaxHalfTiles);
  if (tier_ < 2)
    half = std::max(3, half - 1);  // banks far out are mostly fog: the sky shows between
  for (int i = -half; i <= half; ++i)
    for (int j = -half; j <= half; ++j) {
      sky::GameObject* t = Part("CloudTile", &clouds_->transform());
      t->transform().localPosition = {float(i) * kTile, 0.0f, float(j) * kTile};
      auto* mr = t->AddComponent<sky::MeshRenderer>();
      mr->mesh = quarter[(i % 2 + 2) % 2][(j % 2 + 2) % 2];
      mr->castShadows = false;
      mr->material = clouds;
      triangles_ += mr->mesh->triangleCount();
      tiles_.emplace_back(t);
    }
}

void Backdrop::BuildHorizon(const glm::vec3& sunDir, const glm::vec3& haze) {
  horizon_ = Part("Horizon", nullptr);
  const bool peaks = land == "peaks";
  const int count = tier_ == 0 ? 9 : 15;
  const int sides = tier_ == 0 ? 5 : 8;
  horizonPieces_ = 0;
  for (int k = 0; k < count; ++k) {
    auto r = [&](int salt) {
      return Unit(Hash(uint32_t(seed) + 977u, uint32_t(k), uint32_t(salt)));
    };
    const float heading = 6.2831853f * (float(k) + 0.7f * r(1)) / float(count);
    const float distance = kReferenceFar * (0.62f + 0.2f * r(2));
    const float radius = peaks ? 55.0f + 70.0f * r(3) : 70.0f + 90.0f * r(3);
    const float height = peaks ? 140.0f + 200.0f * r(4) : 45.0f + 70.0f * r(4);
    const float hazeAmount = 0.3f + 0.2f * (distance / kReferenceFar - 0.62f) / 0.2f;
    auto m = std::make_shared<sky::Mesh>();
    std::vector<glm::vec3> base, top;
    for (int s = 0; s < sides; ++s) {
      const float a = 6.2831853f * float(s) / float(sides);
      const float w = 0.75f + 0.5f * Unit(Hash(uint32_t(seed), uint32_t(k), uint32_t(100 + s)));
      const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
      base.push_back(dir * radius * w - glm::vec3(0, 12.0f, 0));
      top.push_back(dir * radius * w * (peaks ? 0.38f : 0.82f) +
                    glm::vec3(0, height * (peaks ? 0.6f : 1.0f), 0));
    }
    // Peaks lean a little; islands keep a low dome of grass.
    const glm::vec3 apex =
        peaks ? glm::vec3(radius * 0.15f * (r(5) - 0.5f), height, radius * 0.15f * (r(6) - 0.5f))
              : glm::vec3(0.0f, height + radius * 0.12f, 0.0f);
    for (int s = 0; s < sides; ++s) {
      const int n = (s + 1) % sides;
      const glm::vec3 out = (base[size_t(s)] + base[size_t(n)]) * 0.5f;
      const glm::vec3 side = FaceNormal(base[size_t(s)], base[size_t(n)], top[size_t(n)], out);
      lowpoly::Face(*m, {base[size_t(s)], base[size_t(n)], top[size_t(n)], top[size_t(s)]}, out,
                    Shaded(landSide, side, sunDir, haze, hazeAmount));
      const glm::vec3 cap =
          FaceNormal(top[size_t(s)], top[size_t(n)], apex, out + glm::vec3(0, radius, 0));
      lowpoly::Face(*m, {top[size_t(s)], top[size_t(n)], apex}, cap,
                    Shaded(landTop, cap, sunDir, haze, hazeAmount));
    }
    sky::GameObject* o = Part(peaks ? "Peak" : "Island", &horizon_->transform());
    o->transform().localPosition = glm::vec3(std::sin(heading), 0.0f, std::cos(heading)) * distance;
    auto* mr = o->AddComponent<sky::MeshRenderer>();
    triangles_ += m->triangleCount();
    mr->mesh = std::move(m);
    mr->material = far;
    mr->castShadows = false;
    ++horizonPieces_;
  }
}

void Backdrop::BuildSun(const glm::vec3& sunDir) {
  sun_ = Part("Sun", nullptr);
  sky::GameObject* disc = Part("Disc", &sun_->transform());
  disc->transform().localPosition = sunDir * kSunDistance;
  // The disc faces back along -Z, toward the eye.
  const glm::vec3 up = std::fabs(sunDir.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  const glm::vec3 right = glm::normalize(glm::cross(up, sunDir));
  disc->transform().localRotation =
      glm::quat_cast(glm::mat3(right, glm::cross(sunDir, right), sunDir));
  auto m = std::make_shared<sky::Mesh>();
  const glm::vec4 core(glm::min(glm::vec3(sunColor) * 1.1f, glm::vec3(1.0f)), 1.0f);
  Ring(*m, 0.0f, kSunRadius, tier_ == 0 ? 12 : 24, core, core);
  auto* mr = disc->AddComponent<sky::MeshRenderer>();
  triangles_ += m->triangleCount();
  mr->mesh = std::move(m);
  mr->material = far;
  mr->castShadows = false;
  if (tier_ < 2) return;  // a blended ring over much of the sky: High only
  // A soft glow round it, blended over the sky.
  sky::GameObject* glow = Part("Glow", &disc->transform());
  glow->transform().localPosition = {0.0f, 0.0f, 1.0f};
  auto g = std::make_shared<sky::Mesh>();
  Ring(*g, kSunRadius, kSunRadius * 3.0f, 24, glm::vec4(glm::vec3(sunColor), 0.55f),
       glm::vec4(glm::vec3(sunColor), 0.0f));
  auto* gr = glow->AddComponent<sky::MeshRenderer>();
  triangles_ += g->triangleCount();
  gr->mesh = std::move(g);
  gr->material = far;
  gr->color.a = 0.9f;
  gr->castShadows = false;
}

void Backdrop::Follow() {
  // The camera drawn last over the others is the one the player looks through.
  auto pick = [&] {
    const sky::Camera* eye = nullptr;
    for (const sky::Ref<sky::Camera>& r : cameras_) {
      const sky::Camera* c = r.get();
      if (!c || !c->enabled || !c->gameObject().activeInHierarchy()) continue;
      if (!eye || c->depth >= eye->depth) eye = c;
    }
    return eye;
  };
  const sky::Camera* eye = pick();
  if (!eye) {  // the scene's cameras are all off: look for one made since
    FindCameras();
    eye = pick();
  }
  if (!eye) return;
  const glm::vec3 at = eye->transform().position();
  const float scale = std::clamp(eye->farClip / kReferenceFar, 0.05f, 1.0f);
  if (sky::GameObject* c = clouds_.get())
    c->transform().SetPosition(
        {std::floor(at.x / kPeriod) * kPeriod, cloudY_, std::floor(at.z / kPeriod) * kPeriod});
  if (sky::GameObject* h = horizon_.get()) {
    h->transform().SetPosition({at.x, cloudY_, at.z});
    h->transform().localScale = glm::vec3(scale);
  }
  if (sky::GameObject* s = sun_.get()) {
    s->transform().SetPosition(at);
    s->transform().localScale = glm::vec3(scale);
  }
}

}  // namespace skyramp
