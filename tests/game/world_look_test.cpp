// SPDX-License-Identifier: GPL-3.0-or-later
// The look of the courses and the world round them, in the real level
// scenes: an arch over every checkpoint and the finish of all thirty levels
// that stays clear of the road and carries no collider, kerbs on every road
// piece and chevrons up every ramp; the sea of clouds below the lowest road,
// the horizon and the sun, different for the two sets, following the camera
// and the quality level, and leaving the fog as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/session/GamePlay.h"
#include "game/startup/LoadingScript.h"
#include "game/tracks/Backdrop.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "tests/test_support.h"

namespace {

struct Level {
  const char* scene;
  const char* key;
  int index;
};

void PrintTo(const Level& level, std::ostream* os) {
  *os << level.scene << " level " << level.index + 1;
}

std::vector<Level> AllLevels() {
  std::vector<Level> all;
  for (int i = 0; i < 15; ++i) all.push_back({"LevelsScene", "SelectedLevel", i});
  for (int i = 0; i < 15; ++i) all.push_back({"ImpossibleStunts", "SelectedLevel1", i});
  return all;
}

std::string Name(const testing::TestParamInfo<Level>& info) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d",
                std::string(info.param.scene) == "LevelsScene" ? "gt" : "imp",
                info.param.index + 1);
  return name;
}

std::unique_ptr<sky::World> OpenLevel(const Level& level) {
  auto world = skytest::MakeWorld();
  world->store().SetInt("vehical", 0);
  world->store().SetInt("TutStates", 16);
  world->store().SetInt(level.key, level.index);
  skyramp::LoadingScript::Loading_Index = 0;
  if (!world->scenes().LoadNow(level.scene)) return nullptr;
  skytest::RunFrames(*world, 2);
  return world;
}

int Colliders(sky::GameObject& o) {
  int n = int(o.GetComponents<sky::Collider>().size());
  for (sky::Transform* c : o.transform().children()) n += Colliders(c->gameObject());
  return n;
}

bool Same(const glm::vec4& a, const char* hex) {
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(hex, "#%02x%02x%02x", &r, &g, &b);
  return std::fabs(a.r - float(r) / 255.0f) < 0.01f && std::fabs(a.g - float(g) / 255.0f) < 0.01f &&
         std::fabs(a.b - float(b) / 255.0f) < 0.01f;
}

class CourseLook : public testing::TestWithParam<Level> {
 protected:
  void TearDown() override { skyramp::LoadingScript::Loading_Index = 0; }
};

