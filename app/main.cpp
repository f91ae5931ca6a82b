// skyramp: reads the command line, opens the profile, builds the World and
// runs it: a harness script, plain headless frames, or the game in its window.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "device/message_box.h"
#include "game/register.h"
#include "game/tracks/DriverHook.h"
#include "platform/ads.h"
#include "platform/command_line.h"
#include "platform/data_dir.h"
#include "platform/engine_classes.h"
#include "platform/games_store.h"
#include "platform/harness.h"
#include "platform/local_games_service.h"
#include "platform/local_native_dialogs.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/physics.h"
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

// The frames asked for with --screenshot-at, saved as the run reaches their times.
class ScreenshotSchedule {
 public:
  using Shoot = std::function<std::string(const std::string& path)>;
  ScreenshotSchedule(std::vector<sky::ScreenshotAt> shots, Shoot shoot)
      : shots_(std::move(shots)), shoot_(std::move(shoot)) {}
  // Saves every shot due by `seconds` of the run.
  void Take(double seconds) {
    for (; next_ < shots_.size() && shots_[next_].seconds <= seconds + 1e-9; ++next_) {
      const std::string why = shoot_(shots_[next_].path);
      if (why.empty()) {
        std::cout << "screenshot " << shots_[next_].path << std::endl;
      } else {
        std::cerr << "skyramp: --screenshot-at: " << why << std::endl;
        failed_ = true;
      }
    }
  }
  bool any() const { return !shots_.empty(); }
  bool done() const { return next_ >= shots_.size(); }
  bool failed() const { return failed_; }

 private:
  std::vector<sky::ScreenshotAt> shots_;
  Shoot shoot_;
  size_t next_ = 0;
  bool failed_ = false;
};

// Headless: runs until stopped, or until the last screenshot asked for is saved.
int RunHeadless(sky::World& world, sky::FrameDriver& driver, ScreenshotSchedule& shots) {
  SceneWatch watch(world);
  shots.Take(0.0);
  while (!driver.stopRequested() && !world.quitRequested() && !(shots.any() && shots.done())) {
    driver.Step();
    watch.Check();
    shots.Take(driver.realSeconds());
  }
  return shots.failed() ? 1 : 0;
}

// In the window: frames take wall time, paced by vsync or the frame cap.
int RunWindow(sky::World& world, sky::device::Device& device, ScreenshotSchedule& shots) {
  SceneWatch watch(world);
  double seconds = 0.0;
  while (!stopRequested.load() && !world.quitRequested()) {
    const float dt = device.Pace();
    world.Frame(dt);
    seconds += dt;
    watch.Check();
    shots.Take(seconds);
  }
  return shots.failed() ? 1 : 0;
}

std::string SceneList(const sky::Scenes& scenes) {
  std::string list;
  for (const sky::BuildEntry& e : scenes.buildList()) list += (list.empty() ? "" : ", ") + e.name;
  return list.empty() ? "none" : list;
}

// The data folder, or nothing after telling the player where it was looked for.
std::optional<std::string> FindData(const sky::CommandLine& cl, const char* argv0) {
  sky::DataDirSearch search;
  search.flag = cl.dataDir;
  if (const char* env = std::getenv(sky::kDataDirEnv); env && *env) search.env = env;
  search.executable = sky::ExecutablePath(argv0);
  search.installedRelative = sky::InstalledDataRelative(SKYRAMP_DATA_RELATIVE);
  search.buildDir = SKYRAMP_BUILD_DIR;
  search.sourceDataDir = SKYRAMP_SOURCE_DATA_DIR;
  sky::DataDirResult found = sky::FindDataDir(search);
  if (found.dir.empty()) {
    std::cerr << "skyramp: cannot start: " << found.error << "\n";
    if (search.flag || search.env) return std::nullopt;  // the message names the one place
    std::cerr << "looked in:\n";
    for (const std::string& place : found.looked) std::cerr << "  " << place << "\n";
    std::cerr << "reinstall the game, or name the data folder with --data DIR or "
              << sky::kDataDirEnv << "\n";
    return std::nullopt;
  }
  sky::Log::Info("data: ", found.dir);
  return found.dir;
}

