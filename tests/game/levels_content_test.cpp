// SPDX-License-Identifier: GPL-3.0-or-later
// The thirty levels as a player meets them: each one is opened in its real
// level scene with car 0, must build, put the car on the road and carry coins,
// a nitro canister and checkpoints (and, past the first two stunt levels,
// moving props), and the autopilot must drive it to the finish inside the
// three-star band of the level clock. Also the props the builder puts on
// obstacle slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/session/GamePlay.h"
#include "game/startup/LoadingScript.h"
#include "game/tracks/Autopilot.h"
#include "game/tracks/DriverHook.h"
#include "game/tracks/TrackBuilder.h"
#include "game/tracks/TrackDescription.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/vehicle.h"
#include "tests/test_support.h"

namespace {

struct Level {
  const char* scene;  // "LevelsScene" or "ImpossibleStunts"
  const char* key;    // the selected-level key that scene reads
  int index;          // 0..14
  std::string file() const {
    char name[32];
    std::snprintf(name, sizeof name, "tracks/%s%02d.json", std::string(scene) == "LevelsScene" ? "gt" : "imp",
                  index + 1);
    return name;
  }
  std::string label() const {
    std::string f = file();
    return f.substr(7, f.size() - 12);  // "gt01"
  }
};

void PrintTo(const Level& level, std::ostream* os) { *os << level.file(); }

std::vector<Level> AllLevels() {
  std::vector<Level> all;
  for (int i = 0; i < 15; ++i) all.push_back({"LevelsScene", "SelectedLevel", i});
  for (int i = 0; i < 15; ++i) all.push_back({"ImpossibleStunts", "SelectedLevel1", i});
  return all;
}

// Where along the level the car is, for messages.
std::string Whereabouts(sky::GameObject* car, const skyramp::TrackBuilder& track) {
  const auto& line = track.centreLine();
  const auto* pilot = car ? car->GetComponent<skyramp::Autopilot>() : nullptr;
  if (!pilot || pilot->progress() < 0 || line.empty()) return "before the autopilot found the road";
  const skyramp::CentrePoint& c = line[size_t(pilot->progress())];
  char text[160];
  std::snprintf(text, sizeof text, "%.0f of %.0f m along, on piece %d, at %.0f km/h", c.distance,
                line.back().distance, c.piece, car->GetComponent<sky::VehicleController>()->speedKmh());
  return text;
}

class LevelsContent : public testing::TestWithParam<Level> {};

TEST_P(LevelsContent, BuildsStandsOnTheRoadAndTheAutopilotFinishesInTheThreeStarBand) {
  const Level level = GetParam();
  auto world = skytest::MakeWorld();
  // The track on its own first, so a bad file is reported by piece and field.
  {
    skyramp::TrackDescription d;
    skyramp::TrackGeometry g;
    std::string error;
    ASSERT_TRUE(skyramp::LoadTrackFile(world->assets().FullPath(level.file()), level.file(), d, error) &&
                skyramp::BuildTrackGeometry(d, g, error))
        << error;
  }

  sky::ProfileStore& prefs = world->store();
  prefs.SetInt("vehical", 0);
  prefs.SetInt("TutStates", 16);  // past the guided first run: no hints slow the clock
  prefs.SetInt(level.key, level.index);
  ASSERT_TRUE(world->scenes().LoadNow(level.scene));
  skytest::RunFrames(*world, 2);
  auto* gp = skyramp::GamePlay::instance.get();
  ASSERT_NE(gp, nullptr);
  ASSERT_EQ(gp->level, level.index);
  auto* track = gp->levels[size_t(level.index)]->GetComponent<skyramp::TrackBuilder>();
  ASSERT_TRUE(track->built()) << level.file();
  ASSERT_EQ(track->track, level.file()) << "the scene's level slot names another track";

  // What every level must carry.
  const size_t coins = world->FindGameObjectsWithTag("Coins").size();
  EXPECT_GE(coins, 20u);
  EXPECT_GE(world->FindGameObjectsWithTag("NOS").size(), 1u);
  EXPECT_GE(world->FindGameObjectsWithTag("checkpoint").size(), 2u);
  if (std::string(level.scene) == "ImpossibleStunts" && level.index >= 2) {
    int props = 0;
    for (sky::GameObject* o : world->objects())
      if (o->name == "Prop" && o->activeInHierarchy()) ++props;
    EXPECT_GE(props, 1) << "a stunt level past the second has moving obstacles";
  }

  // The spawn point stands on this level's road.
  sky::GameObject* spawn = world->Find("SpawnPoint");
  ASSERT_NE(spawn, nullptr);
  sky::RaycastHit hit;
  ASSERT_TRUE(world->physics().Raycast(spawn->transform().position(), {0, -1, 0}, 3.0f, hit))
      << "nothing under the spawn point";
  EXPECT_LT(hit.distance, 1.0f);
  EXPECT_NE(hit.collider->gameObject().Path().find(gp->levels[size_t(level.index)]->name + "/Built/Road/"),
            std::string::npos)
      << "under the spawn point: " << hit.collider->gameObject().Path();

  // The intro hands the controls over; then the autopilot drives as a player would.
  for (int i = 0; i < 600 && !world->Find("Controls"); ++i) skytest::RunFrames(*world, 1);
  ASSERT_TRUE(world->Find("Controls")) << "the intro never handed over the controls";
  sky::DriverHook hook = skyramp::MakeDriverHook(*world);
  ASSERT_EQ(hook.autopilot(true), "");
  sky::GameObject* car = gp->car.get();
  ASSERT_NE(car, nullptr);

  while (gp->istimerRuning && gp->timer < 60.0f) {
    skytest::RunFrames(*world, 15);
    ASSERT_NE(skyramp::LoadingScript::Loading_Index, 3)
        << level.label() << ": the car fell off " << Whereabouts(car, *track) << " at t = " << gp->timer;
  }
  ASSERT_TRUE(gp->isWin) << level.label() << ": no finish within 60 s; " << Whereabouts(car, *track);
  EXPECT_GE(gp->timer, 10.0f) << level.label() << " is too short for any stars";
  EXPECT_LT(gp->timer, 50.0f) << level.label() << " is outside the three-star band";
  std::printf("[ level    ] %s: %.1f s, %d of %zu coins\n", level.label().c_str(), gp->timer,
              skyramp::GamePlay::coinCollector, coins);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelsContent, testing::ValuesIn(AllLevels()),
                         [](const testing::TestParamInfo<Level>& p) { return p.param.label(); });

// Thirty levels, thirty different roads: no file repeats another's pieces.
TEST(LevelsContentSet, EveryLevelHasItsOwnRoad) {
  auto world = skytest::MakeWorld();
  std::set<std::string> seen;
  for (const Level& level : AllLevels()) {
    skyramp::TrackDescription d;
    std::string error;
    ASSERT_TRUE(skyramp::LoadTrackFile(world->assets().FullPath(level.file()), level.file(), d, error)) << error;
    std::string shape;
    for (const skyramp::TrackPiece& p : d.pieces)
      shape += std::string(skyramp::PieceTypeName(p.type)) + ":" + std::to_string(int(p.length)) + "/" +
               std::to_string(int(p.width)) + ",";
    EXPECT_TRUE(seen.insert(shape).second) << level.file() << " repeats another level's road";
  }
}

// Props on obstacle slots: a hurdle bar turning about its post and a blade
// ring spinning about the road, both solid, the ring's hub clear for the car.
TEST(LevelsContentProps, SlotPropsAreSolidTurnAndLeaveTheRingsHubClear) {
  const std::string dir = skytest::TempDir() + "/assets";
  std::filesystem::create_directories(dir + "/tracks");
  std::ofstream(dir + "/tracks/props.json") << R"({"width": 10, "pieces": [
    {"type": "straight", "length": 60, "finish": 0.95, "obstacles": [
      {"name": "Hurdle", "at": 0.3, "lane": 1, "prop": "HurdleMover", "speed": 2, "size": 4},
      {"name": "Ring", "at": 0.7, "prop": "Rotator", "speed": 3, "size": 5}]}]})";
  skytest::RegisterAll();
  sky::WorldOptions options;
  options.assetDir = dir;
  sky::World world(std::move(options));
  ASSERT_TRUE(skytest::LoadScene(world, R"({"objects": [
    {"name": "Level", "components": [{"type": "TrackBuilder", "track": "tracks/props.json"}]}]})"));
  skytest::RunFrames(world, 1);
  sky::GameObject* hurdle = world.Find("Level/Built/Hurdle/Prop");
  sky::GameObject* ring = world.Find("Level/Built/Ring/Prop");
  ASSERT_TRUE(hurdle && ring);
  for (sky::GameObject* prop : {hurdle, ring}) {
    const auto* body = prop->GetComponent<sky::Rigidbody>();
    ASSERT_TRUE(body && body->isKinematic() && body->joined()) << prop->Path();
  }
  // The post stands 1 m in from the right edge (x = 4), 18 m along, and stops a ray along the road.
  sky::RaycastHit hit;
  ASSERT_TRUE(world.physics().Raycast({4.0f, 40.75f, 8.0f}, {0, 0, 1}, 20.0f, hit));
  EXPECT_NE(hit.collider->gameObject().Path().find("Hurdle/Prop/"), std::string::npos);
  EXPECT_NEAR(hit.point.z, 18.0f - 0.25f, 0.05f);

  const float yaw0 = hurdle->transform().eulerAngles().y;
  bool bladeMet = false;
  for (int frame = 0; frame < 40; ++frame) {  // 120 degrees of the ring: two blades go by
    skytest::RunFrames(world, 1);
    // Where a car on the centre line is (body 0.4 to 1.1 m up, 0.9 m either side), nothing turns.
    for (float x : {-0.9f, 0.0f, 0.9f})
      for (float y : {40.4f, 41.1f})
        EXPECT_FALSE(world.physics().Raycast({x, y, 36.0f}, {0, 0, 1}, 12.0f, hit)) << "frame " << frame;
    bladeMet = bladeMet || world.physics().Raycast({0.0f, 41.0f + 3.8f, 36.0f}, {0, 0, 1}, 12.0f, hit);
  }
  EXPECT_TRUE(bladeMet) << "no blade crossed the ring above its hub";
  EXPECT_NEAR(std::fmod(hurdle->transform().eulerAngles().y - yaw0 + 360.0f, 360.0f), 80.0f, 0.5f);

  // Props the builder does not know, and rings too small to leave a hub, are refused.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"name": "S", "prop": "Windmill"})", "obstacles[0].prop': expected \"HurdleMover\" or \"Rotator\""},
      {R"({"name": "S", "prop": "Rotator", "size": 2})", "obstacles[0].size': a blade ring needs a radius"}};
  for (const auto& [slot, expected] : bad) {
    skyramp::TrackDescription d;
    std::string error;
    const auto doc = nlohmann::json::parse(R"({"pieces": [{"type": "straight", "length": 20, "finish": 0.5,
                                              "obstacles": [)" + std::string(slot) + "]}]}");
    EXPECT_FALSE(skyramp::ParseTrack(doc, "tracks/bad.json", d, error));
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

}  // namespace
