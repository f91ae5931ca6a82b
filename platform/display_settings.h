// SPDX-License-Identifier: GPL-3.0-or-later
// The player's display choices (window mode, fullscreen size, vsync, frame
// cap, 3D render scale), how they are kept in the profile, and `Display`:
// the world's link to the device that shows them. The device says which
// sizes it has and may refuse a mode; headless runs have no device and take
// every choice as it is.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace sky {

class ProfileStore;
class RenderSettings;

enum class WindowMode { Window = 0, Fullscreen = 1, Borderless = 2 };

// What the window shows. `size` is the fullscreen resolution; (0, 0) is the
// desktop's own. A window and borderless fullscreen ignore it.
struct DisplayMode {
  WindowMode window = WindowMode::Window;
  glm::ivec2 size{0, 0};
  bool operator==(const DisplayMode&) const = default;
};

inline constexpr std::array<int, 5> kFrameCaps = {0, 30, 60, 120, 144};  // 0: no cap
inline constexpr int kMinRenderScale = 50, kMaxRenderScale = 100;        // percent

struct DisplaySettings {
  DisplayMode mode;
  bool vsync = true;
  int frameCap = 0;
  int renderScale = 100;
  bool operator==(const DisplaySettings&) const = default;
};

// The stored choices; a value that is unknown, out of range or of the wrong
// type is logged and its default used (the profile keeps it as it was).
DisplaySettings ReadDisplaySettings(const ProfileStore& store);
// One choice at a time: a value given on the command line is never stored
// because another one changed.
void StoreDisplayMode(ProfileStore& store, const DisplayMode& mode);
void StoreVsync(ProfileStore& store, bool on);
void StoreFrameCap(ProfileStore& store, int fps);
void StoreRenderScale(ProfileStore& store, int percent);

// Which choices the command line makes for this run (they win over the stored ones).
struct DisplayOverrides {
  std::optional<WindowMode> window;
  std::optional<bool> vsync;
  std::optional<int> frameCap;  // frames per second; 0: the display's rate
};
DisplaySettings WithOverrides(DisplaySettings settings, const DisplayOverrides& overrides);

// The device end: what the window can do. Implemented by the desktop device
// (and by tests, to refuse a mode).
class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;
  // The fullscreen sizes the display offers, largest first.
  virtual std::vector<glm::ivec2> FullscreenSizes() = 0;
  // False, with the reason, when the display refuses; the previous mode is then still on.
  virtual bool SetMode(const DisplayMode& mode, std::string& why) = 0;
  virtual void SetVsync(bool on) = 0;
  virtual void SetFrameCap(int fps) = 0;
};

// What is on now, and the way to change it.
class Display {
 public:
  explicit Display(RenderSettings& render) : render_(render) {}
  void SetDevice(DisplayDevice* device) { device_ = device; }
  bool hasDevice() const { return device_ != nullptr; }
  const DisplaySettings& current() const { return current_; }
  std::vector<glm::ivec2> FullscreenSizes() const;
  // Switches the window; false (and why) when the device refuses, which
  // leaves the previous mode on.
  bool SetMode(const DisplayMode& mode, std::string& why);
  void SetVsync(bool on);
  void SetFrameCap(int fps);
  // The 3D image's scale (clamped to 50..100 %), carried to the renderer by RenderSettings.
  void SetRenderScale(int percent);
  // Puts everything on at once (the start of a run). A refused mode leaves the
  // one the window opened in; the answer is then what to tell the player, else empty.
  std::string Apply(const DisplaySettings& settings);

 private:
  RenderSettings& render_;
  DisplayDevice* device_ = nullptr;
  DisplaySettings current_;
};

// The size a new window opens at: `wanted`, made smaller in proportion when it
// would not fit in `usable` (the display less its panels; (0, 0) when unknown)
// with room for the window's own frame and title bar.
glm::ivec2 FitWindowSize(glm::ivec2 wanted, glm::ivec2 usable);

// Names for the log and the profile's tools, in English: "Window", "1920 x 1080", "Off", "60 fps".
std::string WindowModeName(WindowMode mode);
std::string SizeName(glm::ivec2 size);
std::string FrameCapName(int fps);
// The same as the player reads them, in the chosen language: a mode ("Borderless"),
// a fullscreen size ("Desktop", "1920 x 1080"), and both as the notices name
// them ("Fullscreen 1024 x 768", "Borderless": the size only in fullscreen).
std::string ShownModeName(WindowMode mode);
std::string ShownSizeName(glm::ivec2 size);
std::string ShownMode(const DisplayMode& mode);

}  // namespace sky
