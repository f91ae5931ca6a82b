// SPDX-License-Identifier: GPL-3.0-or-later
// The ten cars on flat ground: each builds its body shape around wheels that
// stand on the ground at rest, turn and steer, and clear their arches; each
// plays its shape's engine at the set volume without clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/cars/CarBody.h"
#include "game/cars/CarShapes.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/vehicle.h"
#include "tests/test_support.h"

namespace {

// The world owns everything the raw pointers lead to, so keep the whole struct alive while using
// any of them. Returning it by value moves only the owner; the objects stay where they are.
struct CarOnGround {
  std::unique_ptr<sky::World> world;
  sky::GameObject* car = nullptr;
  sky::VehicleController* vc = nullptr;
  skyramp::CarBody* body = nullptr;
  sky::VehicleInput* input = nullptr;
};

// The ground box is 1 high and centred at -0.5, which puts its top at exactly y = 0, the height
// the wheel checks rely on. A failed load is reported with EXPECT, since ASSERT cannot be used in
// a function that returns a value.
CarOnGround Load(int n) {
  CarOnGround c;
  c.world = skytest::MakeWorld();
  const std::string scene = R"({"objects": [
    {"name": "Racer", "components": [{"type": "VehicleInput", "readKeys": false}]},
    {"name": "Ground", "components": [{"type": "BoxCollider", "size": [400, 1, 400], "center": [0, -0.5, 0]}]},
    {"prefab": "prefabs/car)" +
                            std::to_string(n) +
                            R"(.json", "transform": {"position": [0, 0.3, 0]}}]})";
  EXPECT_TRUE(skytest::LoadScene(*c.world, scene));
  c.car = c.world->FindWithTag("Player");
  // With no car found the other pointers stay null, and the caller's ASSERT on them stops the test
  // before anything is dereferenced.
  if (!c.car) return c;
  c.vc = c.car->GetComponent<sky::VehicleController>();
  c.body = c.car->GetComponent<skyramp::CarBody>();
  c.input = skytest::FindAny(*c.world, "Racer")->GetComponent<sky::VehicleInput>();
  return c;
}

// Null stands for three cases alike: no such child, no MeshRenderer on it, or a renderer without a
// mesh. The mesh still belongs to the renderer, so the result must not outlive the world.
const sky::Mesh* MeshOf(sky::GameObject* car, const char* child) {
  const sky::Transform* t = car->transform().Find(child);
  if (!t) return nullptr;
  const auto* r = t->gameObject().GetComponent<sky::MeshRenderer>();
  return r ? r->mesh.get() : nullptr;
}

TEST(CarShapes, EveryCarBuildsItsShapeAroundWheelsOnTheGround) {
  std::set<std::string> shapes;
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE("car" + std::to_string(n));
    CarOnGround c = Load(n);
    ASSERT_TRUE(c.vc && c.body);
    EXPECT_TRUE(skyramp::IsCarShape(c.body->shape)) << c.body->shape;
    shapes.insert(c.body->shape);
    for (const char* part : {"Body", "Trim"}) {
      const sky::Mesh* m = MeshOf(c.car, part);
      ASSERT_TRUE(m) << part;
      // A plain box has 12 triangles, so more than 100 shows that a shape was built.
      EXPECT_GT(m->triangleCount(), 100u) << part;
    }
    const sky::Mesh* glass = MeshOf(c.car, "Glass");
    EXPECT_EQ(glass != nullptr, c.body->shape != "buggy")
        << "glass all round, save on the open buggy";

    skytest::RunFor(*c.world, 3.0);  // dropped from 30 cm, settled on its springs
    const glm::vec3 at = c.car->transform().position();
    // Staying within 5 cm of the start shows that the car came straight down and neither rolled
    // off nor was pushed aside while settling.
    EXPECT_NEAR(at.x, 0.0f, 0.05f);
    EXPECT_NEAR(at.z, 0.0f, 0.05f);
    EXPECT_EQ(c.vc->wheelsOnGround(), 4);
    const sky::Mesh* shell = MeshOf(c.car, "Body");
    const sky::GameObject* wheels[4] = {c.vc->wheelFrontLeft.get(), c.vc->wheelFrontRight.get(),
                                        c.vc->wheelRearLeft.get(), c.vc->wheelRearRight.get()};
    for (const sky::GameObject* w : wheels) {
      SCOPED_TRACE(w->name);
      const glm::vec3 centre = w->transform().position();
      EXPECT_NEAR(centre.y - c.body->wheelRadius, 0.0f, 0.03f) << "the tyre stands on the ground";
      // Nothing of the painted body inside the tyre at rest: the arches clear it.
      const glm::vec3 local = w->transform().localPosition;
      size_t inside = 0;
      // Vertices and wheel position are compared as they stand, without a transform, which needs
      // the Body child's frame to match the frame the wheels are placed in.
      for (const glm::vec3& p : shell->positions) {
        const float dy = p.y - local.y, dz = p.z - local.z;
        // The tyre is taken as a cylinder along x: half its width to each side, and a circle in y
        // and z. The 0.95 applies to the squared radius, so a 0.4 wheel counts vertices closer
        // than about 0.39 and lets the arch touch the very rim.
        if (std::abs(p.x - local.x) < c.body->wheelWidth * 0.5f &&
            dy * dy + dz * dz < 0.95f * c.body->wheelRadius * c.body->wheelRadius)
          ++inside;
      }
      EXPECT_EQ(inside, 0u);
    }
  }
  // The set keeps each shape once, so the ten cars may share shapes as long as five different ones
  // appear.
  EXPECT_GE(shapes.size(), 5u);
}

