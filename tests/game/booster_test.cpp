// SPDX-License-Identifier: GPL-3.0-or-later
// The nitro button on a small driving scene, named as a level scene or as
// free roam: the boost rows per car, the drain and the hidden empty button,
// and the follow camera's pull-back.
#include <gtest/gtest.h>

#include "game/session/Booster.h"
#include "game/session/Carcontroller.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "tests/test_support.h"

namespace {

using skyramp::Booster;

// A car, the follow camera, the on-screen input and the nitro button.
constexpr const char* kScene = R"({"objects": [
  {"id": "racer", "name": "Racer", "components": [{"type": "VehicleInput", "readKeys": false}]},
  {"name": "Camera", "components": [{"type": "Camera"}, {"type": "FollowCamera"}]},
  {"prefab": "prefabs/car0.json", "transform": {"position": [0, 5, 0]}},
  {"name": "NosPartical", "components": [{"type": "Image"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}],
   "children": [
     {"id": "nos", "name": "NOS",
      "components": [{"type": "Image"},
                     {"type": "PointerEvents",
                      "onPointerDown": [{"target": "#nos", "method": "OnPointerDown"}],
                      "onPointerUp": [{"target": "#nos", "method": "OnPointerUp"}]},
                     {"type": "Booster", "racer": "#racer", "fillNos": "#bar", "fillBg": "#bg"},
                     {"type": "AudioSource", "clip": "sounds/nitro.wav", "loop": true}],
      "children": [{"id": "bg", "name": "NosBg", "active": false, "components": [{"type": "Image"}]},
                   {"id": "bar", "name": "NosBar", "components": [{"type": "Image", "fillAmount": 1}]}]}]}]})";

// The pointers below lead into the objects of the current world, so they hold nothing useful
// before Open has run, and a second Open in the same test replaces the world and all of them
// together.
class BoosterTest : public testing::Test {
 protected:
  // The profile is filled before the scene loads, so the scene starts with the car index and
  // stored values in place. A failed ASSERT in here ends only this helper, not the test that
  // called it.
  void Open(const std::string& scene, int car) {
    world = skytest::MakeWorld();
    sky::ProfileStore& p = world->store();
    p.SetInt("vehical", car);
    // Each stored number carries its car index, so a value seen on the car tells which key it came
    // from: "Nitro6" is 306, "speed6" is 126 and "accel6" is 23006.
    for (int n = 5; n <= 9; ++n) p.SetInt("Nitro" + std::to_string(n), 300 + n);
    for (int n = 6; n <= 9; ++n) {
      p.SetInt("speed" + std::to_string(n), 120 + n);
      p.SetInt("accel" + std::to_string(n), 23000 + n);
    }
    ASSERT_TRUE(skytest::LoadScene(*world, kScene, scene));
    skytest::RunFrames(*world, 2);
    booster = Booster::instance.get();
    ASSERT_NE(booster, nullptr);
    vc = world->FindWithTag("Player")->GetComponent<sky::VehicleController>();
    button = skytest::FindAny(*world, "Canvas/NOS")->GetComponent<sky::PointerEvents>();
    input = skytest::FindAny(*world, "Racer")->GetComponent<sky::VehicleInput>();
  }
  sky::Image& bar() { return *booster->fillNos; }
  bool Shown(const char* path) { return skytest::FindAny(*world, path)->activeInHierarchy(); }

  std::unique_ptr<sky::World> world;
  Booster* booster = nullptr;
  sky::VehicleController* vc = nullptr;
  sky::PointerEvents* button = nullptr;
  sky::VehicleInput* input = nullptr;
};

