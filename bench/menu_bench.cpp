// SPDX-License-Identifier: GPL-3.0-or-later
// Menu costs: the switch from "Main" to "ModeSelection" (the garage's select
// button) and a headless frame of "Main" in the menu and in the garage.
//   bench_menu_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>

#include "game/garage/MainMenu.h"
#include "game/register.h"
#include "platform/engine_classes.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace {

std::unique_ptr<sky::World> MainWorld() {
  sky::RegisterEngineClasses();
  skyramp::RegisterGameClasses();
  sky::Log::SetEcho(false);
  auto world = std::make_unique<sky::World>();
  world->scenes().LoadBuildList();
  world->store().SetInt("TutStates", 16);  // past the first run: no tutorial panels
  return world;
}

bool OpenMain(sky::World& world) {
  if (!world.scenes().LoadNow("Main")) return false;
  for (int i = 0; i < 60; ++i) world.Frame(1 / 60.0f);  // settle: starts, the car's glide
  return true;
}

// The switch as the game makes it: the request, then the frame that applies
// it (the old scene goes, the new one is built and started). Warm: the files
// were parsed by an earlier switch of this run.
void BM_SwitchMainToModeSelection(benchmark::State& state) {
  auto world = MainWorld();
  world->scenes().LoadNow("ModeSelection");  // parsed once, as after the first visit
  for (auto _ : state) {
    state.PauseTiming();
    if (!OpenMain(*world)) state.SkipWithError("Main did not load");
    state.ResumeTiming();
    world->scenes().Load("ModeSelection");
    world->Frame(1 / 60.0f);
  }
  if (world->scenes().activeName() != "ModeSelection") state.SkipWithError("no switch");
}
BENCHMARK(BM_SwitchMainToModeSelection)->Unit(benchmark::kMillisecond);

// The first switch of a run: the mode selection file is read and parsed too.
void BM_SwitchMainToModeSelectionCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = MainWorld();
    if (!OpenMain(*world)) state.SkipWithError("Main did not load");
    state.ResumeTiming();
    world->scenes().Load("ModeSelection");
    world->Frame(1 / 60.0f);
    state.PauseTiming();
    if (world->scenes().activeName() != "ModeSelection") state.SkipWithError("no switch");
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SwitchMainToModeSelectionCold)->Unit(benchmark::kMillisecond);

void BM_FrameOfMain(benchmark::State& state) {
  auto world = MainWorld();
  if (!OpenMain(*world)) state.SkipWithError("Main did not load");
  for (auto _ : state) world->Frame(1 / 60.0f);
  state.counters["objects"] = static_cast<double>(world->objects().size());
}
BENCHMARK(BM_FrameOfMain)->Unit(benchmark::kMicrosecond);

// The garage open, the car on show held by the drag view every frame.
void BM_FrameOfGarage(benchmark::State& state) {
  auto world = MainWorld();
  if (!OpenMain(*world)) state.SkipWithError("Main did not load");
  skyramp::MainMenu* menu = skyramp::MainMenu::instance.get();
  menu->ButtonClick(world->Find("Play"));
  menu->right();
  for (int i = 0; i < 60; ++i) world->Frame(1 / 60.0f);
  for (auto _ : state) world->Frame(1 / 60.0f);
}
BENCHMARK(BM_FrameOfGarage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
