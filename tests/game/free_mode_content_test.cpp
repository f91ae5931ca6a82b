// SPDX-License-Identifier: GPL-3.0-or-later
// What the free-roam scene and its map hold: the objects a driving scene
// needs, the size and reach of the park, and a road from the spawn to every
// gift spot over the map's drivable surfaces.
#include <cmath>
#include <deque>
#include <unordered_map>

#include <gtest/gtest.h>

#include "game/freeroam/FallCatcher.h"
#include "game/freeroam/FreeRoamMap.h"
#include "game/freeroam/freeMode.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

using skyramp::FreeRoamMap;
using skyramp::MapPiece;

// A point a car can stand on, with the piece it lies on.
struct Spot {
  glm::vec3 p;
  int piece;
};

// Points every `step` metres over every surface a car can drive on (a slope
// under 35 degrees): box tops and the quads of strips.
std::vector<Spot> DrivableSpots(const std::vector<MapPiece>& pieces, float step) {
  std::vector<Spot> out;
  const float minUp = std::cos(glm::radians(35.0f));
  auto quad = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, int i) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, d - a));
    if (std::abs(n.y) < minUp) return;
    const int nu = std::max(1, int(std::ceil(glm::length(b - a) / step)));
    const int nv = std::max(1, int(std::ceil(glm::length(d - a) / step)));
    for (int u = 0; u <= nu; ++u)
      for (int v = 0; v <= nv; ++v) {
        const float s = float(u) / float(nu), t = float(v) / float(nv);
        out.push_back({glm::mix(glm::mix(a, b, s), glm::mix(d, c, s), t), i});
      }
  };
  for (int i = 0; i < int(pieces.size()); ++i) {
    const MapPiece& m = pieces[size_t(i)];
    if (m.kind == MapPiece::Kind::Solid) {
      const glm::quat r = m.rotation();
      const glm::vec3 h = m.size * 0.5f;
      auto P = [&](float x, float z) { return m.center + r * glm::vec3(x * h.x, h.y, z * h.z); };
      quad(P(-1, -1), P(1, -1), P(1, 1), P(-1, 1), i);
    } else if (m.kind == MapPiece::Kind::Strip) {
      for (size_t a = 0; a + 1 < m.rows.size(); ++a)
        for (size_t b = 0; b + 1 < m.rows[a].size(); ++b)
          quad(m.rows[a][b], m.rows[a][b + 1], m.rows[a + 1][b + 1], m.rows[a + 1][b], i);
    }
  }
  return out;
}

// Whether a car standing at `p` would sit inside another solid box (a rail, a planter).
bool Blocked(const std::vector<MapPiece>& pieces, const Spot& s) {
  const glm::vec3 body = s.p + glm::vec3(0.0f, 0.5f, 0.0f);
  for (int i = 0; i < int(pieces.size()); ++i) {
    const MapPiece& m = pieces[size_t(i)];
    if (i == s.piece || m.kind != MapPiece::Kind::Solid) continue;
    if (glm::distance(m.center, body) > glm::length(m.size) * 0.5f + 0.1f) continue;
    const glm::vec3 local = glm::inverse(m.rotation()) * (body - m.center);
    if (std::abs(local.x) < m.size.x * 0.5f && std::abs(local.y) < m.size.y * 0.5f &&
        std::abs(local.z) < m.size.z * 0.5f)
      return true;
  }
  return false;
}

class FreeRoamContent : public testing::Test {
 protected:
  void SetUp() override {
    world = skytest::MakeWorld();
    ASSERT_TRUE(world->scenes().LoadNow("FreeMode"));
    skytest::RunFrames(*world, 2);
    map = skytest::FindAny(*world, "Map")->GetComponent<FreeRoamMap>();
    fm = skytest::FindAny(*world, "FreeMode")->GetComponent<skyramp::freeMode>();
    ASSERT_TRUE(map && map->built());
    ASSERT_NE(fm, nullptr);
  }
  std::unique_ptr<sky::World> world;
  FreeRoamMap* map = nullptr;
  skyramp::freeMode* fm = nullptr;
};

