// SPDX-License-Identifier: GPL-3.0-or-later
// The device as a whole: the window path on SDL's offscreen driver, sound on
// the dummy driver, the generated clips, the window options on the command
// line, and screenshots taken by the built binary.
#include "device/device.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/image_io.h"
#include "device/sdl_audio.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/command_line.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// No display and no sound card here, whatever the environment says.
void UseHeadlessDrivers() {
  // SDL picks its driver when a subsystem starts, so the hint only helps before that; if an
  // earlier test has it running, the driver in use stays.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (!SDL_WasInit(SDL_INIT_AUDIO)) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

// Window events wait in SDL's queue until the world's next frame reads them, so each push needs a
// Frame() before its check.
TEST(DeviceWindow, OpensDrawsPausesSoundWhileUnfocusedAndDrawsNothingMinimised) {
  UseHeadlessDrivers();
  auto world = skytest::MakeWorld();
  sky::device::DeviceOptions options;
  options.window.size = {640, 360};
  std::string why;
  auto device = sky::device::Device::Open(*world, options, why);
  if (!device) GTEST_SKIP() << "SDL cannot open even an offscreen window here: " << why;
  ASSERT_TRUE(device->renderer().ok());
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));
  skytest::RunFor(*world, 0.5);
  // Half a second at 60 frames a second is 30 frames, each drawn once; loading the scene adds
  // none.
  EXPECT_EQ(device->renderer().framesDrawn(), 30);
  const std::string shot = skytest::TempDir() + "/window.png";
  // Screenshot() returns the reason for a failure, so an empty string means success.
  ASSERT_EQ(device->Screenshot(shot), "");
  std::vector<uint8_t> rgba;
  glm::ivec2 size;
  ASSERT_TRUE(sky::device::ReadPng(shot, rgba, size, why)) << why;
  // Compared with the drawable size, not with 640x360, because on a scaled display a window can
  // have more pixels than its nominal size.
  EXPECT_EQ(size, device->window().drawableSize());

  // Focus lost: the mixer pauses; back: it plays again, unless the game paused it meanwhile.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // SDL_PushEvent copies the event into the queue, so e can be changed and pushed again at once.
  SDL_PushEvent(&e);
  world->Frame(1.0f / 60.0f);
  EXPECT_TRUE(world->audio().paused());
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  world->Frame(1.0f / 60.0f);
  EXPECT_FALSE(world->audio().paused());
  // Set before the focus goes, so the return of focus must undo no more than the pause that losing
  // it brought.
  world->audio().SetPaused(true);  // the game's own pause survives a focus round trip
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  world->Frame(1.0f / 60.0f);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  world->Frame(1.0f / 60.0f);
  EXPECT_TRUE(world->audio().paused());

  // Minimised: no frame is drawn until the window is back.
  const int drawn = device->renderer().framesDrawn();
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
  world->Frame(1.0f / 60.0f);
  world->Frame(1.0f / 60.0f);
  EXPECT_TRUE(world->minimised());
  EXPECT_EQ(device->renderer().framesDrawn(), drawn);
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  SDL_PushEvent(&e);
  world->Frame(1.0f / 60.0f);
  EXPECT_FALSE(world->minimised());
  // Exactly one more than before: the two frames skipped while minimised are not made up later.
  EXPECT_EQ(device->renderer().framesDrawn(), drawn + 1);

  // Destroyed while the world still lives, so the frame that follows shows the world has let go of
  // what the device gave it.
  device.reset();
  world->Frame(1.0f / 60.0f);  // the world runs on without its device
}

