// SPDX-License-Identifier: GPL-3.0-or-later
// The level props on small inline scenes: turning by game time at any frame rate,
// the runner's speed-up, the scrolling texture, the light curve, the stunt
// enabler's five-second window and the speed bump.
#include <gtest/gtest.h>

#include "game/session/LightBehaviorAuto.h"
#include "game/session/Runner.h"
#include "game/session/StuntEnabler.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "tests/test_support.h"

namespace {

using skytest::FindAny;

// Adding 0.5 rounds to the nearest frame count, so 0.5 s at 144 fps is 72 frames. `seconds` is
// unscaled time: with timeScale at 0 the frames still run.
void RunAt(sky::World& w, int fps, double seconds) {
  const int frames = static_cast<int>(seconds * fps + 0.5);
  for (int i = 0; i < frames; ++i) w.Frame(1.0f / static_cast<float>(fps));
}

// Degrees from world +z towards +x, between -180 and 180. The turns measured here end at 70 or
// less, so they never reach the wrap.
float Yaw(sky::World& w, const char* name) {
  const glm::vec3 f = FindAny(w, name)->transform().forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

TEST(Props, TurnersTurnByGameTimeAtTheirSixtyHertzSpeedAndStopWhenPaused) {
  for (int fps : {30, 60, 144}) {
    auto world = skytest::MakeWorld();
    ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
      {"name": "Spinner", "components": [{"type": "Rotator", "direction": [0, 1, 0], "speed": 1}]},
      {"name": "Hurdle", "components": [{"type": "HurdleMover", "speed": 0.5}]},
      {"name": "Canister", "components": [{"type": "NosRotator"}]}]})"));
    RunAt(*world, fps, 1.0);
    SCOPED_TRACE(fps);
    // Speed is degrees per 1/60 s, so one second gives 1 x 60 here and 0.5 x 60 for the hurdle.
    // The canister sets no speed in the scene, so its 70 is the component's own default.
    EXPECT_NEAR(Yaw(*world, "Spinner"), 60.0f, 0.01f);
    EXPECT_NEAR(Yaw(*world, "Hurdle"), 30.0f, 0.01f);
    EXPECT_NEAR(Yaw(*world, "Canister"), 70.0f, 0.01f);
    world->time().timeScale = 0.0f;
    RunAt(*world, fps, 0.5);
    EXPECT_NEAR(Yaw(*world, "Spinner"), 60.0f, 0.01f) << "the pause stops the props";
  }
}

TEST(Props, RunnerSpeedsUpToOneUnitPerFrameAlongWorldForward) {
  auto world = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
    {"name": "Runner", "transform": {"rotation": [0, 90, 0]}, "components": [{"type": "Runner"}]}]})"));
  auto* runner = FindAny(*world, "Runner")->GetComponent<skyramp::Runner>();
  skytest::RunFor(*world, 0.9);
  EXPECT_LT(runner->speed, 1.0f);
  skytest::RunFor(*world, 0.2);
  // The last step may carry the speed a little past 1, so the later checks compare with the value
  // reached and not with 1.
  const float top = runner->speed;
  EXPECT_GE(top, 1.0f);
  const glm::vec3 p = runner->transform().position();
  skytest::RunFor(*world, 2.0);
  EXPECT_FLOAT_EQ(runner->speed, top) << "it stops speeding up and never slows";
  const glm::vec3 moved = runner->transform().position() - p;
  // Two seconds hold 120 steps of 1/60 s, each moving the runner by `top`.
  EXPECT_NEAR(moved.z, 120.0f * top, 0.5f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f) << "world forward, not its own (turned to +x)";
}

