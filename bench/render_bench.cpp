// SPDX-License-Identifier: GPL-3.0-or-later
// What the device layer costs: frames of "Main" and of a driving level drawn
// offscreen at 1280x720 (game step + render, to the GPU's finish), and, from
// the built game, the time to the first frame shown and the resident memory
// while driving.
//   LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
//     bench_render_bench --benchmark_counters_tabular=true
// Counters: fps_median (from the median frame), render_ms (draw only),
// cpu_ms (all threads' CPU time per frame), ref_ratio (the median frame over
// the median bare reference frame of the same triangles and draw calls,
// alternated with it), triangles and draw_calls per frame, px_* (the pixels
// each pass's draws cover, in screens: sky, opaque, blend, effects, the
// scale-up of a reduced 3D image, ui, all),
// first_frame_ms, rss_mb.
// With --instructions, the frames of Low, Medium, High and the menu (and
// their reference frames) run under callgrind instead: instructions per
// frame, the figure to compare across machines (docs/rendering.md).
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
#include <memory>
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

std::string SelfBinary() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, size_t(n)) : std::string("./x");
}

// The game binary sits next to this benchmark in the build folder.
std::string GameBinary() {
  const std::string self = SelfBinary();
  return self.substr(0, self.rfind('/')) + "/skyramp";
}

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What one benchmark draws. `quality` is an engine quality level, or -1 for
// what the scene sets; `levelKey` names the profile key that picks the level
// (index `level`).
struct Case {
  const char* scene;
  double settleSeconds;
  bool drive;
  int quality = -1;
  bool boost = false;
  const char* levelKey = nullptr;
  int level = 0;
};

// The scene as the player sees it, loaded and settled, with a renderer at 1280x720.
class SceneRun {
 public:
  // Empty on success, else why not.
  std::string Open(const Case& c) {
    case_ = c;
    surface_ = bench::OffscreenSurface();
    if (!surface_) return "no GL context";
    sky::Log::SetEchoLevel(sky::LogLevel::Warn);
    sky::RegisterEngineClasses();
    skyramp::RegisterGameClasses();
    // As the main menu leaves a new profile: with the effects setting never
    // written the car would start with its engine off and stand still.
    world.store().SetFloat("Sound", 1.0f);
    if (c.levelKey) {
      world.store().SetInt("TutStates", 16);  // past the first run: no hints stop the clock
      world.store().SetInt(c.levelKey, c.level);
    }
    if (!world.scenes().LoadBuildList() || !world.scenes().LoadNow(c.scene))
      return "the scene does not load";
    surface_->MakeCurrent();
    renderer = std::make_unique<sky::device::GlRenderer>(*surface_, world.assets().dir());
    for (double t = 0; t < c.settleSeconds; t += 1.0 / 60.0) Step();
    if (c.quality >= 0) world.render().SetQualityLevel(c.quality);
    Draw();  // shaders compile on first use
    return {};
  }
  // The world's step of one frame at 60 fps.
  void Step() {
    if (case_.drive) {
      // Throttle held, the autopilot steering so the car stays on the road
      // (and with `boost`, nitro held: flames, streaks, wind).
      world.input().SetKey(sky::Key::Up, true);
      if (case_.boost) world.input().SetKey(sky::Key::Boost, true);
      if (skyramp::GamePlay* gp = skyramp::GamePlay::instance.get())
        if (sky::GameObject* car = gp->car.get(); car && !car->GetComponent<skyramp::Autopilot>())
          car->AddComponent<skyramp::Autopilot>()->useBoost = case_.boost;
    }
    world.Frame(1.0f / 60.0f);
  }
  // The frame drawn, finished on the GPU.
  void Draw() {
    renderer->DrawFrame(world, size);
    glFinish();
  }

  sky::World world;
  std::unique_ptr<sky::device::GlRenderer> renderer;
  const glm::ivec2 size{1280, 720};

 private:
  Case case_{};
  sky::device::GlSurface* surface_ = nullptr;
};

