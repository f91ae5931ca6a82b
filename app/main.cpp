// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "game/settings/language_choice.h"
#include "game/settings/scores_server_setting.h"
#include "game/tracks/DriverHook.h"
#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackCommands.h"
#include "platform/ads.h"
#include "platform/command_line.h"
#include "platform/data_dir.h"
#include "platform/display_settings.h"
#include "platform/engine_classes.h"
#include "platform/frame_driver.h"
#include "platform/games_store.h"
#include "platform/harness.h"
#include "platform/local_games_service.h"
#include "platform/local_native_dialogs.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/scores_server_url.h"
#include "platform/translate.h"
#include "platform/world.h"
#ifdef SKYRAMP_SCORES_CLIENT
#include "server/client/scores_transport.h"
#endif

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

// A harness script: 0 when it passes, 1 when a check fails.
int RunScript(sky::World& world, sky::FrameDriver& driver, const std::string& path,
              const ScreenshotSchedule::Shoot& screenshot) {
  sky::Harness harness(driver, std::cout);
  harness.SetScreenshotHook(screenshot);
  harness.SetDriverHook(skyramp::MakeDriverHook(world));
  return harness.RunFile(path) ? 0 : 1;
}

std::string SceneList(const sky::Scenes& scenes) {
  std::string list;
  for (const sky::BuildEntry& e : scenes.buildList()) list += (list.empty() ? "" : ", ") + e.name;
  return list.empty() ? "none" : list;
}

// The data folder, or nothing after telling the player where it was looked for.
std::optional<std::string> FindData(const sky::CommandLine& cl, const char* argv0) {
  const sky::DataDirSearch search = sky::StandardDataDirSearch(
      cl.dataDir, argv0, SKYRAMP_DATA_RELATIVE, SKYRAMP_BUILD_DIR, SKYRAMP_SOURCE_DATA_DIR);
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

// The catalogues: under the data folder when installed, beside the program in
// the build folder. Until the profile is open the system's language (or
// --language) is shown, so even a message about the profile is in it.
void StartLanguage(const sky::CommandLine& cl, const std::string& dataDir, const char* argv0) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(dataDir) / "locale";
  if (!std::filesystem::is_directory(dir, ec))
    dir = std::filesystem::path(sky::ExecutablePath(argv0)).parent_path() / "locale";
  sky::SetLocaleDir(dir.string());
  skyramp::ApplyLanguageChoice(cl.language.value_or(skyramp::kSystemChoice));
}

// --language wins for the run; else the profile's choice.
void ProfileLanguage(const sky::CommandLine& cl, const sky::ProfileStore& store) {
  if (cl.language) return;
  const std::string choice = skyramp::StoredLanguageChoice(store);
  if (choice != skyramp::kSystemChoice) skyramp::ApplyLanguageChoice(choice);
}

// A file the game must not touch, or no window to play in: said on stderr
// and, where a display exists, in a
// message box the player closes before the game quits.
int CannotStart(bool window, const std::string& why) {
  std::cerr << "skyramp: cannot start: " << why << std::endl;
  if (window) sky::device::ShowErrorBox(sky::Tr("Skyramp cannot start"), why);
  return 1;
}

// Set when the game cannot go on: the status main() exits with.
using Exit = std::optional<int>;

// The command line; --help and --version are answered here.
Exit ReadCommandLine(int argc, char** argv, sky::CommandLine& cl) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  std::optional<sky::CommandLine> parsed = sky::ParseCommandLine(args, error);
  if (!parsed) {
    std::cerr << "skyramp: " << error << "\n" << sky::CommandLineUsage();
    return 2;
  }
  cl = std::move(*parsed);
  // The terminal shows info and up; SKYRAMP_LOG or --verbose (which wins) choose otherwise.
  if (const char* env = std::getenv("SKYRAMP_LOG"); env && *env) {
    sky::LogLevel level;
    if (sky::ParseLogLevel(env, level))
      sky::Log::SetEchoLevel(level);
    else
      sky::Log::Warn("SKYRAMP_LOG=", env, " is not a log level (debug, info, warning or error); ignored");
  }
  if (cl.verbose) sky::Log::SetEchoLevel(sky::LogLevel::Debug);
  if (cl.help) {
    std::cout << sky::CommandLineUsage();
    return 0;
  }
  if (cl.version) {
    std::cout << "skyramp " << SKYRAMP_VERSION << "\n";
    return 0;
  }
  return std::nullopt;
}

