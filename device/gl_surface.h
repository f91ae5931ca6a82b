// SPDX-License-Identifier: GPL-3.0-or-later
// Where GL draws: a desktop window, or an offscreen context (SDL's offscreen
// video driver, or EGL with no surface at all) whose frames live in FBOs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/display_settings.h"

struct SDL_Window;

namespace sky::device {

struct WindowOptions {
  std::string title = "Skyramp";
  glm::ivec2 size{1280, 720};  // in window points
  bool fullscreen = false;
  bool vsync = true;
  std::string iconPath;  // a PNG for the title bar and task switcher; none when empty
};

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  // The window's drawable size in pixels; (0, 0) offscreen, where the caller sizes frames.
  virtual glm::ivec2 drawableSize() const = 0;
  // The window's size in points (mouse coordinates); equals drawableSize without high DPI.
  virtual glm::ivec2 windowSize() const = 0;
  virtual bool offscreen() const = 0;
  // Shows the default framebuffer (a window's back buffer); nothing offscreen.
  virtual void Present() {}
  // Makes this surface's context the current one (a process may hold several).
  virtual bool MakeCurrent() = 0;
  virtual SDL_Window* sdlWindow() const { return nullptr; }
  // The GL version, renderer and kind of surface, for the log.
  const std::string& description() const { return description_; }

 protected:
  void Describe(const char* kind);
  std::string description_;
};

// A desktop window with its own GL context.
class WindowSurface : public GlSurface {
 public:
  // Null (and `why` says what failed) when there is no display or no GL ES 3.
  static std::unique_ptr<WindowSurface> Open(const WindowOptions& options, std::string& why);
  ~WindowSurface() override;

  glm::ivec2 drawableSize() const override;
  glm::ivec2 windowSize() const override;
  bool offscreen() const override { return false; }
  void Present() override;
  bool MakeCurrent() override;
  SDL_Window* sdlWindow() const override { return window_; }

  // F11 / Alt+Enter: borderless fullscreen and back to the window.
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // The display's fullscreen sizes, largest first (each once).
  std::vector<glm::ivec2> FullscreenSizes() const;
  // False (and why) when the display refuses; the window is then as it was.
  bool SetMode(const DisplayMode& mode, std::string& why);
  void SetVsync(bool on);
  bool vsync() const { return vsync_; }
  bool focused() const;
  bool minimised() const;
  // True once the window has been destroyed from outside (no close event
  // comes then; every draw fails). Such a window is not destroyed again at
  // the end: SDL would wait for ever for the server to say it went.
  bool Lost();

 private:
  WindowSurface() = default;
  SDL_Window* window_ = nullptr;
  bool lost_ = false;
  void* context_ = nullptr;  // SDL_GLContext
  bool fullscreen_ = false;
  bool vsync_ = false;
};

// An offscreen context: SDL's offscreen video driver first, then EGL's
// surfaceless platform. Null (and `why`) when neither works.
std::unique_ptr<GlSurface> OpenOffscreenSurface(std::string& why);
// EGL's surfaceless platform alone (the fallback; tests open it directly).
std::unique_ptr<GlSurface> OpenSurfacelessEgl(std::string& why);

}  // namespace sky::device