// Times each frame (the world's step, then the draw) and the bare reference
// frame after it.
void RenderScene(benchmark::State& state, const Case& c) {
  SceneRun run;
  if (const std::string why = run.Open(c); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  sky::World& world = run.world;
  sky::device::GlRenderer& renderer = *run.renderer;
  const glm::ivec2 size = run.size;
  std::vector<double> frames, draws, references;
  bench::ReferenceFrame reference;
  const double cpu0 = ProcessCpuSeconds();
  double referenceCpu = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    run.Step();
    const auto t1 = Clock::now();
    run.Draw();
    const auto t2 = Clock::now();
    frames.push_back(std::chrono::duration<double>(t2 - t0).count());
    draws.push_back(std::chrono::duration<double>(t2 - t1).count());
    // The bare frame with this frame's triangles and draw calls, alternated
    // with it so both see the same load on the machine.
    const double c0 = ProcessCpuSeconds();
    const auto r0 = Clock::now();
    reference.Draw(size, renderer.stats().triangles, renderer.stats().drawCalls);
    references.push_back(std::chrono::duration<double>(Clock::now() - r0).count());
    referenceCpu += ProcessCpuSeconds() - c0;
  }
  // Every thread's CPU time (the rasteriser's too) per frame: steadier than
  // the wall clock when other work on the machine takes the cores.
  if (!frames.empty())
    state.counters["cpu_ms"] =
        (ProcessCpuSeconds() - cpu0 - referenceCpu) * 1000.0 / double(frames.size());
  state.counters["fps_median"] = 1.0 / bench::Median(frames);
  state.counters["render_ms"] = bench::Median(draws) * 1000.0;
  state.counters["ref_ratio"] = bench::Median(frames) / bench::Median(references);
  state.counters["triangles"] = double(renderer.stats().triangles);
  state.counters["draw_calls"] = renderer.stats().drawCalls;
  state.counters["quality"] = world.render().qualityLevel();
  // One more frame with the pixel statistic on (it costs CPU time, so never a timed one):
  // each pass's pixels in screens of 1280x720.
  renderer.CountPixels(true);
  renderer.DrawFrame(world, size);
  renderer.CountPixels(false);
  const double screen = double(size.x) * size.y;
  double all = 0.0;
  static constexpr const char* kPassNames[sky::device::kPassCount] = {
      "px_sky", "px_opaque", "px_blend", "px_effects", "px_scale", "px_ui"};
  for (int p = 0; p < sky::device::kPassCount; ++p) {
    state.counters[kPassNames[p]] = renderer.stats().pixels[p] / screen;
    all += renderer.stats().pixels[p];
  }
  state.counters["px_all"] = all / screen;
}

// "Main" as a new player first sees it (the welcome panel over the garage);
// the first racing level with its driving display at each of the three
// settings the menu offers (Low, Medium, High: engine levels 1, 3, 5); the
// sample test track.
// The frames every setting is measured over: the same frames in every run,
// so the settings and the runs compare frame for frame.
constexpr int kFrames = 300;
const Case kMenu{"Main", 1.0, false};
Case Driving(int quality) {
  return {"LevelsScene", 3.0, true, quality};
}

void BM_MainMenu(benchmark::State& state) {
  RenderScene(state, kMenu);
}
void BM_DrivingLevel(benchmark::State& state) {
  RenderScene(state, Driving(int(state.range(0))));
}
// The same on nitro, with its effects on screen.
void BM_DrivingLevelBoosting(benchmark::State& state) {
  Case c = Driving(int(state.range(0)));
  c.boost = true;
  RenderScene(state, c);
}
void BM_TestTrack(benchmark::State& state) {
  RenderScene(state, {"TestTrack", 3.0, true});
}
// The free-roam park from the car, driving east over the hub toward the stunt yard.
void BM_FreeRoam(benchmark::State& state) {
  RenderScene(state, {"FreeMode", 3.0, true});
}
// The menu's three settings (Low, Medium, High: engine levels 1, 3, 5).
void AtEachSetting(benchmark::internal::Benchmark* b) {
  b->ArgName("quality")->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
}
// The same menu at each setting.
void BM_MainMenuAtQuality(benchmark::State& state) {
  Case c = kMenu;
  c.quality = int(state.range(0));
  RenderScene(state, c);
}
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_MainMenuAtQuality)->Apply(AtEachSetting)->Iterations(kFrames / 2);
BENCHMARK(BM_DrivingLevel)->Apply(AtEachSetting)->Iterations(kFrames);
BENCHMARK(BM_DrivingLevelBoosting)
    ->ArgName("quality")
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kFrames);
// Every level of both sets at the default setting (Medium, engine level 3),
// a second into the drive after the intro.
void BM_EveryLevel(benchmark::State& state) {
  const int set = int(state.range(0)) / 15, level = int(state.range(0)) % 15;
  RenderScene(state, {set ? "ImpossibleStunts" : "LevelsScene", 4.0, true, 3, false,
                      set ? "SelectedLevel1" : "SelectedLevel", level});
}
BENCHMARK(BM_EveryLevel)
    ->ArgName("set_level")
    ->DenseRange(0, 29)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kFrames / 3);
BENCHMARK(BM_TestTrack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_FreeRoam)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFrames);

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

// --- instructions per frame, under callgrind --------------------------------