TEST(DeviceSound, TheDummyDeviceTakesTheMixAndKeepsItShort) {
  UseHeadlessDrivers();
  std::string why;
  auto out = sky::device::SdlAudioOutput::Open(why);
  ASSERT_TRUE(out) << why;
  EXPECT_GT(out->sampleRate(), 0);
  auto world = skytest::MakeWorld();
  // The world gets a plain pointer and out keeps the ownership, so the pointer is taken back
  // before the test ends.
  world->audio().SetOutput(out.get());
  ASSERT_TRUE(world->scenes().LoadNow("Splash"));  // its music starts on its own
  // Frames made far faster than the device plays them: the queue stays short.
  skytest::RunFor(*world, 3.0);
  // Three seconds of sound are mixed in far less real time. With under 0.2 s allowed to wait, the
  // surplus has to be dropped, and the counter must show it.
  EXPECT_LT(out->queuedSeconds(), 0.2);
  EXPECT_GT(out->framesDropped(), 0u);
  world->audio().SetOutput(nullptr);
}

TEST(DeviceSound, ClipsAreSmallMonoAndTheLoopsJoinUp) {
  sky::AssetCache assets("");
  const struct {
    const char* name;
    bool loops;
    float minSeconds, maxSeconds;
    // clang-format off
  } clips[] = {{"click", false, 0.02f, 0.2f},    {"coin", false, 0.2f, 0.8f},
               {"star", false, 0.4f, 1.5f},      {"jingle", false, 1.0f, 3.0f},
               {"nitro", false, 0.5f, 2.0f},     {"engine_hatchback", true, 0.5f, 2.0f},
               {"engine_saloon", true, 0.5f, 2.0f}, {"engine_muscle", true, 0.5f, 2.0f},
               {"engine_sports", true, 0.5f, 2.0f}, {"engine_pickup", true, 0.5f, 2.0f},
               {"engine_buggy", true, 0.5f, 2.0f},  {"engine_suv", true, 0.5f, 2.0f},
               {"music_loop", true, 4.0f, 10.0f}};
  // clang-format on
  for (const auto& c : clips) {
    const std::string path = std::string("sounds/") + c.name + ".wav";
    const sky::AudioClip* clip = assets.LoadClip(path);
    ASSERT_NE(clip, nullptr) << path;
    EXPECT_EQ(clip->sampleRate, 22050) << path;
    EXPECT_GE(clip->length(), c.minSeconds) << path;
    EXPECT_LE(clip->length(), c.maxSeconds) << path;
    // Samples 0, 0.3, 0.1 would give a peak of 0.3 and a step of 0.3, the largest jump between two
    // neighbours.
    float peak = 0.0f, step = 0.0f;
    const std::vector<float>& s = clip->samples;
    for (size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::fabs(s[i]));
      // The first sample has no neighbour before it, and i - 1 would wrap round at zero.
      if (i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
    }
    // The peak must lie between 0.5 and 0.99: loud enough to hear, yet short of full scale at 1.0,
    // where a wave gets cut flat.
    EXPECT_GT(peak, 0.5f) << path;
    EXPECT_LT(peak, 0.99f) << path << " clips";
    // A loop's last sample runs into its first no harder than any two neighbours do.
    if (c.loops) {
      // A larger jump at the seam would be heard as a click on every repeat. With a step of 0.05,
      // an end at 0.10 and a start at 0.12 pass.
      EXPECT_LE(std::fabs(s.back() - s.front()), step) << path;
    }
    // The limit is 409600 bytes. A 16-bit mono clip at 22050 Hz takes 44100 bytes a second, so it
    // would reach that at about 9.3 s.
    EXPECT_LT(fs::file_size(assets.FullPath(path)), 400u * 1024u) << path;
  }
}

