// A pinned trace of one fixed autopilot run: GT level 1 with car 0, the car's
// position at a few clock times. The physics, the vehicle tuning, the track
// builder and the autopilot all feed it, so a change to any of them shows up
// here in every build, not only as two runs differing within one process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/session/GamePlay.h"
#include "game/tracks/DriverHook.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "tests/test_support.h"

namespace {

struct Sample {
  float clock;  // the level clock, seconds
  float x, y, z;
};

// Measured with the plain build and met by the sanitizer build too.
constexpr Sample kTrace[] = {
    {2.0f, 0.000f, 39.930f, 5.000f},
    {6.0f, 0.000f, 39.925f, 31.555f},
    {12.0f, 47.227f, 39.921f, 146.085f},
    {20.0f, 230.985f, 39.917f, 150.000f},
};
constexpr float kToleranceMetres = 0.1f;

TEST(GoldenTrace, AutopilotOnTheFirstGtLevelFollowsThePinnedPath) {
  auto world = skytest::MakeWorld();
  world->store().SetInt("vehical", 0);
  world->store().SetInt("TutStates", 16);
  world->store().SetInt("SelectedLevel", 0);
  ASSERT_TRUE(world->scenes().LoadNow("LevelsScene"));
  skytest::RunFrames(*world, 2);
  for (int i = 0; i < 600 && !world->Find("Controls"); ++i) skytest::RunFrames(*world, 1);
  ASSERT_TRUE(world->Find("Controls"));
  ASSERT_EQ(skyramp::MakeDriverHook(*world).autopilot(true), "");
  skyramp::GamePlay* gp = skyramp::GamePlay::instance.get();
  ASSERT_TRUE(gp && gp->car);

  std::string measured;
  bool differs = false;
  for (const Sample& want : kTrace) {
    for (int i = 0; i < 6000 && gp->timer < want.clock; ++i) skytest::RunFrames(*world, 1);
    const glm::vec3 at = gp->car->transform().position();
    char line[96];
    std::snprintf(line, sizeof line, "    {%.1ff, %.3ff, %.3ff, %.3ff},\n", want.clock, at.x, at.y, at.z);
    measured += line;
    const float dx = at.x - want.x, dy = at.y - want.y, dz = at.z - want.z;
    differs = differs || dx * dx + dy * dy + dz * dz > kToleranceMetres * kToleranceMetres;
  }
  EXPECT_FALSE(differs)
      << "The car no longer follows the pinned path. If the change to the physics, the cars, "
         "the track builder or the autopilot is meant, replace kTrace in "
      << __FILE__ << " with what was measured:\n"
      << measured;
}

}  // namespace
