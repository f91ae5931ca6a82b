// SPDX-License-Identifier: GPL-3.0-or-later
// The vehicle controller on car 0: speed and the game's speed numbers, engine
// off and on, the disabled roll-out, steering sources, wheel contact over
// seams and triggers, landing a jump, determinism and the follow camera.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"
#include "tests/test_support.h"

namespace {

// A straight runway of 50 m tiles (every tile edge is a seam), the
// on-screen input, a follow camera and car 0.
std::string Runway(const std::string& extra = "") {
  std::ostringstream s;
  s << R"({"objects": [)";
  for (int i = 0; i < 40; ++i)
    s << R"({"name": "Tile)" << i << R"(", "transform": {"position": [0, -0.5, )" << (i * 50 - 50)
      << R"(]}, "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},)";
  s << R"({"name": "Controls", "components": [{"type": "VehicleInput", "readKeys": false}]},
          {"name": "Camera", "components": [{"type": "FollowCamera"}]},)" << extra;
  s << R"({"prefab": "prefabs/car0.json", "transform": {"position": [0, 0.3, 0]}}]})";
  return s.str();
}

class VehicleTest : public testing::Test {
 protected:
  void SetUp() override { Start(); }
  void Start(const std::string& extra = "") {
    world = skytest::MakeWorld();
    ASSERT_TRUE(skytest::LoadScene(*world, Runway(extra)));
    car = world->FindWithTag("Player");
    ASSERT_TRUE(car);
    vc = car->GetComponent<sky::VehicleController>();
    input = world->physics().vehicleInput();
    ASSERT_TRUE(vc && input);
    skytest::RunFor(*world, 0.5);  // settle on the suspension
  }
  float kmh() const { return vc->speedKmh(); }
  // Seconds of full throttle until the speed reaches `kmh` (or -1).
  double TimeTo(float target, double limit) {
    input->gas = 1.0f;
    for (double t = 0.0; t < limit; t += 1.0 / 60.0) {
      if (kmh() >= target) return t;
      world->Frame(1.0f / 60.0f);
    }
    return -1.0;
  }

  std::unique_ptr<sky::World> world;
  sky::GameObject* car = nullptr;
  sky::VehicleController* vc = nullptr;
  sky::VehicleInput* input = nullptr;
};

TEST_F(VehicleTest, ReachesAndHoldsItsTopSpeed) {
  struct Case {
    float top, torque;
    double minTo100, maxTo100;  // seconds from a standstill to 100 km/h
  };
  // Car 0 as the game sets it, and the nitro values the game writes.
  for (const Case& c : {Case{100, 20000, 4.0, 6.0}, Case{195, 25000, 2.5, 4.0}}) {
    SCOPED_TRACE(c.top);
    Start();
    vc->topSpeed = c.top;
    vc->engineTorque = c.torque;
    const double to100 = TimeTo(c.top > 100 ? 100.0f : 99.0f, 20.0);
    EXPECT_GE(to100, c.minTo100);
    EXPECT_LE(to100, c.maxTo100);
    ASSERT_GE(TimeTo(c.top * 0.97f, 20.0), 0.0) << "never reached 97 % of its top speed";
    for (int s = 0; s < 4; ++s) {  // and holds it
      skytest::RunFor(*world, 1.0);
      EXPECT_GE(kmh(), c.top * 0.97f);
      EXPECT_LE(kmh(), c.top * 1.01f);
    }
  }
}

TEST_F(VehicleTest, TheGamesSpeedZonesAreFelt) {
  struct Case {
    float top, torque;
    float minAfter, maxAfter;  // km/h four seconds after entering the zone at about 64
  };
  // "TriggerEnter": top speed 600 with little torque; "TriggerExit": held down to 40.
  for (const Case& c : {Case{600, 2500, 66, 78}, Case{40, 3000, 38, 43}}) {
    SCOPED_TRACE(c.top);
    Start();
    ASSERT_GE(TimeTo(64.0f, 10.0), 0.0);
    vc->topSpeed = c.top;
    vc->engineTorque = c.torque;
    skytest::RunFor(*world, 4.0);
    EXPECT_GE(kmh(), c.minAfter);
    EXPECT_LE(kmh(), c.maxAfter);
  }
}