TEST(DeviceSound, TheCommittedClipsAreWhatTheToolMakes) {
  const fs::path tool = fs::path(SKYRAMP_TEST_DIR).parent_path() / "tools" / "make_sounds.py";
  if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const std::string out = skytest::TempDir() + "/sounds";
  // The tool writes its clips into a temporary folder, so the committed ones stay untouched. Its
  // error output is not redirected and still shows when it fails.
  ASSERT_EQ(std::system(("python3 " + tool.string() + " " + out + " >/dev/null").c_str()), 0);
  sky::AssetCache assets("");
  // Goes by the files the tool has just made: each needs a committed twin with the same bytes, so
  // a change to the tool's output means committing new clips too.
  for (const auto& f : fs::directory_iterator(out)) {
    const fs::path committed = assets.FullPath("sounds/" + f.path().filename().string());
    ASSERT_TRUE(fs::exists(committed)) << committed;
    std::ifstream a(f.path(), std::ios::binary), b(committed, std::ios::binary);
    const std::string made((std::istreambuf_iterator<char>(a)), {});
    const std::string kept((std::istreambuf_iterator<char>(b)), {});
    // EXPECT_TRUE on the comparison keeps a mismatch from printing the bytes of both files, as
    // EXPECT_EQ would.
    EXPECT_TRUE(made == kept) << committed << " differs from what tools/make_sounds.py makes";
  }
}

TEST(DeviceCommandLine, WindowOptionsAndScreenshots) {
  std::string error;
  // Both ways of giving a value are used, "--option value" and "--option=value". The time ends at
  // the first colon, so "1:a:b.png" is second 1 and the file a:b.png.
  auto cl = sky::ParseCommandLine({"--fullscreen", "--fps-cap", "30", "--no-vsync",
                                   "--screenshot-at", "7.5:main.png", "--screenshot-at=1:a:b.png"},
                                  error);
  ASSERT_TRUE(cl) << error;
  EXPECT_TRUE(cl->fullscreen);
  EXPECT_FALSE(cl->vsync);
  EXPECT_EQ(cl->fpsCap, 30);
  ASSERT_EQ(cl->screenshots.size(), 2u);  // in time order; the file name may hold a colon
  // Given second on the command line, but 1.0 comes before 7.5.
  EXPECT_EQ(cl->screenshots[0].seconds, 1.0);
  EXPECT_EQ(cl->screenshots[0].path, "a:b.png");
  EXPECT_EQ(cl->screenshots[1].path, "main.png");
  auto plain = sky::ParseCommandLine({}, error);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->vsync && !plain->fullscreen && plain->fpsCap == 0);

  const struct {
    std::vector<std::string_view> args;
    const char* message;
  } refused[] = {
      {{"--screenshot-at", "soon:a.png"}, "--screenshot-at needs SECONDS:FILE"},
      {{"--screenshot-at", "-1:a.png"}, "--screenshot-at needs SECONDS:FILE"},
      {{"--screenshot-at", "2:"}, "--screenshot-at needs SECONDS:FILE"},
      {{"--fps-cap", "fast"}, "--fps-cap needs a whole number"},
      {{"--fps-cap", "5000"}, "--fps-cap needs a whole number"},
      {{"--fullscreen", "--fullscreen"}, "--fullscreen is given more than once"},
      {{"--headless", "--fullscreen"}, "--fullscreen needs the window"},
      {{"--headless", "--fps-cap", "30"}, "--fps-cap needs the window"},
  };
  for (const auto& r : refused) {
    // Several rows expect the same message, so text left from the row before could pass for this
    // one's.
    error.clear();
    EXPECT_FALSE(sky::ParseCommandLine(r.args, error)) << r.message;
    EXPECT_NE(error.find(r.message), std::string::npos) << error;
  }
}