// Only the frames count: collection is switched on round them (callgrind's
// client requests do nothing when the program runs on its own).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SKYRAMP_CALLGRIND 1
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define SKYRAMP_CALLGRIND 0
#endif

constexpr int kCountedFrames = 10;

struct CountedCase {
  const char* name;
  Case scene;
};
const CountedCase kCountedCases[] = {
    {"low", Driving(1)}, {"medium", Driving(3)}, {"high", Driving(5)}, {"menu", kMenu}};

// In the process callgrind runs: settles the case's scene, then counts
// kCountedFrames of it (`reference`: of the bare frame with its triangles and draw calls).
int CountFrames(const std::string& name, bool reference) {
  for (const CountedCase& c : kCountedCases) {
    if (name != c.name) continue;
    SceneRun run;
    if (const std::string why = run.Open(c.scene); !why.empty()) {
      std::fprintf(stderr, "render bench: %s: %s\n", c.name, why.c_str());
      return 1;
    }
    bench::ReferenceFrame bare;
    const long long triangles = run.renderer->stats().triangles;
    const int draws = run.renderer->stats().drawCalls;
    bare.Draw(run.size, triangles, draws);
    CALLGRIND_START_INSTRUMENTATION;
    for (int f = 0; f < kCountedFrames; ++f) {
      if (reference) {
        bare.Draw(run.size, triangles, draws);
      } else {
        run.Step();
        run.Draw();
      }
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
  }
  std::fprintf(stderr, "render bench: no case '%s'\n", name.c_str());
  return 2;
}

// The instructions callgrind counted in its output file, or -1.
double CallgrindTotal(const std::string& path) {
  std::ifstream in(path);
  double total = -1.0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("totals:", 0) == 0 || (total < 0 && line.rfind("summary:", 0) == 0))
      total = std::stod(line.substr(line.find(':') + 1));
  }
  return total;
}

// Runs every case and its reference under callgrind, four at a time, and
// prints instructions per frame.
int Instructions() {
  const std::string self = SelfBinary();
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
    std::printf("instructions: skipped, valgrind is not installed (apt-get install valgrind)\n");
    return 0;
  }
  if (!SKYRAMP_CALLGRIND) {
    std::printf("instructions: skipped, this benchmark was built without valgrind's header\n");
    return 0;
  }
  // The software rasteriser's own threads count too; their number changes the
  // figure a little, so it is fixed unless asked otherwise.
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  struct Job {
    std::string name, out;
    bool reference;
    pid_t pid = -1;
  };
  std::vector<Job> jobs;
  for (const CountedCase& c : kCountedCases)
    for (bool reference : {false, true})
      jobs.push_back({c.name,
                      "/tmp/skyramp-render-callgrind-" + std::to_string(getpid()) + "-" + c.name +
                          (reference ? "-ref" : ""),
                      reference});
  auto wait = [](Job& j) {
    int status = 0;
    if (j.pid > 0) waitpid(j.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) j.out.clear();
  };
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (i >= 4) wait(jobs[i - 4]);
    Job& j = jobs[i];
    j.pid = fork();
    if (j.pid == 0) {
      const std::string outFile = "--callgrind-out-file=" + j.out;
      const std::string frames = std::string("--count-frames=") + j.name;
      execlp("valgrind", "valgrind", "--tool=callgrind", "--quiet", "--instr-atstart=no",
             outFile.c_str(), self.c_str(), frames.c_str(), j.reference ? "--reference" : nullptr,
             static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  for (size_t i = jobs.size() >= 4 ? jobs.size() - 4 : 0; i < jobs.size(); ++i) wait(jobs[i]);
  std::printf("%-8s %14s %14s %8s\n", "case", "Ir/frame", "reference", "ratio");
  int failed = 0;
  for (size_t i = 0; i + 1 < jobs.size(); i += 2) {
    const double game = jobs[i].out.empty() ? -1 : CallgrindTotal(jobs[i].out);
    const double bare = jobs[i + 1].out.empty() ? -1 : CallgrindTotal(jobs[i + 1].out);
    for (const Job* j : {&jobs[i], &jobs[i + 1]})
      if (!j->out.empty()) std::remove(j->out.c_str());
    if (game <= 0 || bare <= 0) {
      std::printf("%-8s failed under callgrind\n", jobs[i].name.c_str());
      ++failed;
      continue;
    }
    std::printf("%-8s %14.0f %14.0f %8.3f\n", jobs[i].name.c_str(), game / kCountedFrames,
                bare / kCountedFrames, game / bare);
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--instructions") return Instructions();
    if (a.rfind("--count-frames=", 0) == 0)
      return CountFrames(a.substr(15), i + 1 < argc && std::string(argv[i + 1]) == "--reference");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