TEST_F(VehicleTest, KillEngineStopsTheDriveAndTheNextThrottleStartsIt) {
  auto* sound = car->GetComponent<sky::AudioSource>();
  ASSERT_GE(TimeTo(30.0f, 10.0), 0.0);
  const float idlePitch = sound->pitch;
  ASSERT_GE(TimeTo(60.0f, 10.0), 0.0);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_GT(sound->pitch, idlePitch);  // pitch follows speed

  const float killedAt = kmh();
  vc->KillEngine();
  skytest::RunFor(*world, 2.0);  // throttle still held: no drive, no sound
  EXPECT_FALSE(vc->engineRunning());
  EXPECT_LT(kmh(), killedAt - 2.0f);
  EXPECT_FALSE(sound->isPlaying());

  input->gas = 0.0f;
  skytest::RunFrames(*world, 2);
  const float coasting = kmh();
  input->gas = 1.0f;
  skytest::RunFor(*world, 2.0);
  EXPECT_TRUE(vc->engineRunning());
  EXPECT_GT(kmh(), coasting + 10.0f);
  EXPECT_TRUE(sound->isPlaying());
}

TEST_F(VehicleTest, ADisabledControllerTakesNoInputAndTheCarRollsToAStop) {
  ASSERT_GE(TimeTo(90.0f, 10.0), 0.0);
  vc->SetEnabled(false);
  input->steer = 1.0f;
  skytest::RunFor(*world, 15.0);
  EXPECT_EQ(vc->throttleInput(), 0.0f);
  EXPECT_EQ(vc->steerInput(), 0.0f);
  EXPECT_LT(std::abs(kmh()), 1.0f);
  EXPECT_NEAR(car->transform().position().x, 0.0f, 0.5f);  // went straight
}

TEST_F(VehicleTest, TheSteeringSettingsPickWhatSteers) {
  struct Case {
    bool accelerometer, wheel;
    float expected;
  };
  // Left button held, the device tilted right, the on-screen wheel half right.
  input->left = true;
  input->steeringWheel = 0.5f;
  world->input().acceleration = {0.3f, -0.95f, 0.0f};
  for (const Case& c : {Case{false, false, -1.0f}, Case{true, false, 0.6f}, Case{false, true, 0.5f}}) {
    sky::SteeringSettings s{c.accelerometer, c.wheel};
    EXPECT_NEAR(input->Read(world->input(), s).steer, c.expected, 1e-5f);
  }
  // Keys count as buttons; the analogue steer adds to them; boost by flag or key.
  input->left = false;
  world->input().SetKey(sky::Key::Right, true);
  input->steer = -0.25f;
  const sky::DriverCommand keys = input->Read(world->input(), {});
  EXPECT_NEAR(keys.steer, -0.25f, 1e-5f);  // readKeys is off in this scene
  input->readKeys = true;
  world->input().SetKey(sky::Key::Boost, true);
  const sky::DriverCommand withKeys = input->Read(world->input(), {});
  EXPECT_NEAR(withKeys.steer, 0.75f, 1e-5f);
  EXPECT_TRUE(withKeys.boost);
  input->boostKey = false;  // a nitro button has the key
  EXPECT_FALSE(input->Read(world->input(), {}).boost);
}

TEST_F(VehicleTest, SteeringRightTurnsRightAndTurnsTheFrontWheels) {
  ASSERT_GE(TimeTo(40.0f, 10.0), 0.0);
  input->gas = 0.5f;
  input->steer = 1.0f;
  skytest::RunFor(*world, 0.5);
  auto* front = world->Find("Car0/WheelFL");
  auto* rear = world->Find("Car0/WheelRL");
  ASSERT_TRUE(front && rear);
  const glm::vec3 frontAxle = front->transform().localRotation * glm::vec3(1, 0, 0);
  const glm::vec3 rearAxle = rear->transform().localRotation * glm::vec3(1, 0, 0);
  EXPECT_LT(frontAxle.z, -0.05f);  // the axle swings back as the wheel points right
  EXPECT_NEAR(rearAxle.z, 0.0f, 1e-4f);
  skytest::RunFor(*world, 0.5);
  const glm::vec3 f = car->transform().forward();
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  EXPECT_GT(yaw, 45.0f);  // a full-lock turn at 40 km/h: about 90 degrees a second
  EXPECT_LT(yaw, 130.0f);
  EXPECT_GT(car->transform().position().x, 2.0f);
  EXPECT_GT(car->transform().up().y, 0.95f);
}

TEST_F(VehicleTest, WheelsKeepContactOverSeamsAndTriggerVolumes) {
  // A thin trigger lying on the road: rays that stopped on it would lose the road.
  Start(R"({"name": "Zone", "transform": {"position": [0, 0.25, 150]},
            "components": [{"type": "BoxCollider", "isTrigger": true, "size": [12, 0.5, 30]}]},)");
  input->gas = 1.0f;
  int least = 4;
  size_t overlaps = 0;
  for (int f = 0; f < 60 * 12; ++f) {
    world->Frame(1.0f / 60.0f);
    if (f > 60) least = std::min(least, vc->wheelsOnGround());
    overlaps = std::max(overlaps, world->physics().overlapCount());
  }
  EXPECT_GT(car->transform().position().z, 250.0f);  // crossed the zone and five seams
  EXPECT_EQ(overlaps, 1u);
  EXPECT_EQ(least, 4);
}