TEST_F(FreeRoamContent, HoldsWhatADrivingSceneNeeds) {
  for (const char* name : {"NOS", "SpawnPoint", "CoinsMover", "FinishCameraPos"})
    EXPECT_NE(skytest::FindAny(*world, name), nullptr) << name;
  EXPECT_NE(world->FindWithTag("FinishCameraPos"), nullptr);
  EXPECT_EQ(fm->vehicals.size(), 10u);
  for (const auto& car : fm->vehicals) EXPECT_NE(car.get(), nullptr);
  EXPECT_GE(fm->skyboxes.size(), 4u);  // three drawn, the last never
  ASSERT_NE(fm->giftBox.get(), nullptr);
  EXPECT_EQ(fm->giftBox->tag, "Gift");
  EXPECT_GE(fm->giftPos.size(), 3u);
  EXPECT_GE(fm->giftApearTime.size(), 3u);
  for (const auto* list : {&fm->coins, &fm->stars, &fm->scors}) EXPECT_GE(list->size(), 3u);
  // No fail in free roam: no volume here is a level's fall zone.
  EXPECT_EQ(world->FindWithTag("gameover"), nullptr);
  for (const char* path : {"Controls/Touch/Left", "Controls/Touch/Right", "Controls/Touch/Brake", "Controls/Touch/Gas", "HUD/Paus",
                           "HUD/Tilday", "HUD/Steering", "HUD/LRbtn", "HUD/CoinBox", "HUD/StarBox",
                           "HUD/ScoreBox", "HUD/GiftClock/Time"})
    EXPECT_NE(skytest::FindAny(*world, path), nullptr) << path;
}

TEST_F(FreeRoamContent, TheParkIsLargeAndItsGiftSpotsFarApart) {
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const MapPiece& m : map->description().pieces) {
    if (m.kind == MapPiece::Kind::Rock || m.kind == MapPiece::Kind::Deco) continue;
    lo = glm::min(lo, m.center);
    hi = glm::max(hi, m.center);
    EXPECT_LT(glm::length(m.center), 1500.0f);
  }
  EXPECT_GE(hi.x - lo.x, 600.0f);
  EXPECT_GE(hi.z - lo.z, 600.0f);
  // Tiles of at most about 50 m: raycast wheels misbehave on one huge box.
  for (const MapPiece& m : map->description().pieces) {
    if (m.kind == MapPiece::Kind::Solid) {
      EXPECT_LE(std::max(m.size.x, m.size.z), 51.0f);
    }
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      EXPECT_GT(glm::distance(fm->giftPos[size_t(a)]->transform().position(),
                              fm->giftPos[size_t(b)]->transform().position()),
                300.0f)
          << a << " " << b;
}

TEST_F(FreeRoamContent, EveryGiftSpotIsReachableByRoadFromTheSpawn) {
  const auto& pieces = map->description().pieces;
  std::vector<Spot> spots;
  for (const Spot& s : DrivableSpots(pieces, 2.0f))
    if (!Blocked(pieces, s)) spots.push_back(s);
  ASSERT_GT(spots.size(), 1000u);

  // Neighbours: within 2.9 m across and a step of at most 0.35 m up or down (no jumps).
  constexpr float kCell = 3.0f;
  auto key = [](int x, int z) { return (int64_t(x) << 32) ^ uint32_t(z); };
  std::unordered_map<int64_t, std::vector<int>> grid;
  for (int i = 0; i < int(spots.size()); ++i)
    grid[key(int(std::floor(spots[size_t(i)].p.x / kCell)), int(std::floor(spots[size_t(i)].p.z / kCell)))]
        .push_back(i);
  auto nearest = [&](const glm::vec3& at) {
    int best = -1;
    float bestD = 4.0f;
    for (int i = 0; i < int(spots.size()); ++i) {
      const glm::vec3 d = spots[size_t(i)].p - at;
      if (std::abs(d.y) > 1.0f) continue;
      const float h = std::hypot(d.x, d.z);
      if (h < bestD) bestD = h, best = i;
    }
    return best;
  };
  const int start = nearest(skytest::FindAny(*world, "SpawnPoint")->transform().position() - glm::vec3(0, 0.4f, 0));
  ASSERT_GE(start, 0);
  std::vector<char> seen(spots.size(), 0);
  std::deque<int> todo{start};
  seen[size_t(start)] = 1;
  while (!todo.empty()) {
    const Spot& s = spots[size_t(todo.front())];
    todo.pop_front();
    const int cx = int(std::floor(s.p.x / kCell)), cz = int(std::floor(s.p.z / kCell));
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        auto it = grid.find(key(cx + dx, cz + dz));
        if (it == grid.end()) continue;
        for (int j : it->second) {
          if (seen[size_t(j)]) continue;
          const glm::vec3 d = spots[size_t(j)].p - s.p;
          if (std::hypot(d.x, d.z) <= 2.9f && std::abs(d.y) <= 0.35f) {
            seen[size_t(j)] = 1;
            todo.push_back(j);
          }
        }
      }
  }
  for (size_t g = 0; g < 3; ++g) {
    const int at = nearest(fm->giftPos[g]->transform().position());
    ASSERT_GE(at, 0) << "gift spot " << g << " is not on a drivable surface";
    EXPECT_TRUE(seen[size_t(at)]) << "gift spot " << g << " cannot be reached by road from the spawn";
  }
  // The fall catcher's spots are on the park's surfaces too.
  for (const skyramp::MapRoadPoint& r : map->description().roads) EXPECT_GE(nearest(r.position), 0);
}

}  // namespace

