// SPDX-License-Identifier: GPL-3.0-or-later
// The display choices in the profile, and applying them through the device.
#include "platform/display_settings.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/translate.h"

namespace sky {
namespace {

// Carries the player's display choices between the profile, the command line and the device.
// ReadDisplaySettings starts from the defaults and takes over each stored value that passes its
// check, WithOverrides lays the command line's choices on top, and Display::Apply puts a whole set
// on. Display records in current_ what it has put on; a refused mode leaves the old one there. The
// remaining functions fit a new window to the screen and name modes, sizes and caps, in English or
// translated.
constexpr std::string_view kWindowKey = "DisplayWindow";
constexpr std::string_view kWidthKey = "DisplayWidth";
constexpr std::string_view kHeightKey = "DisplayHeight";
constexpr std::string_view kVsyncKey = "DisplayVsync";
constexpr std::string_view kFrameCapKey = "DisplayFrameCap";
constexpr std::string_view kRenderScaleKey = "RenderScale";

// The stored whole number under `key` when it is one and `valid` takes it.
template <typename Valid>
std::optional<int> StoredInt(const ProfileStore& store, std::string_view key, Valid valid) {
  const auto it = store.Values().find(key);
  if (it == store.Values().end()) return std::nullopt;
  // The type is checked first because std::get throws when the value holds another type. A key
  // that is missing altogether gives the default without a warning.
  if (!std::holds_alternative<int32_t>(it->second)) {
    Log::Warn("display: stored \"", key, "\" is not a whole number; the default is used");
    return std::nullopt;
  }
  const int v = std::get<int32_t>(it->second);
  if (!valid(v)) {
    Log::Warn("display: stored \"", key, "\" = ", v,
              " is not one the game knows; the default is used");
    return std::nullopt;
  }
  return v;
}

bool KnownCap(int fps) {
  return std::find(kFrameCaps.begin(), kFrameCaps.end(), fps) != kFrameCaps.end();
}

// A fullscreen side: none (0) or one a display could have.
bool SizeSide(int v) {
  return v == 0 || (v >= 320 && v <= 16384);
}

}  // namespace

DisplaySettings ReadDisplaySettings(const ProfileStore& store) {
  DisplaySettings s;
  if (auto w = StoredInt(store, kWindowKey, [](int v) { return v >= 0 && v <= 2; }))
    s.mode.window = static_cast<WindowMode>(*w);
  const auto width = StoredInt(store, kWidthKey, SizeSide);
  // Each side is checked alone, then the pair: 1920 and 1080 are taken, 0 and 0 mean the desktop,
  // while 1920 and 0 leave the default size.
  const auto height = StoredInt(store, kHeightKey, SizeSide);
  // Half a size is no size: both sides or the desktop's.
  if (width && height && (*width == 0) == (*height == 0)) s.mode.size = {*width, *height};
  if (auto on = StoredInt(store, kVsyncKey, [](int v) { return v == 0 || v == 1; }))
    s.vsync = *on == 1;
  if (auto c = StoredInt(store, kFrameCapKey, KnownCap)) s.frameCap = *c;
  if (auto r = StoredInt(store, kRenderScaleKey,
                         [](int v) { return v >= kMinRenderScale && v <= kMaxRenderScale; }))
    s.renderScale = *r;
  return s;
}

void StoreDisplayMode(ProfileStore& store, const DisplayMode& mode) {
  store.SetInt(kWindowKey, static_cast<int>(mode.window));
  store.SetInt(kWidthKey, mode.size.x);
  store.SetInt(kHeightKey, mode.size.y);
}

void StoreVsync(ProfileStore& store, bool on) {
  store.SetInt(kVsyncKey, on ? 1 : 0);
}

void StoreFrameCap(ProfileStore& store, int fps) {
  store.SetInt(kFrameCapKey, fps);
}

void StoreRenderScale(ProfileStore& store, int percent) {
  store.SetInt(kRenderScaleKey, percent);
}

DisplaySettings WithOverrides(DisplaySettings s, const DisplayOverrides& o) {
  if (o.window) s.mode.window = *o.window;
  if (o.vsync) s.vsync = *o.vsync;
  // The test asks whether a cap was given, not whether it is nonzero, so a given 0 still replaces
  // a stored 60.
  if (o.frameCap) s.frameCap = *o.frameCap;
  return s;
}

std::vector<glm::ivec2> Display::FullscreenSizes() const {
  return device_ ? device_->FullscreenSizes() : std::vector<glm::ivec2>{};
}

bool Display::SetMode(const DisplayMode& mode, std::string& why) {
  // The mode is recorded only after the device has taken it, so current_ keeps naming the one
  // still on. Without a device nothing can refuse.
  if (device_ && !device_->SetMode(mode, why)) {
    Log::Warn("display: ", WindowModeName(mode.window), " at ", SizeName(mode.size), " refused (",
              why, "); ", WindowModeName(current_.mode.window), " stays on");
    return false;
  }
  current_.mode = mode;
  return true;
}

void Display::SetVsync(bool on) {
  if (device_) device_->SetVsync(on);
  current_.vsync = on;
}

void Display::SetFrameCap(int fps) {
  if (device_) device_->SetFrameCap(fps);
  current_.frameCap = fps;
}

void Display::SetRenderScale(int percent) {
  // The clamped percent is kept and the renderer gets it as a share: 75 becomes 0.75, and 120 is
  // held at 100 and becomes 1.0.
  current_.renderScale = std::clamp(percent, kMinRenderScale, kMaxRenderScale);
  render_.SetPlayerRenderScale(float(current_.renderScale) / 100.0f);
}

std::string Display::Apply(const DisplaySettings& s) {
  std::string why;
  // A refusal does not stop the other choices from being put on; the message waits until the end.
  // The device's reason goes to the log only.
  const bool shown = SetMode(s.mode, why);
  SetVsync(s.vsync);
  SetFrameCap(s.frameCap);
  SetRenderScale(s.renderScale);
  if (shown) return {};
  return Fill(Tr("The display cannot show the kept mode (%1). "
                 "The game runs in a window; pick another mode in Settings > DISPLAY."),
              {ShownMode(s.mode)});
}

namespace {

// A mode's English name, which is also its text in the catalogues.
const char* ModeKey(WindowMode mode) {
  // WindowModeName uses these texts as they are, while ShownModeName hands them to Tr, so both
  // share this one switch.
  switch (mode) {
    case WindowMode::Fullscreen:
      return TrLater("Fullscreen");
    case WindowMode::Borderless:
      return TrLater("Borderless");
    default:
      return TrLater("Window");
  }
}

// One side at or below zero is enough, so 1920 by 0 is also named as the desktop.
bool IsDesktopSize(glm::ivec2 size) {
  return size.x <= 0 || size.y <= 0;
}

}  // namespace

glm::ivec2 FitWindowSize(glm::ivec2 wanted, glm::ivec2 usable) {
  // A window manager's frame: a few pixels at the sides, a title bar on top.
  constexpr glm::ivec2 kFrame{16, 48};
  // Wanting 1920 x 1080 in a usable 976 x 1000 leaves room for 960 x 952; the width asks for a
  // factor of 0.5 and the window opens at 960 x 540.
  const glm::ivec2 room = usable - kFrame;
  if (usable.x <= 0 || usable.y <= 0 || wanted.x <= 0 || wanted.y <= 0 || room.x <= 0 || room.y <= 0)
    return wanted;
  // The 1.0 keeps a window that already fits from being enlarged.
  const float k = std::min({1.0f, float(room.x) / float(wanted.x), float(room.y) / float(wanted.y)});
  // Rounding down stays inside the room, and the lower limit of 1 keeps a very thin shape from
  // losing a side.
  return glm::max(glm::ivec2(glm::floor(glm::vec2(wanted) * k)), glm::ivec2(1));
}

std::string WindowModeName(WindowMode mode) {
  return ModeKey(mode);
}

std::string SizeName(glm::ivec2 size) {
  if (IsDesktopSize(size)) return "Desktop";
  return std::to_string(size.x) + " x " + std::to_string(size.y);
}

std::string ShownModeName(WindowMode mode) {
  return Tr(ModeKey(mode));
}

std::string ShownSizeName(glm::ivec2 size) {
  // Only the word needs translating here; SizeName's digits read the same in every language.
  return IsDesktopSize(size) ? std::string(Tr("Desktop")) : SizeName(size);
}

std::string ShownMode(const DisplayMode& mode) {
  std::string words = ShownModeName(mode.window);
  if (mode.window == WindowMode::Fullscreen) words += " " + ShownSizeName(mode.size);
  return words;
}

std::string FrameCapName(int fps) {
  return fps <= 0 ? "Off" : std::to_string(fps) + " fps";
}

}  // namespace sky