TEST_P(CourseLook, ArchesStandClearOverEveryGateAndRoadsCarryTheirMarkings) {
  const Level level = GetParam();
  auto world = OpenLevel(level);
  ASSERT_TRUE(world);
  auto* gp = skyramp::GamePlay::instance.get();
  ASSERT_NE(gp, nullptr);
  auto* track = gp->levels[size_t(level.index)]->GetComponent<skyramp::TrackBuilder>();
  ASSERT_TRUE(track && track->built());

  std::vector<sky::GameObject*> gates = world->FindGameObjectsWithTag("checkpoint");
  ASSERT_GE(gates.size(), 2u);
  sky::GameObject* finish = world->FindWithTag("Finish");
  ASSERT_NE(finish, nullptr);
  gates.push_back(finish);
  for (sky::GameObject* gate : gates) {
    SCOPED_TRACE(gate->Path());
    // The volume the car meets is the gate's own box, a trigger; the arch adds none.
    const auto boxes = gate->GetComponents<sky::BoxCollider>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->isTrigger);
    sky::Transform* arch = gate->transform().Find("Gate");
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(Colliders(arch->gameObject()), 0);
    const auto* mr = arch->gameObject().GetComponent<sky::MeshRenderer>();
    ASSERT_TRUE(mr && mr->mesh);
    // The road is the trigger's width less a metre; rails stand 0.3 m out.
    const float half = (boxes[0]->size.x - 1.0f) * 0.5f;
    float lowestOverRoad = 1e9f, top = -1e9f, left = 1e9f, right = -1e9f;
    for (const glm::vec3& p : mr->mesh->positions) {
      if (std::fabs(p.x) < half + 0.3f) lowestOverRoad = std::min(lowestOverRoad, p.y);
      top = std::max(top, p.y);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
    }
    EXPECT_GE(lowestOverRoad, 4.0f) << "the arch hangs into the car's way";
    EXPECT_GT(top, 5.0f);
    EXPECT_LT(left, -half - 0.3f);
    EXPECT_GT(right, half + 0.3f);
  }

  // Every road piece has kerbs of two colours; ramps carry chevrons, one about every 3 m.
  const skyramp::TrackGeometry& g = *track->geometry();
  for (const skyramp::RoadPiece& road : g.roads) {
    SCOPED_TRACE("piece " + std::to_string(road.piece));
    std::set<std::string> tops;
    int paint = 0;
    const sky::Mesh& m = *road.visual;
    for (size_t i = 0; i < m.colors.size(); ++i) {
      if (m.normals[i].y < 0.9f) continue;
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02X%02X%02X", int(std::lround(m.colors[i].r * 255)),
                    int(std::lround(m.colors[i].g * 255)), int(std::lround(m.colors[i].b * 255)));
      tops.insert(hex);
      paint += Same(m.colors[i], "#F4F6F8");
    }
    EXPECT_GE(tops.size(), 3u) << "the road top, its kerb colour and the kerb's second colour";
    if (road.type == skyramp::PieceType::RampUp || road.type == skyramp::PieceType::RampDown) {
      const float length = [&] {
        float lo = 1e9f, hi = -1e9f;
        for (const skyramp::CentrePoint& c : g.centreLine)
          if (c.piece == road.piece) {
            lo = std::min(lo, c.distance);
            hi = std::max(hi, c.distance);
          }
        return hi - lo;
      }();
      // Two arms of four corners per chevron (the ramp's kerbs are another white).
      EXPECT_GE(paint / 8, int(length / 3.0f) - 1) << "too few chevrons up the ramp";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, CourseLook, testing::ValuesIn(AllLevels()), Name);

// --- the world round the courses ---------------------------------------------------------

struct SetLook {
  const sky::Material* sky;
  glm::vec3 sunDir;
  std::string land;
  std::set<const sky::Material*> skies;
};

SetLook LookOf(const char* scene, const char* key) {
  auto world = OpenLevel({scene, key, 0});
  EXPECT_TRUE(world);
  SetLook look{};
  if (!world) return look;
  auto* b = world->FindObjectOfType<skyramp::Backdrop>();
  EXPECT_NE(b, nullptr) << scene;
  if (!b) return look;
  look.sky = world->render().skybox;
  look.land = b->land;
  look.sunDir = -world->FindObjectOfType<sky::Light>()->transform().forward();
  for (const sky::Material* m : skyramp::GamePlay::instance->skyboxes) look.skies.insert(m);
  return look;
}

TEST(WorldLook, TheTwoSetsHaveTheirOwnSkiesSunAndHorizon) {
  const SetLook gt = LookOf("LevelsScene", "SelectedLevel");
  const SetLook imp = LookOf("ImpossibleStunts", "SelectedLevel1");
  for (const sky::Material* m : gt.skies)
    EXPECT_EQ(imp.skies.count(m), 0u) << "a sky both sets draw";
  EXPECT_NE(gt.land, imp.land);
  EXPECT_LT(glm::dot(gt.sunDir, imp.sunDir), std::cos(glm::radians(30.0f)));
  EXPECT_GT(gt.sunDir.y, imp.sunDir.y)
      << "a midday sun over the racing set, an evening sun over the stunts";
}

