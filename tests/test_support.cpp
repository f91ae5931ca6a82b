/*
 * Backs the suites with a world built in memory, scenes fed through temp files, and a clock
 * stepped by hand. MakeWorld comes first; LoadScene then writes its JSON under TempDir and has the
 * world load that file, after which RunFor or RunFrames advance it and FindAny picks out objects
 * to check. Temp paths hang off one folder per process, which a gtest environment deletes after
 * the last test.
 */
#include "tests/test_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "game/register.h"
#include "platform/engine_classes.h"
#include "platform/scene.h"

namespace skytest {

void Recorder::Update() {
  if (pokePeerInUpdate) peer->SetValue(7);
  if (spawnInUpdate) {
    // Cleared before spawning, so one request makes one object; the new Recorder starts with the
    // flag false and does not spawn in turn.
    spawnInUpdate = false;
    sky::GameObject* o = world().CreateObject("spawned");
    o->AddComponent<Recorder>();
  }
}

sky::Routine Recorder::CountRealSeconds(float s) {
  co_await sky::WaitForSecondsRealtime(s);
  Note("RealDone");
}

sky::Routine Recorder::CountScaledSeconds(float s) {
  co_await sky::WaitForSeconds(s);
  Note("ScaledDone");
}

void Recorder::Describe(sky::ClassInfo<Recorder>& c) {
  c.field("other", &Recorder::other)
      .field("peer", &Recorder::peer)
      .field("value", &Recorder::value)
      .method("Poke", &Recorder::Poke)
      .method("SetValue", &Recorder::SetValue);
}

void RegisterAll() {
  sky::RegisterEngineClasses();
  skyramp::RegisterGameClasses();
  sky::ClassRegistry::Get().Add<Recorder>("TestRecorder");
}

std::unique_ptr<sky::World> MakeWorld(uint32_t seed) {
  RegisterAll();
  skyramp::ResetRunState();
  sky::WorldOptions options;
  options.seed = seed;
  auto world = std::make_unique<sky::World>(std::move(options));
  world->scenes().LoadBuildList();
  return world;
}

// EXPECT_TRUE records the failure without ending the test, so callers need the returned value to
// stop early.
bool LoadScene(sky::World& world, const std::string& json, const std::string& name) {
  const std::string path = WriteTempFile(name + ".json", json);
  const bool ok = world.scenes().LoadFileNow(path, name);
  EXPECT_TRUE(ok) << "scene did not build: " << json;
  return ok;
}

// A bare name matches an object at any depth, while the first part of a path must be a parentless
// object: "A/B/C" looks for a root "A", then asks its transform for "B/C". If that root lacks the
// child, the search goes on to other roots of the same name.
sky::GameObject* FindAny(sky::World& world, const std::string& path) {
  const size_t slash = path.find('/');
  const std::string root = path.substr(0, slash);
  for (sky::GameObject* o : world.objects()) {
    if (o->destroyed() || o->name != root) continue;
    if (slash == std::string::npos) return o;
    if (o->transform().parent()) continue;
    if (sky::Transform* t = o->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void RunFor(sky::World& world, double seconds) {
  // The 1e-9 slack keeps rounding that leaves the clock a hair short of the end from costing an
  // extra frame.
  const double end = world.time().realtimeSinceStartup + seconds - 1e-9;
  while (world.time().realtimeSinceStartup < end) world.Frame(1.0f / 60.0f);
}

void RunFrames(sky::World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.Frame(1.0f / 60.0f);
}

namespace {
std::filesystem::path ProcessTempRoot() {
  return std::filesystem::temp_directory_path() / ("skyramp-tests-" + std::to_string(getpid()));
}

// Removes this process's temp folders when the tests are done.
class TempCleanup : public testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(ProcessTempRoot(), ignored);
  }
};
// Registered during static initialisation, before tests run; gtest owns and deletes the
// environment.
[[maybe_unused]] testing::Environment* const kTempCleanup =
    testing::AddGlobalTestEnvironment(new TempCleanup);
}  // namespace

std::string TempDir() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  // No test is current during static setup or global environments, hence the fallback name.
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "misc";
  for (char& ch : name)
    if (ch == '/') ch = '_';
  const std::filesystem::path dir = ProcessTempRoot() / name;
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string ProbeButton(const std::string& name, int x, int y) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Rect", "sizeDelta": [200, 100],
    "anchoredPosition": [)" +
         std::to_string(x) + "," + std::to_string(y) + R"(]},
    {"type": "Image"}, {"type": "Button", "onClick": [{"target": "#probe", "method": "Hit", "arg": ")" +
         name + R"("}]}]})";
}

std::string WriteTempFile(const std::string& name, const std::string& text) {
  const std::string path = TempDir() + "/" + name;
  // The temporary stream closes at the end of this statement, so the text is flushed before the
  // caller opens the path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace skytest