namespace {

// The banked ring's centre line: the east straight north, the north half
// circle, the west straight south, the south half circle (`s` in metres).
glm::vec2 RingPoint(float s) {
  constexpr float kPi = 3.14159265f, kR = 55.0f, kStraight = 100.0f, kHalf = kPi * kR;
  s = std::fmod(s, 2 * kStraight + 2 * kHalf);
  if (s < kStraight) return {-325.0f, 10.0f + s};
  s -= kStraight;
  if (s < kHalf) return {-380.0f + kR * std::cos(s / kR), 110.0f + kR * std::sin(s / kR)};
  s -= kHalf;
  if (s < kStraight) return {-435.0f, 110.0f - s};
  s -= kStraight;
  return {-380.0f + kR * std::cos(kPi + s / kR), 10.0f + kR * std::sin(kPi + s / kR)};
}

TEST_F(FreeRoamContent, TheBankedRingCanBeDrivenRound) {
  sky::GameObject* car = world->FindWithTag("Player");
  auto* rb = car->GetComponent<sky::Rigidbody>();
  rb->SetKinematic(true);
  car->transform().SetPositionAndRotation({-325.0f, 40.6f, 20.0f}, glm::quat(1, 0, 0, 0));
  rb->SetKinematic(false);
  skytest::RunFor(*world, 0.5);
  auto* input = skytest::FindAny(*world, "Racer")->GetComponent<sky::VehicleInput>();
  auto* catcher = skytest::FindAny(*world, "Map/Built/FallZone")->GetComponent<skyramp::FallCatcher>();
  float along = 10.0f, worst = 0.0f, highest = 0.0f;
  // A simple driver: aim 14 m ahead on the line, hold about 60 km/h.
  for (int frame = 0; frame < 60 * 60 && along < 600.0f; ++frame) {
    const glm::vec3 p = car->transform().position();
    float best = 1e9f;
    for (float s = along - 5.0f; s < along + 20.0f; s += 0.5f) {
      const float d = glm::distance(RingPoint(s), glm::vec2(p.x, p.z));
      if (d < best) best = d, along = std::max(along, s);
    }
    worst = std::max(worst, best);
    highest = std::max(highest, p.y - 40.0f);
    const glm::vec2 aim = RingPoint(along + 14.0f) - glm::vec2(p.x, p.z);
    const glm::vec3 f = car->transform().forward();
    const float turn = std::atan2(f.x * aim.y - f.z * aim.x, f.x * aim.x + f.z * aim.y);
    input->steer = std::clamp(-turn * 2.0f, -1.0f, 1.0f);
    const float kmh = glm::length(rb->velocity()) * 3.6f;
    input->gas = kmh < 60.0f ? 1.0f : 0.0f;
    input->brake = kmh > 70.0f ? 0.5f : 0.0f;
    world->Frame(1 / 60.0f);
  }
  std::printf("ring: %.0f m, worst %.2f m off the line, %.2f m up\n", along, worst, highest);
  EXPECT_GE(along, 600.0f) << "stopped " << along << " m round the ring";
  EXPECT_EQ(catcher->putBacks, 0);
  EXPECT_LT(worst, 7.0f);     // on the 14 m road all the way
  EXPECT_GT(highest, 1.5f);   // up on the banking in the turns
}

}  // namespace
