// The thirty levels as a player meets them: each one is opened in its real
// level scene with car 0, must build, put the car on the road and carry coins,
// a nitro canister and checkpoints, and the autopilot must drive it to the
// finish inside the three-star band of the level clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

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

class LevelsContent : public testing::TestWithParam<Level> {
 protected:
  void TearDown() override { skyramp::LoadingScript::Loading_Index = 0; }
};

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
  skyramp::LoadingScript::Loading_Index = 0;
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

}  // namespace