TEST(Props, ScrollTextureMovesItsOwnCopyOfTheMaterialAndSkipsObjectsWithoutOne) {
  auto world = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
    {"name": "Conveyor", "components": [{"type": "MeshRenderer", "shape": "box", "material": "materials/sky_clear.json"},
                                        {"type": "ScrollTexture", "m_XValue": 0.5, "m_YValue": -0.25}]},
    {"name": "Plain", "components": [{"type": "MeshRenderer", "shape": "box", "material": "materials/sky_clear.json"}]},
    {"name": "Bare", "components": [{"type": "ScrollTexture", "m_XValue": 1}]}]})"));
  // Bare has no renderer, so getting through these frames is its whole check.
  skytest::RunFor(*world, 2.0);
  const sky::Material* own = FindAny(*world, "Conveyor")->GetComponent<sky::MeshRenderer>()->material;
  const sky::Material* shared = FindAny(*world, "Plain")->GetComponent<sky::MeshRenderer>()->material;
  // Both objects name the same material file, so without a copy of its own the conveyor would
  // scroll Plain's texture too.
  ASSERT_NE(own, shared);
  // The offset follows the world's total time and not the time since the last frame, so the clock
  // is read instead of assuming 2 s. At 2 s the offset is 1.0 across and -0.5 down, not wrapped
  // into 0 to 1.
  const float t = static_cast<float>(world->time().time);
  EXPECT_NEAR(own->textureOffset.x, 0.5f * t, 1e-4f);
  EXPECT_NEAR(own->textureOffset.y, -0.25f * t, 1e-4f);
  EXPECT_EQ(shared->textureOffset, glm::vec2(0.0f));
  EXPECT_EQ(own->color, shared->color);
}

TEST(Props, LightFollowsItsCurveRepeatsAndStandsStillWhenTimeStops) {
  auto world = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [
    {"name": "Lamp", "components": [{"type": "Light", "intensity": 9},
      {"type": "LightBehaviorAuto", "LightCurve": [[0, 0], [0.5, 2], [1, 0]], "GraphScaleX": 2, "GraphScaleY": 2}]}]})"));
  auto* light = FindAny(*world, "Lamp")->GetComponent<sky::Light>();
  skytest::RunFor(*world, 0.5);
  // GraphScaleX stretches the curve to 2 s and GraphScaleY divides its height: 0.5 s reads the
  // curve at 0.25, halfway up to 2, and 1 / 2 gives 0.5. The lamp's starting intensity of 9 lies
  // outside what the curve can give.
  EXPECT_NEAR(light->intensity, 0.5f, 0.02f);
  skytest::RunFor(*world, 0.5);
  EXPECT_NEAR(light->intensity, 1.0f, 0.02f);
  skytest::RunFor(*world, 1.5);  // 2.5 s: half a second into the second period
  EXPECT_NEAR(light->intensity, 0.5f, 0.03f);
  world->time().timeScale = 0.0f;
  const float frozen = light->intensity;
  skytest::RunFor(*world, 1.0);
  EXPECT_FLOAT_EQ(light->intensity, frozen);
}

TEST(Props, StuntEnablerTakesOneStartPerFiveSecondsOfGameTime) {
  auto world = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [{"name": "Stunt", "components": [{"type": "StuntEnabler"}]}]})"));
  // The instance is looked up only after a frame has run, once the component has had the chance to
  // start.
  skytest::RunFrames(*world, 1);
  skyramp::StuntEnabler* s = skyramp::StuntEnabler::instance.get();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isEnable);
  s->Enabler();
  EXPECT_FALSE(s->isEnable);
  skytest::RunFor(*world, 3.0);
  s->Enabler();  // ignored: still inside the window
  // This ends 5.1 s after the accepted start. Had the call at 3 s restarted the window, it would
  // run until 8 s and the next check would fail.
  skytest::RunFor(*world, 2.1);
  EXPECT_TRUE(s->isEnable) << "re-armed 5 s after the accepted start, not 5 s after the ignored one";
  EXPECT_TRUE(s->isDisable);
  world->time().timeScale = 0.0f;
  s->Enabler();
  skytest::RunFor(*world, 6.0);
  EXPECT_FALSE(s->isEnable) << "the window counts game time";
}

TEST(Props, SpeedBumpNotesOnlyTheCar) {
  // The two passes differ only in the tag. Body starts inside the 4-unit trigger and gravity is
  // off, so the overlap needs no movement.
  for (const char* tag : {"Player", "Untagged"}) {
    auto world = skytest::MakeWorld();
    ASSERT_TRUE(skytest::LoadScene(*world, std::string(R"({"objects": [
      {"name": "Bump", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}, {"type": "SpeedBracker"}]},
      {"name": "Body", "tag": ")") + tag + R"(", "transform": {"position": [0, 0.5, 0]},
       "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]}]})"));
    // The log is shared by both worlds, so the "entered" of the Player pass would otherwise still
    // be found in the Untagged one. It has to be cleared before the frames that run the physics.
    sky::Log::ClearRecent();
    skytest::RunFrames(*world, 3);
    EXPECT_EQ(sky::Log::Contains("entered"), std::string(tag) == "Player") << tag;
  }
}

}  // namespace