TEST(CarShapes, FrontWheelsSteerAndAllFourRoll) {
  for (int n : {0, 5, 9}) {
    SCOPED_TRACE("car" + std::to_string(n));
    CarOnGround c = Load(n);
    ASSERT_TRUE(c.vc && c.input);
    // The car settles before the gas and steering go on, so the rotations stored below belong to a
    // car at rest on its wheels.
    skytest::RunFor(*c.world, 1.5);
    c.input->gas = 1.0f;
    c.input->steer = 1.0f;
    sky::GameObject* wheels[4] = {c.vc->wheelFrontLeft.get(), c.vc->wheelFrontRight.get(),
                                  c.vc->wheelRearLeft.get(), c.vc->wheelRearRight.get()};
    glm::quat before[4];
    for (int i = 0; i < 4; ++i) before[i] = wheels[i]->transform().localRotation;
    skytest::RunFor(*c.world, 0.7);
    for (int i = 0; i < 4; ++i) {
      const glm::quat q = wheels[i]->transform().localRotation;
      // The absolute value is needed because q and -q are the same rotation. The dot product is
      // the cosine of half the angle between the two, so below 0.999 means the wheel turned by
      // more than about 5 degrees.
      EXPECT_LT(std::abs(glm::dot(q, before[i])), 0.999f) << "wheel " << i << " rolls";
      // Where the axle points: across the car, turned with the steering on the front pair only.
      const glm::vec3 axle = q * glm::vec3(1, 0, 0);
      // Rolling spins the wheel about its axle and leaves the axle's direction alone, so a z part
      // can only come from steering. The limit 0.1 is about 6 degrees, and 0.01 is about half a
      // degree; the sign is ignored, so left or right is not told apart.
      if (i < 2)
        EXPECT_GT(std::abs(axle.z), 0.1f) << "front wheel " << i << " steers";
      else
        EXPECT_LT(std::abs(axle.z), 0.01f) << "rear wheel " << i << " keeps straight";
    }
    const sky::Transform& sw = c.vc->steeringWheel->transform();
    // A steering wheel left at its parent's origin would give a length of 0.
    EXPECT_GT(glm::length(sw.localPosition), 0.3f);
  }
}

// The shape draws; the numbers lay the car out. Any shape on the same numbers
// gives the same wheels and chassis, so a new look never changes the handling.
TEST(CarShapes, TheShapeNeverMovesTheWheelsOrTheChassis) {
  struct Layout {
    glm::vec3 wheels[4], size, center;
    float radius;
  };
  std::vector<Layout> layouts;
  for (const char* shape : {"hatchback", "saloon", "muscle", "sports", "pickup", "buggy", "suv"}) {
    SCOPED_TRACE(shape);
    ASSERT_TRUE(skyramp::IsCarShape(shape));
    auto world = skytest::MakeWorld();
    const std::string wheel = R"(, "components": [{"type": "MeshRenderer"}]})";
    ASSERT_TRUE(
        skytest::LoadScene(*world, R"({"objects": [{"name": "Car", "components": [
        {"type": "BoxCollider"},
        {"type": "VehicleController", "wheelFrontLeft": "#fl", "wheelFrontRight": "#fr",
         "wheelRearLeft": "#rl", "wheelRearRight": "#rr"},
        {"type": "CarBody", "shape": ")" +
                                       std::string(shape) +
                                       R"(", "body": "#b", "wheelRadius": 0.4, "wheelBase": 2.8}],
      "children": [{"id": "b", "name": "Body")" +
                                       wheel + R"(, {"id": "fl", "name": "FL")" + wheel +
                                       R"(, {"id": "fr", "name": "FR")" + wheel + R"(,
                   {"id": "rl", "name": "RL")" +
                                       wheel + R"(, {"id": "rr", "name": "RR")" + wheel + "]}]}"));
    sky::GameObject* car = world->Find("Car");
    ASSERT_TRUE(car);
    const auto* vc = car->GetComponent<sky::VehicleController>();
    const auto* box = car->GetComponent<sky::BoxCollider>();
    // The values are copied because this shape's world is destroyed at the end of the pass, while
    // the comparison runs after the last one.
    Layout l{{}, box->size, box->center, vc->wheelRadius};
    const sky::GameObject* w[4] = {vc->wheelFrontLeft.get(), vc->wheelFrontRight.get(),
                                   vc->wheelRearLeft.get(), vc->wheelRearRight.get()};
    for (int i = 0; i < 4; ++i) l.wheels[i] = w[i]->transform().localPosition;
    layouts.push_back(l);
  }
  const Layout& first = layouts.front();
  EXPECT_FLOAT_EQ(first.radius, 0.4f);
  // The front axle sits half the wheelbase ahead of the origin: 2.8 / 2 = 1.4. This also proves
  // that the scene's numbers were used, not defaults that would agree with each other just as
  // well.
  EXPECT_FLOAT_EQ(first.wheels[0].z, 1.4f);
  for (const Layout& l : layouts) {
    // The comparison is exact, without a tolerance: the same numbers must give the same layout
    // whatever the shape.
    EXPECT_EQ(l.radius, first.radius);
    EXPECT_EQ(l.size, first.size);
    EXPECT_EQ(l.center, first.center);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(l.wheels[i], first.wheels[i]) << i;
  }
}

