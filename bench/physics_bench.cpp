// SPDX-License-Identifier: GPL-3.0-or-later
// Physics and vehicle cost per tick for one car driving a 60-piece track,
// against a bare Bullet raycast vehicle on the same road in the same run, and
// the time to build that track (geometry, objects, Bullet shapes).
//   bench_physics_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include <btBulletDynamicsCommon.h>

#include "game/register.h"
#include "game/tracks/TrackBuilder.h"
#include "game/tracks/TrackDescription.h"
#include "game/tracks/TrackGeometry.h"
#include "platform/engine_classes.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace {

// Both driving benchmarks step by this same length, so their times per tick compare directly.
constexpr float kDt = 1.0f / 120.0f;
constexpr int kLap = 6000;  // ticks before the car is put back at the start (50 s)

// Runs at the start of every benchmark here, ahead of any world, scene or track, so the classes
// are registered before anything is built from them.
void Setup() {
  sky::RegisterEngineClasses();
  skyramp::RegisterGameClasses();
  sky::Log::SetEcho(false);
}

// Sixty pieces: six rounds of straights, turns, a kicker and gap, rises and
// falls, with coins, nitro, checkpoints and zones on them.
nlohmann::json SixtyPieces() {
  using nlohmann::json;
  json pieces = json::array();
  // Ten pieces a round, so six rounds give the sixty. The right and left quarter turns cancel, as
  // do the rise and fall of 3, which lets the rounds repeat along one general direction.
  for (int round = 0; round < 6; ++round) {
    pieces.push_back({{"type", "straight"}, {"length", 40}, {"barriers", true},
                      {"coins", {{"count", 5}, {"from", 0.2}, {"to", 0.8}}}});
    pieces.push_back({{"type", "turn_right"}, {"radius", 40}, {"angle", 90}, {"coins", 3}});
    pieces.push_back({{"type", "straight"}, {"length", 30}, {"nos", 0.5}, {"speedEnter", 0.2}});
    pieces.push_back({{"type", "ramp_up"}, {"length", 16}, {"height", 2.5}});
    pieces.push_back({{"type", "gap"}, {"length", 10}});
    pieces.push_back({{"type", "ramp_down"}, {"length", 18}, {"height", 2.5}});
    pieces.push_back({{"type", "straight"}, {"length", 30}, {"checkpoint", 0.5}, {"enabler", 0.8}});
    pieces.push_back({{"type", "turn_left"}, {"radius", 40}, {"angle", 90}, {"barriers", true}});
    pieces.push_back({{"type", "rise"}, {"length", 40}, {"height", 3}, {"coins", 3}});
    // Bare braces around string-keyed pairs make a JSON object, so the one-entry obstacle list is
    // spelled out with json::array.
    pieces.push_back({{"type", "fall"}, {"length", 40}, {"height", 3}, {"speedExit", 0.5},
                      {"obstacles", json::array({{{"name", "Slot"}, {"at", 0.5}}})}});
  }
  // Set after the loop so that only the last round's fall carries the finish.
  pieces.back()["finish"] = 0.8;
  return {{"name", "Bench"}, {"start", {0, 40, 0}}, {"pieces", pieces}};
}

// The || stops at a failed parse, so geometry is built only from a description that was read;
// either failure logs its message.
skyramp::TrackGeometry Geometry() {
  skyramp::TrackDescription d;
  skyramp::TrackGeometry g;
  std::string error;
  if (!skyramp::ParseTrack(SixtyPieces(), "bench", d, error) || !skyramp::BuildTrackGeometry(d, g, error))
    sky::Log::Error(error);
  return g;
}