// A file the game must not touch: said on stderr and, in the window, in a
// message box the player closes before the game quits.
int CannotStart(bool window, const std::string& why) {
  std::cerr << "skyramp: cannot start: " << why << std::endl;
  if (window) sky::device::ShowErrorBox("Skyramp cannot start", why);
  return 1;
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
  if (cl.version) {
    std::cout << "skyramp " << SKYRAMP_VERSION << "\n";
    return 0;
  }
  const std::optional<std::string> dataDir = FindData(cl, argc > 0 ? argv[0] : nullptr);
  if (!dataDir) return 1;

  const bool window = !cl.headless;
  const bool realtime = cl.realtime || window;

  std::unique_ptr<sky::ProfileStore> store;
  // The games service keeps its file beside the profile and, with --fresh, memory only.
  std::unique_ptr<sky::GamesStore> games;
  std::string profileKey = "fresh";
  if (cl.fresh) {
    store = std::make_unique<sky::ProfileStore>();
    sky::Log::Info("profile: fresh, in memory only; nothing will be saved");
    games = sky::GamesStore::InMemory();
  } else {
    const std::string profilePath =
        cl.profilePath ? *cl.profilePath : sky::ProfileStore::DefaultPath();
    store = sky::ProfileStore::Open(profilePath);
    if (store->writtenByNewerVersion()) return CannotStart(window, store->warning());
    if (!store->warning().empty())
      std::cerr << "skyramp: PROFILE WARNING: " << store->warning() << std::endl;
    // Headless runs are automation: playing on without saving would pass a run
    // that lost its progress. The window plays on and shows the warning.
    if (store->inUse() && !window) {
      std::cerr << "skyramp: cannot start: the profile is in use by another Skyramp process "
                   "(use --profile PATH or --fresh)\n";
      return 1;
    }
    // A profile kept in memory keeps its scores in memory too, starting from
    // what the games file beside it holds (none beside a profile with no path).
    const std::string gamesPath =
        profilePath.empty() ? std::string() : sky::GamesStore::PathBeside(profilePath);
    games = store->persistent() ? sky::GamesStore::Open(gamesPath)
                                : sky::GamesStore::ReadInMemory(gamesPath);
    if (games->writtenByNewerVersion()) return CannotStart(window, games->warning());
    profileKey = std::filesystem::path(profilePath).stem().string();
  }
  if (!games->warning().empty())
    std::cerr << "skyramp: GAMES WARNING: " << games->warning() << std::endl;

  sky::RegisterEngineClasses();
  skyramp::RegisterGameClasses();

  sky::WorldOptions options;
  options.assetDir = *dataDir;
  options.store = std::move(store);
  options.games = std::move(games);
  options.profileKey = profileKey;
  options.seed = cl.seed.value_or(0);
  // Real-time runs load scenes in the background as the game would; virtual
  // ones wait for each load so every run repeats frame for frame.
  options.deterministic = !realtime;
  sky::World world(std::move(options));
  // The player is told too, in the window, until they dismiss it.
  if (!world.store().warning().empty()) world.notices().ShowDismissable(world.store().warning());
  {
    // The simulated ad networks: the shipped settings, or the file asked for.
    const std::string path = cl.adSettings ? *cl.adSettings : world.assets().FullPath("settings/ads.json");
    if (cl.adSettings || std::ifstream(path)) {
      if (std::string why = world.ads().settings().LoadFile(path); !why.empty()) {
        std::cerr << "skyramp: --ad-settings: " << why << std::endl;
        if (cl.adSettings) return 2;
      }
    }
  }
  if (!world.localGames().store().warning().empty())
    world.notices().ShowDismissable(world.localGames().store().warning());
  world.localGames().signInFails = cl.gamesSignInFails;
  if (cl.gamesAppMissing)
    world.localDialogs().installedPackages.erase(sky::LocalGamesService::kAppPackage);

  // The window comes up before the first scene, so its sounds and first frame have somewhere to go.
  std::unique_ptr<sky::device::Device> device;
  if (window) {
    sky::device::DeviceOptions dev;
    dev.window.fullscreen = cl.fullscreen;
    dev.window.vsync = cl.vsync;
    dev.window.iconPath = world.assets().FullPath("sprites/icon.png");
    dev.fpsCap = cl.fpsCap;
    device = sky::device::Device::Open(world, dev);
  }
  // Without a window, screenshots are drawn offscreen (GL starts with the first one).
  sky::device::OffscreenCapture offscreen(world);
  // Moving bodies are drawn where the physics interpolates them between ticks.
  if (device) device->SetPoseInterpolator(&world.physics());
  offscreen.SetPoseInterpolator(&world.physics());
  auto screenshot = [&](const std::string& path) {
    return device ? device->Screenshot(path) : offscreen.Screenshot(path);
  };

  sky::Scenes& scenes = world.scenes();
  if (!scenes.LoadBuildList() || scenes.buildList().empty()) {
    std::cerr << "skyramp: cannot start: no usable build list ("
              << world.assets().FullPath("build.json") << "; see the log)\n";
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

  ScreenshotSchedule shots(cl.screenshots, screenshot);
  int code = 0;
  if (cl.script) {
    if (shots.any())
      std::cerr << "skyramp: --screenshot-at is ignored with --script; use the script's "
                   "screenshot command\n";
    sky::Harness harness(driver, std::cout);
    harness.SetScreenshotHook(screenshot);
    harness.SetDriverHook(skyramp::MakeDriverHook(world));
    code = harness.RunFile(*cl.script) ? 0 : 1;
  } else if (device) {
    code = RunWindow(world, *device, shots);
  } else {
    code = RunHeadless(world, driver, shots);
  }
  if (stopRequested) sky::Log::Info("stopped by a signal; saving the profile");
  world.localGames().store().Commit();
  const sky::ExitSave saved = world.store().SaveForExit();
  if (saved != sky::ExitSave::Saved) {
    std::cerr << "skyramp: PROFILE WARNING: this session's progress could not be saved"
              << (saved == sky::ExitSave::Recovered ? "; it is kept beside the profile and merged back at the next start"
                                                    : " and is lost (see the log)")
              << std::endl;
    if (!window && code == 0) code = 1;
  }
  return code;
}