// The built game, headless: screenshots at given times, then it ends on its own.
int RunGame(const std::string& args, std::string& log) {
  const std::string logPath = skytest::TempDir() + "/run.log";
  // The two driver settings hold for this one command. args goes to the shell as it stands, so
  // paths in it must hold no spaces or shell characters.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          std::string(SKYRAMP_BINARY) + " --headless --fresh --seed 1 " + args +
                          " >" + logPath + " 2>&1 </dev/null";
  // std::system waits for the game to end, so the log is complete when it is read below.
  const int status = std::system(cmd.c_str());
  std::ifstream in(logPath);
  log.assign((std::istreambuf_iterator<char>(in)), {});
  // A run ended by a signal gives -1, which matches neither the 0 nor the 1 the tests expect, so a
  // crash is not taken for an orderly failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DeviceScreenshots, TheGameSavesTheSplashAndTheMainMenu) {
  const std::string dir = skytest::TempDir();
  std::string log;
  ASSERT_EQ(
      RunGame("--screenshot-at 1:" + dir + "/splash.png --screenshot-at 7.5:" + dir + "/main.png",
              log),
      0)
      << log;
  for (const char* name : {"splash", "main"}) {
    std::vector<uint8_t> rgba;
    glm::ivec2 size;
    std::string why;
    ASSERT_TRUE(sky::device::ReadPng(dir + "/" + name + ".png", rgba, size, why)) << why << log;
    EXPECT_EQ(size, glm::ivec2(1280, 720));
    // The first bytes of the buffer are the red, green and blue of the pixel at row 0, column 0.
    if (std::string(name) == "splash") {  // the splash's blue in the corner
      EXPECT_TRUE(rgba[0] == 0x2E && rgba[1] == 0x8B && rgba[2] == 0xDA) << log;
    }
  }
  // The second picture is checked for its size alone; the log is what shows that the run reached
  // Main.
  EXPECT_NE(log.find("scene Main"), std::string::npos) << log;
}

TEST(DeviceScreenshots, TheGameSavesADrivingLevel) {
  const std::string shot = skytest::TempDir() + "/track.png";
  std::string log;
  ASSERT_EQ(RunGame("--scene TestTrack --screenshot-at 2:" + shot, log), 0) << log;
  std::vector<uint8_t> rgba;
  glm::ivec2 size;
  std::string why;
  ASSERT_TRUE(sky::device::ReadPng(shot, rgba, size, why)) << why << log;
  // Row 4, column 640 of a picture 1280 wide with four bytes a pixel: (4 * 1280 + 640) * 4 = byte
  // 23040, near the top in the middle.
  const uint8_t* top = &rgba[(4 * 1280 + 640) * 4];
  // Sky is taken to be a pixel whose blue exceeds its red by more than 40, which allows for
  // shading where an exact colour would not.
  EXPECT_GT(int(top[2]), int(top[0]) + 40) << "no sky above the track";
}

TEST(DeviceScreenshots, AScriptCanTakeOne) {
  const std::string shot = skytest::TempDir() + "/scripted.png";
  const std::string script =
      skytest::WriteTempFile("shot.skr", "frames 3\nscreenshot " + shot + "\n");
  std::string log;
  ASSERT_EQ(RunGame("--script " + script, log), 0) << log;
  EXPECT_TRUE(fs::exists(shot)) << log;
}

TEST(DeviceScreenshots, AShotThatCannotBeWrittenFailsTheRunAndNamesThePath) {
  // On Linux /dev/full opens without trouble and refuses the data with "no space left", so the
  // failure shows up only when writing or closing.
  const std::string script = skytest::WriteTempFile("full.skr", "frames 3\nscreenshot /dev/full\n");
  // Here the folder does not exist, so the file cannot even be opened.
  const std::string missing = skytest::TempDir() + "/no/such/folder/shot.png";
  const struct {
    std::string args;
    std::string path;
  } cases[] = {
      {"--screenshot-at 0.5:/dev/full", "/dev/full"},  // the disk fills: a short write
      {"--script " + script, "/dev/full"},
      {"--screenshot-at 0.5:" + missing, missing},
  };
  for (const auto& c : cases) {
    std::string log;
    // Exactly 1, so neither a run that hides the failure (0) nor a crash (-1) passes.
    EXPECT_EQ(RunGame(c.args, log), 1) << c.args << "\n" << log;
    EXPECT_NE(log.find("cannot write " + c.path), std::string::npos) << log;
  }
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
