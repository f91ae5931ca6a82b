// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop device: a window with the GL renderer, SDL input and the SDL
// sound output, installed on a World. Without a window there is no device
// (the caller says why and stops); no sound card logs one line and the game
// plays silently. Headless runs take screenshots through OffscreenCapture.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "device/gl_renderer.h"
#include "device/gl_surface.h"
#include "device/sdl_audio.h"
#include "device/sdl_input.h"
#include "platform/display_settings.h"

namespace sky {
class PoseInterpolator;
class World;
}  // namespace sky

namespace sky::device {

struct DeviceOptions {
  WindowOptions window;
  int fpsCap = 0;  // frames per second at most; 0: the display's rate (60 without vsync)
  bool audio = true;
};

class Device : public DisplayDevice {
 public:
  // Null, and `why` says which video driver was tried and what failed, when
  // no window with a GL ES 3 context opens.
  static std::unique_ptr<Device> Open(World& world, const DeviceOptions& options, std::string& why);
  ~Device() override;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Renders the world as it is now at the window's size into a PNG; empty on success.
  std::string Screenshot(const std::string& path);
  // Waits for the frame cap, then returns the real seconds since the last call.
  float Pace();
  void SetPoseInterpolator(const PoseInterpolator* poses);

  // The display choices (the world's Display calls these).
  std::vector<glm::ivec2> FullscreenSizes() override { return window_->FullscreenSizes(); }
  bool SetMode(const DisplayMode& mode, std::string& why) override;
  void SetVsync(bool on) override { window_->SetVsync(on); }
  void SetFrameCap(int fps) override { options_.fpsCap = fps; }

  WindowSurface& window() { return *window_; }
  GlRenderer& renderer() { return *renderer_; }
  SdlInput& input() { return *input_; }
  bool hasSound() const { return audio_ != nullptr; }

 private:
  explicit Device(World& world) : world_(world) {}
  void FocusChanged(bool focused);

  World& world_;
  DeviceOptions options_;
  std::unique_ptr<WindowSurface> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<SdlAudioOutput> audio_;
  bool pausedByFocus_ = false;
  bool pausedBefore_ = false;
  bool paced_ = false;
  std::chrono::steady_clock::time_point last_, next_;
};

// Offscreen frames of a headless world, for screenshots. GL starts the first
// time a frame is asked for, so runs without screenshots never touch it.
class OffscreenCapture {
 public:
  explicit OffscreenCapture(World& world, glm::ivec2 size = {1280, 720});
  ~OffscreenCapture();
  OffscreenCapture(const OffscreenCapture&) = delete;
  OffscreenCapture& operator=(const OffscreenCapture&) = delete;

  std::string Screenshot(const std::string& path);
  // The renderer, started if need be; null when GL cannot start (said once in the log).
  GlRenderer* renderer();
  void SetPoseInterpolator(const PoseInterpolator* poses);
  glm::ivec2 size() const { return size_; }

 private:
  World& world_;
  glm::ivec2 size_;
  const PoseInterpolator* poses_ = nullptr;
  std::unique_ptr<GlSurface> surface_;
  std::unique_ptr<GlRenderer> renderer_;
  bool failed_ = false;
  std::string why_;
};

// Milliseconds since this process started (from the system's process table
// where there is one, else since the device library was loaded).
double ProcessAgeMs();

}  // namespace sky::device
