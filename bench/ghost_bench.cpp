// SPDX-License-Identifier: GPL-3.0-or-later
// What racing against the ghost costs, side by side with the same level
// without it: a headless driving frame of GT level 1 on the autopilot (the
// recording of this run and the replay of the best run, against a frame with
// neither), the same frame drawn offscreen at 1280x720, and the ghost's own
// step on its own.
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
//     bench_ghost_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Counters: with / without the ghost (median frame) and the difference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "device/gl_renderer.h"
#include "device/gl_surface.h"
#include "bench/bench_gl.h"
#include "bench/bench_world.h"
#include "game/register.h"
#include "game/session/BestRun.h"
#include "game/session/GamePlay.h"
#include "game/session/GhostRecording.h"
#include "game/tracks/Autopilot.h"
#include "platform/engine_classes.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/render_model.h"
#include "platform/scene.h"
#include "platform/ui_layout.h"
#include "platform/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

void Drive(sky::World& world, float holdSeconds = 0.0f) {
  // The intro hands over after 3 s.
  for (int i = 0; i < 220 + static_cast<int>(holdSeconds * 60.0f); ++i) world.Frame(kFrame);
  if (sky::GameObject* car = skyramp::GamePlay::instance ? skyramp::GamePlay::instance->car.get() : nullptr)
    car->AddComponent<skyramp::Autopilot>();
}

// GT level 1 on the autopilot, up to speed, racing the ghost that a first
// run to the finish has left; the second run sets off `behind` seconds after
// the ghost (0: on top of the car, where it fades out; 0.3 s: a few metres
// ahead, wholly drawn and largest on screen).
std::unique_ptr<sky::World> Level(float behind = 0.0f) {
  auto world = bench::GameWorld();
  sky::ProfileStore& prefs = world->store();
  prefs.SetInt("TutStates", 16);
  prefs.SetInt("vehical", 0);
  prefs.SetInt("SelectedLevel", 0);
  if (!world->scenes().LoadNow("LevelsScene")) return nullptr;
  Drive(*world);
  for (int i = 0; i < 60 * 120 && !skyramp::GamePlay::instance->isWin; ++i) world->Frame(kFrame);
  for (int i = 0; i < 150; ++i) world->Frame(kFrame);  // the claim panel stores the best
  if (!prefs.GetRecording("GT1") || !world->scenes().LoadNow("LevelsScene")) return nullptr;
  Drive(*world, behind);
  for (int i = 0; i < 120; ++i) world->Frame(kFrame);  // up to speed
  const skyramp::BestRun* run = skyramp::BestRun::instance.get();
  if (!run || !run->ghost()) return nullptr;
  return world;
}

// Frames take turns with the ghost (recording on, the ghost drawn) and
// without (the behaviour off, the ghost put away), so both halves see the
// same stretch of road and the same machine load.
void Ghost(bool on) {
  skyramp::BestRun* run = skyramp::BestRun::instance.get();
  run->SetEnabled(on);
  run->ghost()->SetActive(on);
}

// Runs `frame` with the ghost on and off in turn; its median time each way, in Unit.
template <class Unit, class Frame>
std::pair<double, double> Alternating(benchmark::State& state, Frame frame) {
  std::vector<double> with, without;
  bool on = false;
  for (auto _ : state) {
    on = !on;
    Ghost(on);
    const auto t0 = Clock::now();
    frame();
    (on ? with : without).push_back(std::chrono::duration<double, Unit>(Clock::now() - t0).count());
  }
  return {bench::Median(with), bench::Median(without)};
}

void BM_HeadlessFrame(benchmark::State& state) {
  auto world = Level();
  if (!world) {
    state.SkipWithError("the level or its ghost did not come up");
    return;
  }
  sky::UiLayout layout;
  const auto [with, without] = Alternating<std::micro>(state, [&] {
    world->Frame(kFrame);
    layout.Build(*world, {1280.0f, 720.0f});
    benchmark::DoNotOptimize(layout.nodes().data());
  });
  state.counters["with_us"] = with;
  state.counters["without_us"] = without;
  state.counters["extra_us"] = with - without;
}
BENCHMARK(BM_HeadlessFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_RenderedFrame(benchmark::State& state) {
  sky::device::GlSurface* surface = bench::OffscreenSurface();
  if (!surface) {
    state.SkipWithError("no GL context");
    return;
  }
  auto world = Level(static_cast<float>(state.range(0)) / 10.0f);
  if (!world) {
    state.SkipWithError("the level or its ghost did not come up");
    return;
  }
  surface->MakeCurrent();
  sky::device::GlRenderer renderer(*surface, world->assets().dir());
  const glm::ivec2 size{1280, 720};
  renderer.DrawFrame(*world, size);  // shaders compile on first use
  glFinish();
  const auto [with, without] = Alternating<std::milli>(state, [&] {
    world->Frame(kFrame);
    renderer.DrawFrame(*world, size);
    glFinish();
  });
  state.counters["with_ms"] = with;
  state.counters["without_ms"] = without;
  state.counters["extra_pct"] = 100.0 * (with / without - 1.0);
  if (const auto* mr = skyramp::BestRun::instance->ghost()->GetComponent<sky::MeshRenderer>())
    state.counters["ghost_triangles"] = double(mr->mesh->triangleCount());
}
BENCHMARK(BM_RenderedFrame)
    ->ArgName("behind_tenths")
    ->Arg(0)
    ->Arg(3)
    ->Arg(10)
    ->Iterations(1200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The ghost's work in a frame on its own: one pose recorded, one replayed.
void BM_GhostStep(benchmark::State& state) {
  skyramp::GhostRecording replay;
  for (int i = 0; i <= 60 * 60; ++i)
    replay.Feed(i / 60.0f, {{i * 0.3f, 40.0f, i * 0.1f}, glm::angleAxis(i * 0.01f, glm::vec3(0, 1, 0))});
  skyramp::GhostRecording rec;
  float t = 0.0f;
  for (auto _ : state) {
    t += kFrame;
    if (t > 60.0f) {
      t = 0.0f;
      rec = skyramp::GhostRecording();
    }
    rec.Feed(t, {{t, 40.0f, 0.0f}, glm::quat(1, 0, 0, 0)});
    benchmark::DoNotOptimize(replay.PoseAt(t));
  }
}
BENCHMARK(BM_GhostStep)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
