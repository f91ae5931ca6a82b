// SPDX-License-Identifier: GPL-3.0-or-later
// Frame cost of a large scene and scene-load times.
//   bench_world_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/register.h"
#include "platform/class_info.h"
#include "platform/engine_classes.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

// A typical per-frame behaviour: spins its object and refreshes a label now and then.
class BenchSpinner : public sky::Behaviour {
 public:
  float speed = 90.0f;
  sky::Ref<sky::Text> label;
  int frames = 0;
  void Update() override {
    transform().Rotate({0.0f, speed * world().time().deltaTime, 0.0f});
    // Spinners loaded together count in step, so their label writes land on the same frame, one in
    // thirty. A spinner without a label only rotates.
    if (++frames % 30 == 0 && label) label->text.assign("x");
  }
  // The strings are the keys a scene file can set. LargeScene() gives only `label`, so `speed`
  // keeps its 90: at a deltaTime of 1/60 that is 1.5 per frame.
  static void Describe(sky::ClassInfo<BenchSpinner>& c) {
    c.field("speed", &BenchSpinner::speed).field("label", &BenchSpinner::label);
  }
};

// The library may call a benchmark function several times in one process, so this has to stand
// being repeated. The name registered for the spinner must match the `type` LargeScene() writes.
void RegisterAll() {
  sky::RegisterEngineClasses();
  skyramp::RegisterGameClasses();
  sky::ClassRegistry::Get().Add<BenchSpinner>("BenchSpinner");
}

// 1,000 objects in groups of ten (a panel with nine children), 300 of them
// with a behaviour, the rest plain UI.
std::string LargeScene() {
  std::ostringstream s;
  s << R"({"name": "Large", "objects": [)";
  int behaviours = 0;
  for (int g = 0; g < 100; ++g) {
    if (g) s << ",";
    s << R"({"id": "g)" << g << R"(", "name": "Group)" << g
      << R"(", "components": [{"type": "Rect"}, {"type": "Image", "color": "#336699"}], "children": [)";
    for (int c = 0; c < 9; ++c) {
      if (c) s << ",";
      s << R"({"id": "g)" << g << "c" << c << R"(", "name": "Item)" << c << R"(", "components": [{"type": "Rect"},)";
      s << R"({"type": "Text", "text": "item"})";
      // Three children in each of 100 groups make the 300. The label is the id of the object that
      // carries the spinner, so it refers to the Text just written.
      if (behaviours < 300 && c < 3) {
        ++behaviours;
        s << R"(, {"type": "BenchSpinner", "label": "#g)" << g << "c" << c << R"("})";
      }
      s << "]}";
    }
    s << "]}";
  }
  s << "]}";
  return s.str();
}

// The process id keeps two runs at the same time apart. The caller removes the whole folder, not
// just the file.
std::string WriteLargeScene() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("skyramp-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "large.json").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(path) << LargeScene();
  return path;
}

void BM_FrameOfLargeScene(benchmark::State& state) {
  RegisterAll();
  sky::Log::SetEcho(false);
  sky::World world;
  const std::string path = WriteLargeScene();
  if (!world.scenes().LoadFileNow(path, "Large")) state.SkipWithError("scene did not load");
  // One untimed frame, so work done only on the first frame after a load stays out of the
  // measurement.
  world.Frame(1 / 60.0f);
  for (auto _ : state) world.Frame(1 / 60.0f);
  state.counters["objects"] = static_cast<double>(world.objects().size());
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_FrameOfLargeScene)->Unit(benchmark::kMicrosecond);

void BM_LoadLargeScene(benchmark::State& state) {
  RegisterAll();
  sky::Log::SetEcho(false);
  sky::World world;
  const std::string path = WriteLargeScene();
  for (auto _ : state) {
    // The world is kept between iterations: each load after the first starts from what the one
    // before left.
    if (!world.scenes().LoadFileNow(path, "Large")) state.SkipWithError("scene did not load");
  }
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_LoadLargeScene)->Unit(benchmark::kMillisecond);

// The splash as the game loads it: by name, from the build list (parsed once, then cached).
void BM_LoadSplashScene(benchmark::State& state) {
  RegisterAll();
  sky::Log::SetEcho(false);
  sky::World world;
  // Done before the loop, so reading the list is not timed.
  world.scenes().LoadBuildList();
  for (auto _ : state) {
    if (!world.scenes().LoadNow("Splash")) state.SkipWithError("scene did not load");
  }
}
BENCHMARK(BM_LoadSplashScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