// Pure pursuit for the bare vehicle, the same rule the autopilot uses.
float Pursuit(const std::vector<skyramp::CentrePoint>& line, int& index, const btTransform& t, float wheelBase,
              float maxAngle) {
  const btVector3 o = t.getOrigin();
  const glm::vec3 pos(o.x(), o.y(), o.z());
  // The previous index goes in and the new one comes out. Callers keep it from tick to tick and
  // set it to -1 when the car goes back to the start.
  index = skyramp::NearestCentrePoint(line, pos, index);
  // Looks ahead along the road: walks to the first point at least 10 further on than the nearest
  // one, or to the last point of the line. With points 4 apart it passes 4 and 8 and stops at 12.
  size_t k = size_t(index);
  while (k + 1 < line.size() && line[k].distance - line[size_t(index)].distance < 10.0f) ++k;
  const btVector3 target(line[k].position.x, line[k].position.y, line[k].position.z);
  // A rotation's transpose is its inverse, so this turns the world offset into the car's own
  // frame, where x is sideways and z is forward.
  const btVector3 local = t.getBasis().transpose() * (target - o);
  // The arc through the target has curvature 2x / (x² + z²), height left out. The floor of 1 keeps
  // a very near target from dividing by zero. For x = 1, z = 10 and a wheel base of 2.45 this is 2
  // / 101, about 0.0198, and a wheel angle of about 0.048 rad.
  const float curvature = 2.0f * float(local.x()) / std::max(1.0f, float(local.x() * local.x() + local.z() * local.z()));
  return std::clamp(std::atan(wheelBase * curvature), -maxAngle, maxAngle);
}

// --- the engine: PhysicsWorld with car 0 and its controller -------------------

void BM_CarTickOnSixtyPieceTrack(benchmark::State& state) {
  Setup();
  sky::World world;
  world.scenes().LoadBuildList();
  const std::string scene = R"({"objects": [
    {"name": "Level"},
    {"name": "Controls", "components": [{"type": "VehicleInput", "readKeys": false}]},
    {"prefab": "prefabs/car0.json"}]})";
  if (!sky::SceneLoader::Build(world, world.scenes().active(), nlohmann::json::parse(scene), "bench"))
    state.SkipWithError("scene did not build");
  const skyramp::TrackGeometry g = Geometry();
  // Has to come before the "SpawnPoint" lookups below: the scene text above names no such object.
  skyramp::TrackBuilder::Build(world, world.Find("Level")->transform(), g);
  sky::GameObject* car = world.FindWithTag("Player");
  auto* rb = car->GetComponent<sky::Rigidbody>();
  auto* vc = car->GetComponent<sky::VehicleController>();
  const glm::vec3 spawn = world.Find("SpawnPoint")->transform().position();
  const glm::quat spawnRot = world.Find("SpawnPoint")->transform().rotation();
  rb->Teleport(spawn, spawnRot);
  sky::PhysicsWorld& pw = world.physics();
  // Flushed here so that this work stays out of the timed ticks.
  pw.Flush();
  // Driven through the on-screen input by the autopilot's steering rule.
  auto* input = pw.vehicleInput();
  int index = -1, ticks = 0;
  double grounded = 0;
  for (auto _ : state) {
    // Read before the step, so it counts the contacts the previous tick left. Three wheels down
    // are enough for a tick to count as on the road.
    grounded += vc->wheelsOnGround() >= 3 ? 1 : 0;
    // Position, speed and path index are reset together: leftover velocity would throw the car off
    // the start, and the old index belongs to a point far along the track.
    if (++ticks % kLap == 0) {
      rb->Teleport(spawn, spawnRot);
      rb->SetVelocity(glm::vec3(0.0f));
      index = -1;
    }
    // Without a Bullet body and vehicle no input is written, but the tick is still stepped and
    // timed.
    if (const btRigidBody* b = rb->bulletBody(); b && vc->bulletVehicle()) {
      const float wheel = Pursuit(g.centreLine, index, b->getWorldTransform(), vc->wheelBase(), vc->maxWheelAngle());
      // Pursuit clamps to the maximum wheel angle, so dividing by it gives -1 to 1: 0.2 rad of a
      // possible 0.4 steers 0.5.
      input->steer = wheel / std::max(0.01f, vc->maxWheelAngle());
      const float target = std::min(g.centreLine[size_t(index)].targetSpeed, vc->topSpeed);
      // Between the target and 8 km/h above it the car coasts, which stops gas and brake from
      // alternating. For a target of 60: full gas below 60, nothing up to 68, half brake beyond.
      input->gas = vc->speedKmh() < target ? 1.0f : 0.0f;
      input->brake = vc->speedKmh() > target + 8.0f ? 0.5f : 0.0f;
    }
    // Only the physics step lies between the two clock readings; steering and contact counting
    // stay out. UseManualTime on the registration makes this the reported time.
    const auto t0 = std::chrono::steady_clock::now();
    pw.FixedStep(world, kDt);
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["bodies"] = double(pw.bodyCount());
  state.counters["grounded"] = grounded / std::max(1, ticks);  // share of ticks on the road
}
BENCHMARK(BM_CarTickOnSixtyPieceTrack)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// --- bare Bullet: the same road meshes and a raycast vehicle, nothing else ----