TEST_F(BoosterTest, BoostRowsPerCarInLevelsAndInFreeRoam) {
  struct Case {
    const char* scene;
    int car;
    float top;        // after the first press
    float secondTop;  // after a second press while engaged (-1: not rewritten)
    float releaseTop, releaseTorque;
  };
  // Car 5 shows the split between the scenes: in a level it boosts to its stored 305, in free roam
  // to a fixed 250, and both release to 150 and 25000, for which no key was stored. From car 6 on
  // the release values come from the profile too.
  const Case cases[] = {
      {"LevelsScene", 0, 195, -1, 100, 20000},  {"LevelsScene", 1, 195, -1, 100, 21000},
      {"LevelsScene", 2, 195, -1, 110, 21000},  {"LevelsScene", 3, 200, -1, 110, 22000},
      {"LevelsScene", 4, 215, -1, 110, 22000},  {"LevelsScene", 5, 305, -1, 150, 25000},
      {"LevelsScene", 6, 306, 306, 126, 23006}, {"LevelsScene", 9, 309, 309, 129, 23009},
      {"FreeMode", 0, 200, -1, 100, 20000},     {"FreeMode", 1, 200, 200, 100, 21000},
      {"FreeMode", 4, 200, 200, 110, 22000},    {"FreeMode", 5, 250, 250, 150, 25000},
      {"FreeMode", 7, 307, 307, 127, 23007}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " car " + std::to_string(c.car));
    Open(c.scene, c.car);
    // No row expects 1, so the checks after the press pass only if the press really wrote both
    // values.
    vc->topSpeed = 1;
    vc->engineTorque = 1;
    button->PointerDown();
    EXPECT_TRUE(input->pressed);
    EXPECT_FLOAT_EQ(vc->topSpeed, c.top);
    EXPECT_FLOAT_EQ(vc->engineTorque, Booster::kBoostTorque);
    EXPECT_FALSE(booster->is_Accelarator);
    EXPECT_TRUE(booster->iscameraMove);
    EXPECT_TRUE(booster->GetComponent<sky::AudioSource>()->isPlaying());
    EXPECT_TRUE(Shown("NosPartical"));

    // Another finger on the button: no torque again; some rows rewrite the top speed.
    vc->topSpeed = 1;
    vc->engineTorque = 1234;
    button->PointerDown();
    // For a row with -1 the 1 set just above must still be there. Free roam's car 1 must read 200
    // again, although its torque stays at 1234.
    EXPECT_FLOAT_EQ(vc->topSpeed, c.secondTop < 0 ? 1.0f : c.secondTop);
    EXPECT_FLOAT_EQ(vc->engineTorque, 1234.0f);

    // Two presses came before this one release, and it still ends the boost: presses are not
    // counted.
    button->PointerUp();
    EXPECT_FALSE(input->pressed);
    EXPECT_FLOAT_EQ(vc->topSpeed, c.releaseTop);
    EXPECT_FLOAT_EQ(vc->engineTorque, c.releaseTorque);
    EXPECT_TRUE(booster->is_Accelarator);
    EXPECT_FALSE(booster->iscameraMove);
    EXPECT_FALSE(booster->GetComponent<sky::AudioSource>()->isPlaying());
    EXPECT_FALSE(Shown("NosPartical"));
  }
}

// Index 12 lies beyond the cars 0 to 9. Neither press nor release may touch the speed, the torque
// or the two flags for it.
TEST_F(BoosterTest, ACarIndexOutsideTheListChangesNothing) {
  Open("LevelsScene", 12);
  vc->topSpeed = 77;
  vc->engineTorque = 777;
  button->PointerDown();
  EXPECT_FLOAT_EQ(vc->topSpeed, 77.0f);
  EXPECT_FLOAT_EQ(vc->engineTorque, 777.0f);
  EXPECT_TRUE(booster->is_Accelarator);
  // These are the flag values a press leaves on a listed car. A release that did anything would
  // flip both back, which could not be seen if they were already at rest.
  booster->is_Accelarator = false;
  booster->iscameraMove = true;
  button->PointerUp();
  EXPECT_FALSE(booster->is_Accelarator);
  EXPECT_TRUE(booster->iscameraMove);
  EXPECT_FLOAT_EQ(vc->topSpeed, 77.0f);
}

