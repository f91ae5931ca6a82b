// SPDX-License-Identifier: GPL-3.0-or-later
// What the device layer costs: frames of "Main" and of a driving level drawn
// offscreen at 1280x720 (game step + render, to the GPU's finish), and, from
// the built game, the time to the first frame shown and the resident memory
// while driving.
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
//     bench_render_bench --benchmark_counters_tabular=true
// Counters: fps_median (from the median frame), render_ms (draw only),
// cpu_ms (all threads' CPU time per frame),
// triangles and draw_calls per frame, first_frame_ms, rss_mb.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/gl_renderer.h"
#include "device/gl_surface.h"
#include "bench/bench_gl.h"
#include "game/register.h"
#include "game/session/GamePlay.h"
#include "game/tracks/Autopilot.h"
#include "platform/engine_classes.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace {

// The game binary sits next to this benchmark in the build folder.
std::string GameBinary() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string("./x");
  return dir.substr(0, dir.rfind('/')) + "/skyramp";
}

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs the scene as the player sees it and times each frame: the world's
// step, then the draw, finished on the GPU.
// `quality` is an engine quality level, or -1 for what the scene sets;
// `levelKey` names the profile key that picks the level (index `level`).
void RenderScene(benchmark::State& state, const char* scene, double settleSeconds, bool drive,
                 int quality = -1, bool boost = false, const char* levelKey = nullptr, int level = 0) {
  sky::device::GlSurface* surface = bench::OffscreenSurface();
  if (!surface) {
    state.SkipWithError("no GL context");
    return;
  }
  sky::Log::SetEchoLevel(sky::LogLevel::Warn);
  sky::RegisterEngineClasses();
  skyramp::RegisterGameClasses();
  sky::World world;
  // As the main menu leaves a new profile: with the effects setting never
  // written the car would start with its engine off and stand still.
  world.store().SetFloat("Sound", 1.0f);
  if (levelKey) {
    world.store().SetInt("TutStates", 16);  // past the first run: no hints stop the clock
    world.store().SetInt(levelKey, level);
  }
  if (!world.scenes().LoadBuildList() || !world.scenes().LoadNow(scene)) {
    state.SkipWithError("the scene does not load");
    return;
  }
  surface->MakeCurrent();
  sky::device::GlRenderer renderer(*surface, world.assets().dir());
  const glm::ivec2 size{1280, 720};
  auto step = [&] {
    if (drive) world.input().SetKey(sky::Key::Up, true);  // held throttle
    if (boost) {
      // Nitro held, the autopilot steering so the car stays on the road: flames, streaks, wind.
      world.input().SetKey(sky::Key::Boost, true);
      if (skyramp::GamePlay* gp = skyramp::GamePlay::instance.get())
        if (sky::GameObject* car = gp->car.get(); car && !car->GetComponent<skyramp::Autopilot>())
          car->AddComponent<skyramp::Autopilot>();
    }
    world.Frame(1.0f / 60.0f);
  };
  for (double t = 0; t < settleSeconds; t += 1.0 / 60.0) step();
  if (quality >= 0) world.render().SetQualityLevel(quality);
  renderer.DrawFrame(world, size);  // shaders compile on first use
  glFinish();

  std::vector<double> frames, draws;
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    step();
    const auto t1 = Clock::now();
    renderer.DrawFrame(world, size);
    glFinish();
    const auto t2 = Clock::now();
    frames.push_back(std::chrono::duration<double>(t2 - t0).count());
    draws.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  // Every thread's CPU time (the rasteriser's too) per frame: steadier than
  // the wall clock when other work on the machine takes the cores.
  if (!frames.empty())
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / double(frames.size());
  state.counters["fps_median"] = 1.0 / bench::Median(frames);
  state.counters["render_ms"] = bench::Median(draws) * 1000.0;
  state.counters["triangles"] = double(renderer.stats().triangles);
  state.counters["draw_calls"] = renderer.stats().drawCalls;
  state.counters["quality"] = world.render().qualityLevel();
}