// The folder of the player's tracks: beside the profile file; none for a
// profile kept in memory.
std::optional<std::filesystem::path> TracksFolder(const sky::CommandLine& cl) {
  if (cl.fresh || (cl.profilePath && cl.profilePath->empty())) return std::nullopt;
  return skyramp::MyTracks::FolderBeside(cl.profilePath ? *cl.profilePath
                                                        : sky::ProfileStore::DefaultPath());
}

// --export-track and --import-track: done without a window or a world, 0 or 1
// with the message.
int RunTrackCommand(const sky::CommandLine& cl, const std::string& dataDir) {
  const std::optional<std::filesystem::path> folder = TracksFolder(cl);
  if (cl.importTrack && !folder) {
    std::cerr
        << "skyramp: --import-track: a profile kept in memory has no tracks folder to add to\n";
    return 1;
  }
  const skyramp::TrackCommandResult r =
      cl.exportLevel ? skyramp::ExportTrack(dataDir, folder, *cl.exportLevel, *cl.exportFile)
                     : skyramp::ImportTrack(*folder, *cl.importTrack);
  (r.ok ? std::cout : std::cerr) << "skyramp: "
                                 << (cl.exportLevel ? "--export-track: " : "--import-track: ")
                                 << r.message << std::endl;
  return r.ok ? 0 : 1;
}