TEST_F(BoosterTest, TheBarDrainsWhileHeldInALevelAndTheEmptyButtonHides) {
  Open("LevelsScene", 0);
  button->PointerDown();
  EXPECT_TRUE(Shown("Canvas/NOS/NosBg"));
  skytest::RunFor(*world, 1.0);
  EXPECT_NEAR(bar().fillAmount(), 1.0f - Booster::kDrainPerSecond, 0.01f);
  button->PointerUp();
  const float left = bar().fillAmount();
  skytest::RunFor(*world, 1.0);
  EXPECT_FLOAT_EQ(bar().fillAmount(), left) << "releasing keeps what is left";

  button->PointerDown();
  // Held time adds up over the presses: 1.0 + 4.8 = 5.8 s still leaves the button shown, and 0.2 s
  // more makes 6.0 s and empties the bar. Changing kDrainPerSecond means changing these durations
  // as well.
  skytest::RunFor(*world, 4.8);
  EXPECT_TRUE(Shown("Canvas/NOS"));
  skytest::RunFor(*world, 0.2);
  EXPECT_FLOAT_EQ(bar().fillAmount(), 0.0f);
  EXPECT_FALSE(Shown("Canvas/NOS"));
  EXPECT_FALSE(Shown("Canvas/NOS/NosBg"));
  EXPECT_FALSE(Shown("NosPartical"));
  // No PointerUp was sent this time. Running empty does the release by itself, down to the input
  // flag and car 0's release speed of 100.
  EXPECT_FALSE(input->pressed);
  EXPECT_FALSE(booster->IsFillAmount);
  EXPECT_FLOAT_EQ(vc->topSpeed, 100.0f) << "the release values are back";
}

TEST_F(BoosterTest, InFreeRoamTheBarNeverDrains) {
  Open("FreeMode", 0);
  button->PointerDown();
  // Eight seconds is longer than the six that empty the bar in a level, so a drain at the same
  // rate would show here.
  skytest::RunFor(*world, 8.0);
  EXPECT_FLOAT_EQ(bar().fillAmount(), 1.0f);
  EXPECT_FALSE(Shown("Canvas/NOS/NosBg"));
  EXPECT_TRUE(Shown("Canvas/NOS"));
}

TEST_F(BoosterTest, TheFollowCameraPullsBackWhileBoostingAndComesBackAfter) {
  Open("FreeMode", 0);
  sky::FollowCamera* cam = world->physics().followCamera();
  ASSERT_NE(cam, nullptr);
  const float rest = Booster::cameraPos1;
  EXPECT_FLOAT_EQ(rest, world->FindWithTag("Player")->GetComponent<sky::CameraConfig>()->followDistance);
  EXPECT_FLOAT_EQ(booster->cameraPos2, rest + 5.0f);
  EXPECT_NEAR(cam->distance, rest, 1e-4f);

  button->PointerDown();
  skytest::RunFrames(*world, 10);
  EXPECT_NEAR(cam->distance, rest + 1.1f, 1e-3f) << "0.11 per frame, whatever the frame time";
  // Steps of 0.11 pass the distance of 5 at the 46th: 45 steps make 4.95, 46 make 5.06. The last
  // step is not cut to fit, so the camera may rest up to 0.11 beyond cameraPos2; the 110 frames so
  // far are more than enough.
  skytest::RunFrames(*world, 100);
  EXPECT_GT(cam->distance, booster->cameraPos2);
  EXPECT_LE(cam->distance, booster->cameraPos2 + 0.11f + 1e-4f);

  button->PointerUp();
  // The way back may likewise overshoot, by up to 0.07 below the rest distance. At 0.07 a frame,
  // 5.06 takes 73 frames, well within the 200.
  skytest::RunFrames(*world, 200);
  EXPECT_LE(cam->distance, rest + 1e-4f);
  EXPECT_GT(cam->distance, rest - 0.07f - 1e-4f);
}

}  // namespace
