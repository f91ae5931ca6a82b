// SPDX-License-Identifier: GPL-3.0-or-later
// A pinned trace of one fixed autopilot run: GT level 1 with car 0, the car's
// position, heading and speed at a few clock times. The physics, the vehicle tuning, the track
// builder and the autopilot all feed it, so a change to any of them shows up
// here in every build, not only as two runs differing within one process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/session/Carcontroller.h"
#include "game/session/GamePlay.h"
#include "game/tracks/DriverHook.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "tests/test_support.h"

namespace {

struct Sample {
  float clock;  // the level clock, seconds
  float x, y, z;
  float heading;  // degrees about +y from +z, the way the car's nose points
  float speed;    // metres per second
};

// Measured with the plain build (g++) and met by the sanitizer build (clang) too.
constexpr Sample kTrace[] = {
    {2.0f, 0.000f, 39.930f, 5.000f, 0.00f, 0.000f},
    {6.0f, 0.000f, 39.925f, 31.555f, 0.00f, 17.748f},
    {9.0f, 2.955f, 39.921f, 99.445f, 15.16f, 22.542f},
    {12.0f, 47.227f, 39.921f, 146.085f, 70.38f, 22.113f},
    {16.0f, 145.251f, 39.921f, 150.000f, 90.00f, 21.955f},
    {20.0f, 230.985f, 39.917f, 150.000f, 90.00f, 27.295f},
};
// Tight enough that a real change to the vehicle model (a force, a friction,
// a gear) fails, loose enough for two compilers' rounding.
constexpr float kToleranceMetres = 0.01f;
constexpr float kToleranceDegrees = 0.1f;
constexpr float kToleranceSpeed = 0.01f;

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
    const glm::vec3 nose = gp->car->transform().forward();
    const float heading = std::atan2(nose.x, nose.z) * 57.29578f;
    sky::Rigidbody* body = gp->car->GetComponent<sky::Rigidbody>();
    ASSERT_TRUE(body);
    const float speed = glm::length(body->velocity());
    char line[128];
    std::snprintf(line, sizeof line, "    {%.1ff, %.3ff, %.3ff, %.3ff, %.2ff, %.3ff},\n", want.clock,
                  at.x, at.y, at.z, heading, speed);
    measured += line;
    differs = differs || glm::length(at - glm::vec3(want.x, want.y, want.z)) > kToleranceMetres ||
              std::abs(heading - want.heading) > kToleranceDegrees ||
              std::abs(speed - want.speed) > kToleranceSpeed;
  }
  EXPECT_FALSE(differs)
      << "The car no longer follows the pinned path. If the change to the physics, the cars, "
         "the track builder or the autopilot is meant, replace kTrace in "
      << __FILE__ << " with what was measured:\n"
      << measured;
}

}  // namespace
