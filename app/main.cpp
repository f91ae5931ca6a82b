// skyramp: reads the command line, opens the profile, builds the World and
// runs it: a harness script, plain headless frames, or (until the window
// layer exists) the start-up shown headless in real time.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/register.h"
#include "platform/command_line.h"
#include "platform/engine_classes.h"
#include "platform/harness.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace {

// Set by SIGINT / SIGTERM: the frame loops stop at the next frame, then main()
// commits the profile. A signal handler can only reach a global.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnSignal(int) {
  stopRequested.store(true);
}

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends a stuck run at once
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// Prints a line when the active scene changes.
class SceneWatch {
 public:
  explicit SceneWatch(sky::World& world) : world_(world) { Report(); }
  void Check() {
    if (world_.scenes().activeName() != last_) Report();
  }

 private:
  void Report() {
    last_ = world_.scenes().activeName();
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[t=%.2f] ", world_.time().time);
    std::cout << stamp << "scene " << last_ << std::endl;
  }
  sky::World& world_;
  std::string last_;
};

// Until the window layer exists: run the start-up until "Main" has been up a
// few seconds, so a plain `skyramp` shows the game coming up.
int RunStartupPreview(sky::World& world, sky::FrameDriver& driver) {
  constexpr double kShowMainSeconds = 3.0;
  constexpr double kGiveUpSeconds = 60.0;
  SceneWatch watch(world);
  double mainSince = -1.0;
  while (!driver.stopRequested() && !world.quitRequested()) {
    driver.Step();
    watch.Check();
    if (mainSince < 0.0 && world.scenes().activeName() == "Main") mainSince = driver.realSeconds();
    if (mainSince >= 0.0 && driver.realSeconds() - mainSince >= kShowMainSeconds) break;
    if (mainSince < 0.0 && driver.realSeconds() >= kGiveUpSeconds) {
      std::cerr << "skyramp: the Main scene was not reached within " << kGiveUpSeconds
                << " s; stopping\n";
      return 1;
    }
  }
  return 0;
}

int RunHeadless(sky::World& world, sky::FrameDriver& driver) {
  SceneWatch watch(world);
  while (!driver.stopRequested() && !world.quitRequested()) {
    driver.Step();
    watch.Check();
  }
  return 0;
}

std::string SceneList(const sky::Scenes& scenes) {
  std::string list;
  for (const sky::BuildEntry& e : scenes.buildList()) list += (list.empty() ? "" : ", ") + e.name;
  return list.empty() ? "none" : list;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  std::optional<sky::CommandLine> parsed = sky::ParseCommandLine(args, error);
  if (!parsed) {
    std::cerr << "skyramp: " << error << "\n" << sky::CommandLineUsage();
    return 2;
  }
  const sky::CommandLine& cl = *parsed;
  if (cl.help) {
    std::cout << sky::CommandLineUsage();
    return 0;
  }

  const bool window = !cl.headless;
  const bool realtime = cl.realtime || window;
  if (window)
    std::cout << "skyramp: the game window is not available yet; running the start-up headless "
                 "in real time"
              << std::endl;

  std::unique_ptr<sky::ProfileStore> store;
  if (cl.fresh) {
    store = std::make_unique<sky::ProfileStore>();
    sky::Log::Info("profile: fresh, in memory only; nothing will be saved");
  } else {
    store = sky::ProfileStore::Open(cl.profilePath ? *cl.profilePath
                                                   : sky::ProfileStore::DefaultPath());
  }
  if (!store->warning().empty())
    std::cerr << "skyramp: PROFILE WARNING: " << store->warning() << std::endl;

  sky::RegisterEngineClasses();
  skyramp::RegisterGameClasses();

  sky::WorldOptions options;
  options.store = std::move(store);
  options.seed = cl.seed.value_or(0);
  // Real-time runs load scenes in the background as the game would; virtual
  // ones wait for each load so every run repeats frame for frame.
  options.deterministic = !realtime;
  sky::World world(std::move(options));

  sky::Scenes& scenes = world.scenes();
  if (!scenes.LoadBuildList() || scenes.buildList().empty()) {
    std::cerr << "skyramp: cannot start: no usable build list (assets/build.json; see the log)\n";
    return 1;
  }
  const std::string first = cl.scene ? *cl.scene : scenes.buildList().front().name;
  if (scenes.BuildIndexOf(first) < 0) {
    std::cerr << "skyramp: --scene: no scene named '" << first
              << "' in the build list (scenes: " << SceneList(scenes) << ")\n"
              << sky::CommandLineUsage();
    return 2;
  }
  if (!scenes.LoadNow(first)) {
    std::cerr << "skyramp: cannot start: scene '" << first << "' failed to load (see the log)\n";
    return 1;
  }

  InstallSignalHandlers();
  sky::FrameDriver driver(
      world, realtime ? sky::FrameDriver::Clock::Realtime : sky::FrameDriver::Clock::Virtual);
  driver.SetStopFlag(&stopRequested);

  int code = 0;
  if (cl.script) {
    sky::Harness harness(driver, std::cout);
    code = harness.RunFile(*cl.script) ? 0 : 1;
  } else if (window) {
    code = RunStartupPreview(world, driver);
  } else {
    code = RunHeadless(world, driver);
  }
  if (stopRequested) sky::Log::Info("stopped by a signal; saving the profile");
  world.store().Commit();
  return code;
}