// A straight kicker, 2.5 m up over 16 m, ending in a drop back to the runway.
sky::GameObject* AddKicker(sky::World& world, float z) {
  auto mesh = std::make_shared<sky::Mesh>();
  mesh->positions = {{-5, 0, z}, {5, 0, z}, {5, 2.5f, z + 16}, {-5, 2.5f, z + 16},
                     {-5, 0, z + 16}, {5, 0, z + 16}};
  mesh->indices = {0, 2, 1, 0, 3, 2, 3, 4, 5, 3, 5, 2};
  sky::GameObject* o = world.CreateObject("Kicker");
  o->AddComponent<sky::MeshCollider>()->mesh = mesh;
  return o;
}

TEST_F(VehicleTest, ACarOverARampLandsOnItsWheels) {
  AddKicker(*world, 60.0f);
  float airborne = 0.0f, leastUp = 1.0f;
  for (int f = 0; f < 60 * 10; ++f) {
    input->gas = kmh() < 70.0f ? 1.0f : 0.0f;
    world->Frame(1.0f / 60.0f);
    if (vc->wheelsOnGround() == 0) airborne += 1.0f / 60.0f;
    leastUp = std::min(leastUp, car->transform().up().y);
  }
  EXPECT_GT(airborne, 0.4f);   // it did fly
  EXPECT_GT(leastUp, 0.8f);    // and never tipped far
  EXPECT_EQ(vc->wheelsOnGround(), 4);
  EXPECT_GT(car->transform().up().y, 0.98f);
  EXPECT_GT(car->transform().position().z, 150.0f);
  EXPECT_NEAR(car->transform().position().x, 0.0f, 2.0f);
  EXPECT_GT(kmh(), 50.0f);
}

// FNV-1a over the car's pose and motion at every frame.
uint64_t DriveTrace(float steerAtJump) {
  auto world = skytest::MakeWorld();
  EXPECT_TRUE(skytest::LoadScene(*world, Runway()));
  AddKicker(*world, 60.0f);
  sky::GameObject* car = world->FindWithTag("Player");
  auto* input = world->physics().vehicleInput();
  auto* rb = car->GetComponent<sky::Rigidbody>();
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &v[i], 4);
      for (int b = 0; b < 4; ++b) h = (h ^ ((bits >> (8 * b)) & 0xFF)) * 1099511628211ull;
    }
  };
  for (int f = 0; f < 60 * 8; ++f) {
    input->gas = f < 240 ? 1.0f : 0.4f;
    input->steer = f > 150 && f < 200 ? steerAtJump : (f > 300 ? -0.4f : 0.0f);
    input->pressed = f > 330 && f < 400;
    world->Frame(1.0f / 60.0f);
    const glm::vec3 p = car->transform().position(), v = rb->velocity();
    const glm::quat q = car->transform().rotation();
    const float data[10] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z};
    mix(data, 10);
  }
  return h;
}

TEST_F(VehicleTest, TheSameInputsGiveTheSameRunTickForTick) {
  const uint64_t first = DriveTrace(0.3f);
  EXPECT_EQ(DriveTrace(0.3f), first);
  EXPECT_NE(DriveTrace(0.31f), first);  // the trace does see the inputs
}

TEST_F(VehicleTest, TheFollowCameraSitsBehindTheCarAndTheGameSetsItsDistance) {
  auto* cam = world->Find("Camera")->GetComponent<sky::FollowCamera>();
  EXPECT_EQ(world->physics().followCamera(), cam);
  EXPECT_EQ(cam->followed(), car);
  const auto* config = car->GetComponent<sky::CameraConfig>();
  EXPECT_EQ(cam->distance, config->followDistance);
  ASSERT_GE(TimeTo(60.0f, 10.0), 0.0);
  skytest::RunFor(*world, 1.0);
  auto behind = [&] {
    const glm::vec3 off = world->Find("Camera")->transform().position() - car->transform().position();
    return -glm::dot(off, car->transform().forward());
  };
  EXPECT_NEAR(behind(), cam->distance, 2.0f);
  const glm::vec3 view = world->Find("Camera")->transform().forward();
  EXPECT_GT(glm::dot(view, car->transform().forward()), 0.9f);  // looking the car's way
  cam->distance = config->followDistance + 5.0f;  // what the nitro does
  skytest::RunFor(*world, 2.0);
  EXPECT_NEAR(behind(), cam->distance, 2.0f);
}

}  // namespace