void BM_BareBulletVehicleOnSameTrack(benchmark::State& state) {
  Setup();
  const skyramp::TrackGeometry g = Geometry();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dw(&dispatcher, &broadphase, &solver, &config);
  dw.setGravity(btVector3(0, -9.81f, 0));
  // Bullet keeps plain pointers here: body to shape, shape to vertex array, vertex array into the
  // meshes of g. All of them must outlive the bodies, and the declaration order destroys the
  // bodies first, then shapes, then arrays.
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> arrays;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> statics;
  for (const skyramp::RoadPiece& r : g.roads) {
    const sky::Mesh& m = *r.solid;
    // The mesh is shared, not copied: three ints per triangle and three packed floats per
    // position. The mesh must have at least one position, as the address of the first is taken.
    arrays.push_back(std::make_unique<btTriangleIndexVertexArray>(
        int(m.indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
        3 * int(sizeof(int)), int(m.positions.size()), const_cast<float*>(&m.positions[0].x),
        3 * int(sizeof(float))));
    shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(arrays.back().get(), true));
    // Zero mass makes the body static. It keeps the identity transform, so the mesh's positions
    // are used as world coordinates.
    statics.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, shapes.back().get()));
    dw.addRigidBody(statics.back().get());
  }
  // Car 0's chassis: a 1.8 x 0.62 x 3.9 box, 1200 kg, centre of mass low.
  auto box = std::make_unique<btBoxShape>(btVector3(0.9f, 0.31f, 1.95f));
  auto chassisShape = std::make_unique<btCompoundShape>();
  // Bullet takes a body's origin as its centre of mass, so raising the box by 0.23 puts that
  // centre below the middle of the box.
  chassisShape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.23f, -0.05f)), box.get());
  btVector3 inertia;
  chassisShape->calculateLocalInertia(1200.0f, inertia);
  const glm::vec3 s = g.spawn.position;
  const btTransform start(btQuaternion(btVector3(0, 1, 0), g.spawn.heading), btVector3(s.x, s.y + 0.5f, s.z));
  btRigidBody chassis(1200.0f, nullptr, chassisShape.get(), inertia);
  chassis.setWorldTransform(start);
  // A chassis at rest would otherwise fall asleep, and a sleeping body is not simulated.
  chassis.setActivationState(DISABLE_DEACTIVATION);
  dw.addRigidBody(&chassis);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 35.0f;
  tuning.m_suspensionCompression = 4.0f;
  tuning.m_suspensionDamping = 3.0f;
  tuning.m_maxSuspensionTravelCm = 25.0f;
  tuning.m_frictionSlip = 2.0f;
  tuning.m_maxSuspensionForce = 50000.0f;
  btDefaultVehicleRaycaster raycaster(&dw);
  btRaycastVehicle vehicle(tuning, &chassis, &raycaster);
  // Right is x, up is y and forward is z, the axes Pursuit assumes.
  vehicle.setCoordinateSystem(0, 1, 2);
  for (int i = 0; i < 4; ++i) {
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear; odd ones sit at positive x. The axles
    // are 2 x 1.225 = 2.45 apart, the wheel base given to Pursuit below, and the -0.05 matches the
    // box's shift.
    const float x = i % 2 ? 0.75f : -0.75f, z = i < 2 ? 1.225f : -1.225f;
    btWheelInfo& w = vehicle.addWheel(btVector3(x, 0.16f, z - 0.05f), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                      0.3f, 0.34f, tuning, i < 2);
    w.m_rollInfluence = 0.1f;
  }
  dw.addVehicle(&vehicle);
  int index = -1, ticks = 0;
  double grounded = 0;
  for (auto _ : state) {
    int wheels = 0;
    for (int i = 0; i < 4; ++i) wheels += vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    grounded += wheels >= 3 ? 1 : 0;
    if (++ticks % kLap == 0) {
      chassis.setWorldTransform(start);
      chassis.setLinearVelocity(btVector3(0, 0, 0));
      chassis.setAngularVelocity(btVector3(0, 0, 0));
      index = -1;
    }
    const float wheel = Pursuit(g.centreLine, index, chassis.getWorldTransform(), 2.45f, 0.4f);
    const float kmh = vehicle.getCurrentSpeedKmHour();
    const float target = std::min(g.centreLine[size_t(index)].targetSpeed, 100.0f);
    for (int i = 0; i < 4; ++i) {
      // All four wheels drive: 4 x 1800 = 7200 N on 1200 kg, about 6 m/s² at most. The thresholds
      // for gas and brake are those of the engine's benchmark.
      vehicle.applyEngineForce(kmh < target ? 1800.0f : 0.0f, i);
      vehicle.setBrake(kmh > target + 8.0f ? 20.0f : 0.0f, i);
    }
    vehicle.setSteeringValue(wheel, 0);
    vehicle.setSteeringValue(wheel, 1);
    const auto t0 = std::chrono::steady_clock::now();
    // With zero substeps Bullet advances once by exactly the time given, with no accumulator or
    // interpolation, so each iteration is one tick.
    dw.stepSimulation(kDt, 0, kDt);
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["grounded"] = grounded / std::max(1, ticks);
  // The chassis and vehicle are declared after the world and so are destroyed before it; they are
  // taken out first so the world's destructor does not reach dead objects.
  dw.removeVehicle(&vehicle);
  dw.removeRigidBody(&chassis);
  for (auto& b : statics) dw.removeRigidBody(b.get());
}
BENCHMARK(BM_BareBulletVehicleOnSameTrack)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// --- building the track: description, geometry, objects, Bullet shapes ------------

void BM_BuildSixtyPieceTrack(benchmark::State& state) {
  Setup();
  // Made once outside the loop, so the measured time starts at parsing, not at composing the JSON.
  const nlohmann::json doc = SixtyPieces();
  size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh world each iteration means every build starts from a lone "Level" object. Creating
    // and destroying the world both happen with the clock paused.
    auto world = std::make_unique<sky::World>();
    sky::GameObject* level = world->CreateObject("Level");
    state.ResumeTiming();
    skyramp::TrackDescription d;
    skyramp::TrackGeometry g;
    std::string error;
    if (!skyramp::ParseTrack(doc, "bench", d, error) || !skyramp::BuildTrackGeometry(d, g, error))
      state.SkipWithError(error.c_str());
    skyramp::TrackBuilder::Build(*world, level->transform(), g);
    world->physics().Flush();
    state.PauseTiming();
    // Counted before the world is released; the total includes "Level" itself.
    objects = world->objects().size();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = double(objects);
}
BENCHMARK(BM_BuildSixtyPieceTrack)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
