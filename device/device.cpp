// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the desktop device with its fallbacks, frame pacing, and the
// offscreen capture of headless runs.
#include "device/device.h"

#include <time.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/display_settings.h"
#include "platform/input_router.h"
#include "platform/log.h"
#include "platform/world.h"

namespace sky::device {
namespace {

// Set while static objects are initialised, so it gives a slightly late but usable start time when
// the process table cannot be read.
const auto kLoaded = std::chrono::steady_clock::now();

}  // namespace

double ProcessAgeMs() {
  // Field 22 of /proc/self/stat: start time in clock ticks after boot.
  std::ifstream in("/proc/self/stat");
  std::string stat;
  std::getline(in, stat);
  // The program's name stands in brackets as field 2 and may itself hold spaces or brackets, so
  // the count starts after the last one. Skipping two characters lands on field 3, where the loop
  // begins.
  const size_t close = stat.rfind(')');
  timespec now{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    for (int i = 3; i <= 22 && fields >> f; ++i) {
      if (i == 22) {
        const double ticks = std::stod(f);
        // With 100 ticks a second, 5000 ticks is 50000 ms after boot; a boot clock of 50.25 s then
        // gives an age of 250 ms.
        const double startMs = ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
      }
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kLoaded)
      .count();
}

// Only a missing window makes this return null. A failed sound output also writes to `why`, so
// callers must test the pointer, not the text.
std::unique_ptr<Device> Device::Open(World& world, const DeviceOptions& options, std::string& why) {
  auto window = WindowSurface::Open(options.window, why);
  if (!window) return nullptr;
  std::unique_ptr<Device> d(new Device(world));
  d->options_ = options;
  d->window_ = std::move(window);
  Log::Info("render: ", d->window_->description(),
            d->window_->vsync() ? ", vsync on" : ", vsync off");
  d->renderer_ = std::make_unique<GlRenderer>(*d->window_, world.assets().dir());
  d->renderer_->OnFirstFrame(
      [] { Log::Debug("render: first frame shown ", int(ProcessAgeMs()), " ms after start"); });
  d->input_ = std::make_unique<SdlInput>(d->window_.get());
  // The callback keeps a plain pointer to the device, which stays valid when the unique_ptr is
  // returned because the object itself does not move.
  d->input_->OnFocus([dev = d.get()](bool focused) { dev->FocusChanged(focused); });
  d->renderer_->SetPointerRouter(&world.inputRouter().pointers());
  world.SetRenderer(d->renderer_.get());
  world.SetInputSource(d->input_.get());
  world.display().SetDevice(d.get());
  if (options.audio) {
    d->audio_ = SdlAudioOutput::Open(why);
    if (d->audio_) {
      world.audio().SetOutput(d->audio_.get());
      Log::Info("sound: ", d->audio_->sampleRate(), " Hz on the \"", d->audio_->driver(),
                "\" driver");
    } else {
      Log::Warn("sound: ", why, "; the game plays silently");
    }
  }
  return d;
}

// The world holds plain pointers to these parts, so they are taken back before the members go. The
// members then die in reverse order, the renderer before the window it draws to.
Device::~Device() {
  world_.SetRenderer(nullptr);
  world_.SetInputSource(nullptr);
  world_.display().SetDevice(nullptr);
  if (audio_) world_.audio().SetOutput(nullptr);
}

bool Device::SetMode(const DisplayMode& mode, std::string& why) {
  if (!window_->SetMode(mode, why)) return false;
  Log::Info("display: ", WindowModeName(mode.window),
            mode.window == WindowMode::Fullscreen ? " at " + SizeName(mode.size) : std::string());
  return true;
}

void Device::FocusChanged(bool focused) {
  AudioMixer& mixer = world_.audio();
  // A second focus loss in a row is ignored; otherwise pausedBefore_ would record our own pause
  // and the sound would stay off afterwards.
  if (!focused && !pausedByFocus_) {
    pausedBefore_ = mixer.paused();
    mixer.SetPaused(true);
    pausedByFocus_ = true;
  } else if (focused && pausedByFocus_) {
    // Only undo our own pause; the game may have paused meanwhile.
    if (mixer.paused()) mixer.SetPaused(pausedBefore_);
    pausedByFocus_ = false;
  }
}

std::string Device::Screenshot(const std::string& path) {
  return renderer_->Screenshot(world_, path, window_->drawableSize());
}

void Device::SetPoseInterpolator(const PoseInterpolator* poses) {
  renderer_->SetPoseInterpolator(poses);
}

float Device::Pace() {
  using namespace std::chrono;
  int cap = options_.fpsCap > 0 ? options_.fpsCap : (window_->vsync() ? 0 : 60);
  // A minimised window swaps without waiting for the display; do not spin.
  if (window_->minimised()) cap = 30;
  auto now = steady_clock::now();
  if (!paced_) {
    paced_ = true;
    last_ = next_ = now;
    return 1.0f / 60.0f;
  }
  if (cap > 0) {
    // The deadline moves on from the previous deadline, not from now, so late wake-ups do not add
    // up. At a cap of 60 it advances 16.7 ms; a frame 20 ms late keeps its deadline and the next
    // ones wait less.
    next_ += duration_cast<steady_clock::duration>(duration<double>(1.0 / cap));
    if (next_ > now)
      std::this_thread::sleep_until(next_);
    else if (now - next_ > milliseconds(250))
      next_ = now;  // after a stall, pace from here instead of racing
    now = steady_clock::now();
  }
  // The time includes the sleep and is not limited: a two second stall returns about 2.0.
  const float dt = duration<float>(now - last_).count();
  last_ = now;
  return dt;
}

// ---------------------------------------------------------------------------

OffscreenCapture::OffscreenCapture(World& world, glm::ivec2 size) : world_(world), size_(size) {}

// The renderer goes first because it was built on the surface and its GL objects belong to that
// context.
OffscreenCapture::~OffscreenCapture() {
  renderer_.reset();
  surface_.reset();
}

GlRenderer* OffscreenCapture::renderer() {
  // A failed start is remembered, so later calls return null without another try or log line.
  if (renderer_ || failed_) return renderer_.get();
  surface_ = OpenOffscreenSurface(why_);
  if (!surface_) {
    failed_ = true;
    Log::Error("render: no offscreen GL context (", why_, "); screenshots cannot be taken");
    return nullptr;
  }
  Log::Info("render: ", surface_->description());
  renderer_ = std::make_unique<GlRenderer>(*surface_, world_.assets().dir());
  renderer_->SetPoseInterpolator(poses_);
  return renderer_.get();
}

void OffscreenCapture::SetPoseInterpolator(const PoseInterpolator* poses) {
  // Kept even before GL starts, since renderer() hands it to the renderer it creates.
  poses_ = poses;
  if (renderer_) renderer_->SetPoseInterpolator(poses);
}

std::string OffscreenCapture::Screenshot(const std::string& path) {
  GlRenderer* r = renderer();
  if (!r) return "no offscreen GL context (" + why_ + ")";
  surface_->MakeCurrent();
  return r->Screenshot(world_, path, size_);
}

}  // namespace sky::device