// "Main" as a new player first sees it (the welcome panel over the garage);
// the first racing level with its driving display at each of the three
// settings the menu offers (Low, Medium, High: engine levels 1, 3, 5); the
// sample test track.
void BM_MainMenu(benchmark::State& state) {
  RenderScene(state, "Main", 1.0, false);
}
void BM_DrivingLevel(benchmark::State& state) {
  RenderScene(state, "LevelsScene", 3.0, true, int(state.range(0)));
}
// The same on nitro, with its effects on screen.
void BM_DrivingLevelBoosting(benchmark::State& state) {
  RenderScene(state, "LevelsScene", 3.0, true, int(state.range(0)), true);
}
void BM_TestTrack(benchmark::State& state) {
  RenderScene(state, "TestTrack", 3.0, true);
}
// The free-roam park from the car, driving east over the hub toward the stunt yard.
void BM_FreeRoam(benchmark::State& state) {
  RenderScene(state, "FreeMode", 3.0, true);
}
// The menu's three settings (Low, Medium, High: engine levels 1, 3, 5).
void AtEachSetting(benchmark::internal::Benchmark* b) {
  b->ArgName("quality")->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
}
// The same menu at each setting.
void BM_MainMenuAtQuality(benchmark::State& state) {
  RenderScene(state, "Main", 1.0, false, int(state.range(0)));
}
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_MainMenuAtQuality)->Apply(AtEachSetting)->MinTime(1.0);
BENCHMARK(BM_DrivingLevel)->Apply(AtEachSetting)->MinTime(3.0);
BENCHMARK(BM_DrivingLevelBoosting)
    ->ArgName("quality")
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
// Every level of both sets at the default setting (Medium, engine level 3),
// a second into the drive after the intro.
void BM_EveryLevel(benchmark::State& state) {
  const int set = int(state.range(0)) / 15, level = int(state.range(0)) % 15;
  RenderScene(state, set ? "ImpossibleStunts" : "LevelsScene", 4.0, true, 3, false,
              set ? "SelectedLevel1" : "SelectedLevel", level);
}
BENCHMARK(BM_EveryLevel)
    ->ArgName("set_level")
    ->DenseRange(0, 29)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_TestTrack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FreeRoam)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// --- the built game ----------------------------------------------------------

std::string WriteScript(const std::string& name, const std::string& text) {
  const std::string path = "/tmp/skyramp-render-bench-" + std::to_string(getpid()) + "-" + name;
  std::ofstream(path) << text;
  return path;
}

// Starts the game in its window (on SDL's offscreen driver) and calls
// `watch(pid)` until it ends. Returns what it printed.
std::string RunGame(const std::string& args, const std::function<void(pid_t)>& watch) {
  const std::string log = WriteScript("log", "");
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string cmd =
        GameBinary() + " --fresh --seed 1 " + args + " >" + log + " 2>&1 </dev/null";
    execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    watch(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  std::remove(log.c_str());
  return s.str();
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const std::string script = WriteScript("first.skr", "frames 2\n");
  std::vector<double> ms;
  for (auto _ : state) {
    const std::string out = RunGame("--script " + script, [](pid_t) {});
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("first frame shown ([0-9]+) ms after start"))) {
      state.SkipWithError(("no first frame in the game's log: " + out).c_str());
      break;
    }
    ms.push_back(std::stod(m[1]));
    state.SetIterationTime(ms.back() / 1000.0);
  }
  std::remove(script.c_str());
  state.counters["first_frame_ms"] = bench::Median(ms);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_DrivingResidentMemory(benchmark::State& state) {
  const std::string script = WriteScript("drive.skr", "frames 10\ninput throttle 1\nwait-real 6\n");
  double peakKb = 0.0;
  for (auto _ : state) {
    const std::string out = RunGame("--scene LevelsScene --script " + script, [&](pid_t pid) {
      std::ifstream status("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) peakKb = std::max(peakKb, std::stod(line.substr(6)));
    });
    if (out.find("script passed") == std::string::npos) {
      state.SkipWithError(("the driving script failed: " + out).c_str());
      break;
    }
  }
  std::remove(script.c_str());
  state.counters["rss_mb"] = peakKb / 1024.0;
}
BENCHMARK(BM_DrivingResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