TEST(CarShapes, AnUnknownShapeIsNamedAndDrawnAsASaloon) {
  auto world = skytest::MakeWorld();
  // The recent log is shared by the whole process, so it is emptied first; the line found below
  // can then only come from this load.
  sky::Log::ClearRecent();
  ASSERT_TRUE(skytest::LoadScene(*world, R"({"objects": [{"name": "Odd",
      "components": [{"type": "CarBody", "shape": "hovercraft", "body": "#b", "trim": "#t"}],
      "children": [{"id": "b", "name": "Body", "components": [{"type": "MeshRenderer"}]},
                   {"id": "t", "name": "Trim", "components": [{"type": "MeshRenderer"}]}]}]})"));
  sky::GameObject* odd = world->Find("Odd");
  ASSERT_TRUE(odd);
  EXPECT_TRUE(sky::Log::Contains("Odd: CarBody: unknown shape \"hovercraft\"; drawn as a saloon"));
  // The fallback is written back into the component, so code that reads the shape later sees a
  // known name.
  EXPECT_EQ(odd->GetComponent<skyramp::CarBody>()->shape, "saloon");
  EXPECT_GT(MeshOf(odd, "Body")->triangleCount(), 100u);
  EXPECT_GT(MeshOf(odd, "Trim")->triangleCount(), 100u)
      << "no glass renderer: the glass is in the trim";
}

// Every shape has its own engine, and each car plays it at its source's volume.
TEST(CarShapes, EachShapePlaysItsOwnEngineAtTheSetVolume) {
  std::map<std::string, std::string> clipOf;               // shape -> clip
  std::map<std::string, std::pair<float, float>> rangeOf;  // shape -> pitch range
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE("car" + std::to_string(n));
    CarOnGround c = Load(n);
    ASSERT_TRUE(c.vc && c.input);
    auto* source = c.car->GetComponent<sky::AudioSource>();
    ASSERT_TRUE(source && source->clip);
    const std::string& shape = c.body->shape;
    EXPECT_EQ(source->clip->path(), "sounds/engine_" + shape + ".wav");
    const std::pair<float, float> range{c.vc->idlePitch, c.vc->maxPitch};
    EXPECT_LT(range.first, range.second);
    // The first car of a shape fills in the maps, and every later car of that shape is held to its
    // pitch range.
    if (!rangeOf.count(shape)) {
      clipOf[shape] = source->clip->path();
      rangeOf[shape] = range;
    }
    EXPECT_EQ(rangeOf[shape], range) << "cars of one shape sound alike";

    float clipPeak = 0.0f;
    for (float v : source->clip->samples) clipPeak = std::max(clipPeak, std::abs(v));
    sky::AudioMixer& mixer = c.world->audio();
    sky::BufferSink& sink = mixer.bufferSink();
    c.input->gas = 1.0f;
    skytest::RunFor(*c.world, 2.0);
    // This drops the sound of the two seconds of run-up, so that the peak below is measured over
    // the next 60 frames alone.
    sink.Take();
    float peak = 0.0f;
    for (int f = 0; f < 60; ++f) {
      skytest::RunFrames(*c.world, 1);
      for (float v : sink.Take()) peak = std::max(peak, std::abs(v));
    }
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GE(source->pitch, range.first);
    EXPECT_LE(source->pitch, range.second + 0.11f);
    // The loudest output should be the clip's loudest sample times every gain on the way. A second
    // sound playing, or a gain applied twice, would move it out of the 15 per cent margin.
    const float expected =
        source->volume * mixer.effectsVolume * mixer.masterVolume * mixer.headroom * clipPeak;
    EXPECT_NEAR(peak, expected, expected * 0.15f) << "the engine alone, at its source's volume";
    EXPECT_EQ(mixer.limiterGain(), 1.0f) << "never pushed into the limiter";
  }
  // Sets drop duplicates, so a size equal to the map's means that no two shapes share a clip, and
  // likewise no two share a pitch range.
  std::set<std::string> clips;
  std::set<std::pair<float, float>> ranges;
  for (const auto& [shape, clip] : clipOf) clips.insert(clip);
  for (const auto& [shape, range] : rangeOf) ranges.insert(range);
  EXPECT_EQ(clips.size(), clipOf.size());
  EXPECT_EQ(ranges.size(), rangeOf.size()) << "each shape revs over its own range";
}

}  // namespace