// A temporary folder for the tracks of a --fresh run, removed at exit: nothing is kept.
class ScratchTracks {
 public:
  ScratchTracks() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "skyramp-tracks-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ScratchTracks(const ScratchTracks&) = delete;
  ScratchTracks& operator=(const ScratchTracks&) = delete;
  ~ScratchTracks() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// The player's tracks are read once at start, so a bad file is told about
// then (in the log and on screen) and skipped; it is never changed.
void OpenPlayerTracks(sky::World& world, const std::filesystem::path& folder) {
  skyramp::MyTracks::SetRunFolder(folder);
  if (folder.empty()) return;
  skyramp::MyTracks tracks(folder);
  std::vector<std::string> skipped;
  const size_t good = tracks.Load(&skipped).size();
  sky::Log::Info("tracks: ", folder.string(), " (", good, good == 1 ? " track)" : " tracks)");
  // A folder of broken files is told in a few notices, not one for each.
  constexpr size_t kShown = 3;
  for (size_t i = 0; i < skipped.size(); ++i) {
    sky::Log::Warn("tracks: skipped ", skipped[i]);
    if (i < kShown)
      world.notices().ShowDismissable(sky::Tr("A track file was skipped: ") + skipped[i]);
  }
  if (skipped.size() > kShown) {
    const unsigned long more = skipped.size() - kShown;
    std::string text = sky::TrN("One more track file was skipped (the log names it)",
                                "%d more track files were skipped (the log names them)", more);
    if (const size_t at = text.find("%d"); at != std::string::npos)
      text.replace(at, 2, std::to_string(more));
    world.notices().ShowDismissable(text);
  }
}

// The profile and the games service's file, which lives beside it.
struct Stores {
  std::unique_ptr<sky::ProfileStore> profile;
  std::unique_ptr<sky::GamesStore> games;
  std::string profileKey = "fresh";
};

Exit OpenStores(const sky::CommandLine& cl, bool window, Stores& out) {
  if (cl.fresh) {
    out.profile = std::make_unique<sky::ProfileStore>();
    sky::Log::Info("profile: fresh, in memory only; nothing will be saved");
    out.games = sky::GamesStore::InMemory();
  } else {
    const std::string profilePath =
        cl.profilePath ? *cl.profilePath : sky::ProfileStore::DefaultPath();
    out.profile = sky::ProfileStore::Open(profilePath);
    sky::ProfileStore& store = *out.profile;
    if (store.writtenByNewerVersion()) return CannotStart(window, store.warning());
    if (!store.warning().empty())
      std::cerr << "skyramp: PROFILE WARNING: " << store.warning() << std::endl;
    // Headless runs are automation: playing on without saving would pass a run
    // that lost its progress. The window plays on and shows the warning.
    if (store.inUse() && !window) {
      std::cerr << "skyramp: cannot start: the profile is in use by another Skyramp process "
                   "(use --profile PATH or --fresh)\n";
      return 1;
    }
    // A profile kept in memory keeps its scores in memory too, starting from
    // what the games file beside it holds (none beside a profile with no path).
    const std::string gamesPath =
        profilePath.empty() ? std::string() : sky::GamesStore::PathBeside(profilePath);
    out.games = store.persistent() ? sky::GamesStore::Open(gamesPath)
                                   : sky::GamesStore::ReadInMemory(gamesPath);
    if (out.games->writtenByNewerVersion()) return CannotStart(window, out.games->warning());
    out.profileKey = std::filesystem::path(profilePath).stem().string();
  }
  if (!out.games->warning().empty())
    std::cerr << "skyramp: GAMES WARNING: " << out.games->warning() << std::endl;
  return std::nullopt;
}

sky::WorldOptions MakeWorldOptions(const sky::CommandLine& cl, const std::string& dataDir,
                                   bool realtime, Stores stores) {
  sky::WorldOptions options;
  options.assetDir = dataDir;
  options.store = std::move(stores.profile);
  options.games = std::move(stores.games);
  options.profileKey = stores.profileKey;
  options.seed = cl.seed.value_or(0);
  // Real-time runs load scenes in the background as the game would; virtual
  // ones wait for each load so every run repeats frame for frame.
  options.deterministic = !realtime;
  return options;
}

// The scores server: the profile's, or --scores-server's for this run
// (empty: none). Offline without one.
void ConnectScoresServer(sky::World& world, const sky::CommandLine& cl) {
#ifdef SKYRAMP_SCORES_CLIENT
  sky::ScoresSync::Options options;
  options.version = SKYRAMP_VERSION;
  world.localGames().SetScoresTransport(skyramp::server::MakeHttpScoresTransport,
                                        std::move(options));
#endif
  skyramp::settings::commandLineScoresServer = cl.scoresServer;
  skyramp::settings::ApplyScoresServer(world);
}

// The store warnings shown to the player, the simulated ad networks and the
// games service set up as the command line asks.
Exit SetUpServices(sky::World& world, const sky::CommandLine& cl) {
  // The player is told too, in the window, until they dismiss it.
  if (!world.store().warning().empty()) world.notices().ShowDismissable(world.store().warning());
  // The simulated ad networks: the shipped settings, or the file asked for.
  const std::string path =
      cl.adSettings ? *cl.adSettings : world.assets().FullPath("settings/ads.json");
  if (cl.adSettings || std::ifstream(path)) {
    if (std::string why = world.ads().settings().LoadFile(path); !why.empty()) {
      std::cerr << "skyramp: --ad-settings: " << why << std::endl;
      if (cl.adSettings) return 2;
    }
  }
  if (!world.localGames().store().warning().empty())
    world.notices().ShowDismissable(world.localGames().store().warning());
  world.localGames().signInFails = cl.gamesSignInFails;
  if (cl.gamesAppMissing)
    world.localDialogs().installedPackages.erase(sky::LocalGamesService::kAppPackage);
  ConnectScoresServer(world, cl);
  return std::nullopt;
}

// The game's window, or nothing after saying why it could not open: a game
// nobody can see must not run on.
std::unique_ptr<sky::device::Device> OpenWindow(sky::World& world, const sky::CommandLine& cl) {
  sky::device::DeviceOptions dev;
  dev.window.fullscreen = cl.fullscreen;
  dev.window.vsync = cl.vsync;
  dev.window.iconPath = world.assets().FullPath("sprites/icon.png");
  dev.fpsCap = cl.fpsCap;
  std::string why;
  std::unique_ptr<sky::device::Device> device = sky::device::Device::Open(world, dev, why);
  if (!device)
    CannotStart(true, why + sky::Tr(". Run with --headless to play without a window (for scripts and "
                                    "automation)."));
  return device;
}

// The stored display and reading choices, the command line's winning for this
// run (the profile keeps the stored ones).
void ApplyStoredSettings(sky::World& world, const sky::CommandLine& cl) {
  const std::string refused = world.display().Apply(
      sky::WithOverrides(sky::ReadDisplaySettings(world.store()), sky::DisplayOverridesOf(cl)));
  if (!refused.empty()) world.notices().Show(refused);
  world.reading() = sky::ReadReadingSettings(world.store());
}

// The scene asked for with --scene, or the first of the build list.
Exit LoadFirstScene(sky::World& world, const sky::CommandLine& cl) {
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
  return std::nullopt;
}

// Commits the scores and the profile; a headless run whose progress is not
// saved fails.
int SaveAtExit(sky::World& world, bool window, int code) {
  if (stopRequested)
    sky::Log::Info(world.store().persistent() ? "stopped by a signal; saving the profile"
                                              : "stopped by a signal");
  world.localGames().store().Commit();
  const sky::ExitSave saved = world.store().SaveForExit();
  if (saved != sky::ExitSave::Saved) {
    std::cerr << "skyramp: PROFILE WARNING: this session's progress could not be saved"
              << (saved == sky::ExitSave::Recovered
                      ? "; it is kept beside the profile and merged back at the next start"
                      : " and is lost (see the log)")
              << std::endl;
    if (!window && code == 0) code = 1;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  sky::CommandLine cl;
  if (Exit exit = ReadCommandLine(argc, argv, cl)) return *exit;
  const std::optional<std::string> dataDir = FindData(cl, argc > 0 ? argv[0] : nullptr);
  if (!dataDir) return 1;
  StartLanguage(cl, *dataDir, argc > 0 ? argv[0] : nullptr);
  if (cl.exportLevel || cl.importTrack) return RunTrackCommand(cl, *dataDir);
  const bool window = !cl.headless;
  const bool realtime = cl.realtime || window;

  Stores stores;
  if (Exit exit = OpenStores(cl, window, stores)) return *exit;
  sky::RegisterEngineClasses();
  skyramp::RegisterGameClasses();
  sky::World world(MakeWorldOptions(cl, *dataDir, realtime, std::move(stores)));
  ProfileLanguage(cl, world.store());
  if (Exit exit = SetUpServices(world, cl)) return *exit;
  std::optional<ScratchTracks> scratch;
  if (cl.fresh) scratch.emplace();
  OpenPlayerTracks(world,
                   scratch ? scratch->dir() : TracksFolder(cl).value_or(std::filesystem::path()));

  // The window comes up before the first scene, so its sounds and first frame have somewhere to go.
  std::unique_ptr<sky::device::Device> device = window ? OpenWindow(world, cl) : nullptr;
  if (window && !device) return 1;
  ApplyStoredSettings(world, cl);
  // Without a window, screenshots are drawn offscreen (GL starts with the first one).
  sky::device::OffscreenCapture offscreen(world);
  // Moving bodies are drawn where the physics interpolates them between ticks.
  if (device) device->SetPoseInterpolator(&world.physics());
  offscreen.SetPoseInterpolator(&world.physics());
  auto screenshot = [&](const std::string& path) {
    return device ? device->Screenshot(path) : offscreen.Screenshot(path);
  };
  if (Exit exit = LoadFirstScene(world, cl)) return *exit;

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
    code = RunScript(world, driver, *cl.script, screenshot);
  } else if (device) {
    code = RunWindow(world, *device, shots);
  } else {
    code = RunHeadless(world, driver, shots);
  }
  return SaveAtExit(world, window, code);
}
