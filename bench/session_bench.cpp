// SPDX-License-Identifier: GPL-3.0-or-later
// The driving session's costs: one frame of GT level 1 with the autopilot at
// the wheel (logic, physics and the UI layout a window would build), one
// frame of free roam, and
// loading "LevelsScene" up to its first frame, with one level or all fifteen built.
//   bench_session_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_world.h"
#include "game/register.h"
#include "game/session/GamePlay.h"
#include "game/tracks/Autopilot.h"
#include "platform/engine_classes.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui_layout.h"
#include "platform/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<sky::World> MakeWorld() {
  auto world = bench::GameWorld();
  world->store().SetInt("TutStates", 16);
  world->store().SetInt("vehical", 0);
  world->store().SetInt("SelectedLevel", 0);
  return world;
}

// A frame of a level in play: past the intro, the car on the autopilot.
void BM_DrivingFrame(benchmark::State& state) {
  auto world = MakeWorld();
  if (!world->scenes().LoadNow("LevelsScene")) {
    state.SkipWithError("LevelsScene did not load");
    return;
  }
  for (int i = 0; i < 220; ++i) world->Frame(kFrame);  // the intro hands over after 3 s
  sky::GameObject* car = skyramp::GamePlay::instance ? skyramp::GamePlay::instance->car.get() : nullptr;
  if (!car) {
    state.SkipWithError("no car in the level");
    return;
  }
  car->AddComponent<skyramp::Autopilot>();
  for (int i = 0; i < 120; ++i) world->Frame(kFrame);  // up to speed

  sky::UiLayout layout;
  std::vector<double> micros;
  micros.reserve(4096);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    world->Frame(kFrame);
    layout.Build(*world, {1280.0f, 720.0f});
    benchmark::DoNotOptimize(layout.nodes().data());
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p95_us"] = micros[micros.size() * 95 / 100];
  if (skyramp::GamePlay::instance && skyramp::GamePlay::instance->isWin)
    state.SkipWithError("the car reached the finish during the run; use fewer iterations");
}
// 13 s of driving: the autopilot finishes GT level 1 about 21 s after the load.
BENCHMARK(BM_DrivingFrame)->Iterations(780)->Unit(benchmark::kMicrosecond);

// A frame of free roam: the car driving east from the spawn across the hub,
// the bridge and the stunt yard (held throttle), the gift countdown running.
void BM_FreeRoamFrame(benchmark::State& state) {
  auto world = MakeWorld();
  if (!world->scenes().LoadNow("FreeMode")) {
    state.SkipWithError("FreeMode did not load");
    return;
  }
  world->input().SetKey(sky::Key::Up, true);
  for (int i = 0; i < 120; ++i) world->Frame(kFrame);  // rolling
  sky::UiLayout layout;
  std::vector<double> micros;
  micros.reserve(4096);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    world->Frame(kFrame);
    layout.Build(*world, {1280.0f, 720.0f});
    benchmark::DoNotOptimize(layout.nodes().data());
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p95_us"] = micros[micros.size() * 95 / 100];
}
// 15 s of driving: the car is still on the road, short of the stunt yard's far edge.
BENCHMARK(BM_FreeRoamFrame)->Iterations(900)->Unit(benchmark::kMicrosecond);

// A scene change into "LevelsScene" in a fresh world (nothing parsed yet), up to the
// end of its first frame, which starts the session and builds the chosen level.
void BM_LoadLevelsScene(benchmark::State& state) {
  const bool allLevels = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = MakeWorld();
    state.ResumeTiming();
    if (!world->scenes().LoadNow("LevelsScene")) {
      state.SkipWithError("LevelsScene did not load");
      return;
    }
    world->Frame(kFrame);
    if (allLevels)
      for (const auto& level : skyramp::GamePlay::instance->levels) level->SetActive(true);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadLevelsScene)->Arg(0)->ArgName("all_levels")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLevelsScene)->Arg(1)->ArgName("all_levels")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