TEST(WorldLook, CloudsLieBelowTheLowestRoadAndNothingOfTheWorldIsSolid) {
  auto world = OpenLevel({"LevelsScene", "SelectedLevel", 8});
  ASSERT_TRUE(world);
  auto* b = world->FindObjectOfType<skyramp::Backdrop>();
  ASSERT_NE(b, nullptr);
  auto* track = skyramp::GamePlay::instance->levels[8]->GetComponent<skyramp::TrackBuilder>();
  const float lowest = track->transform().position().y + track->geometry()->boundsMin.y;
  EXPECT_NEAR(b->cloudLevel(), lowest - b->cloudDepth, 0.01f);
  EXPECT_GE(b->cloudTiles(), 49);
  EXPECT_GE(b->horizonPieces(), 9);
  EXPECT_EQ(Colliders(b->gameObject()), 0);
  EXPECT_LT(b->cloudLevel() + skyramp::Backdrop::kCloudRelief, lowest - 15.0f)
      << "clouds over a road";
}

TEST(WorldLook, TheFogTakesTheSkysHorizonInTheLevelAndGoesBackAfter) {
  auto world = skytest::MakeWorld();
  const glm::vec4 before = world->render().fogColor;
  world->store().SetInt("TutStates", 16);
  ASSERT_TRUE(world->scenes().LoadNow("ImpossibleStunts"));
  skytest::RunFrames(*world, 2);
  ASSERT_NE(world->render().skybox, nullptr);
  EXPECT_EQ(glm::vec3(world->render().fogColor), glm::vec3(world->render().skybox->horizonColor));
  // Started again ("Retry"): the new level starts before the old one goes.
  ASSERT_TRUE(world->scenes().LoadNow("ImpossibleStunts"));
  skytest::RunFrames(*world, 2);
  EXPECT_EQ(glm::vec3(world->render().fogColor), glm::vec3(world->render().skybox->horizonColor));
  ASSERT_TRUE(world->scenes().LoadNow("Main"));
  skytest::RunFrames(*world, 2);
  EXPECT_EQ(world->render().fogColor, before);
}

TEST(WorldLook, TheLowestQualityBuildsTheCheapestWorldAndTheCloudsFollowInWholePatterns) {
  auto world = OpenLevel({"LevelsScene", "SelectedLevel", 0});
  ASSERT_TRUE(world);
  auto* b = world->FindObjectOfType<skyramp::Backdrop>();
  ASSERT_NE(b, nullptr);
  // The menu's Low, Medium and High: no clouds, banks of cloud, the sea.
  size_t triangles[3] = {};
  for (int step = 0; step < 3; ++step) {
    world->render().SetQualityLevel(1 + 2 * step);
    skytest::RunFrames(*world, 1);
    EXPECT_EQ(b->tier(), step);
    EXPECT_GE(b->horizonPieces(), 9);
    EXPECT_EQ(b->cloudTiles() > 0, step > 0) << "Low draws no clouds";
    triangles[step] = b->triangles();
  }
  EXPECT_LT(triangles[0] * 5, triangles[1]);
  EXPECT_LT(triangles[0] * 5, triangles[2]);
  world->render().SetQualityLevel(3);
  skytest::RunFrames(*world, 1);
  EXPECT_EQ(b->triangles(), triangles[1]);

  // The player's camera far out: the clouds step after it by whole periods
  // of their pattern, so they never seem to move, and still reach past it.
  sky::GameObject* clouds =
      b->transform().Find("Clouds") ? &b->transform().Find("Clouds")->gameObject() : nullptr;
  ASSERT_NE(clouds, nullptr);
  for (sky::Camera* c : world->FindObjectsOfType<sky::Camera>()) c->enabled = false;
  sky::GameObject* eye = world->CreateObject("Eye");
  eye->AddComponent<sky::Camera>()->depth = 10;
  eye->transform().localPosition = {1234.0f, 80.0f, -2100.0f};
  skytest::RunFrames(*world, 1);
  const glm::vec3 at = clouds->transform().position();
  EXPECT_FLOAT_EQ(std::fmod(std::fabs(at.x), 480.0f), 0.0f);
  EXPECT_FLOAT_EQ(std::fmod(std::fabs(at.z), 480.0f), 0.0f);
  EXPECT_LE(std::fabs(at.x - 1234.0f), 480.0f);
  EXPECT_LE(std::fabs(at.z + 2100.0f), 480.0f);
  EXPECT_FLOAT_EQ(at.y, b->cloudLevel());
}

}  // namespace
