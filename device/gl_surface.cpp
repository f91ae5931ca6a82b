// SPDX-License-Identifier: GPL-3.0-or-later
// Opening GL ES 3 contexts: in a window, offscreen through SDL, or on EGL's
// surfaceless platform when SDL cannot make one.
#include "device/gl_surface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "device/gl.h"
#include "device/image_io.h"
#include "device/x11_errors.h"
#include "platform/log.h"

namespace sky::device {
namespace {

// Opens GL ES 3 contexts behind one surface interface, either in a window the player sees or
// without any display. Each way in runs in steps: start a video driver or EGL display, create the
// window where there is one, create the context, check it, then describe it. A step that fails
// fills `why` and returns null, and the half-built object's destructor releases what was taken so
// far. The SDL paths must set the context attributes before they create their window, since SDL
// reads them then. Later calls on a window change its mode and swap interval and keep the outcome
// in its fields.
void RequestEs3() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Frames are drawn in FBOs with their own depth and samples.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// A missing or unreadable icon only costs the window its picture.
void SetIcon(SDL_Window* window, const std::string& path) {
  std::vector<uint8_t> rgba;
  glm::ivec2 size{0, 0};
  std::string why;
  if (!ReadPng(path, rgba, size, why)) {
    Log::Warn("window icon: ", why);
    return;
  }
  // The surface borrows the pixels of `rgba` instead of copying them, so the vector must outlive
  // it. A row is four bytes per pixel, and the RGBA32 format means bytes in R, G, B, A order on
  // any machine.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), size.x, size.y, 32,
                                                         size.x * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) {
    Log::Warn("window icon: ", path, ": ", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
}

// Needs a current context, which SDL_GL_CreateContext leaves behind. A context too old to know the
// query leaves `major` at 0, which reads as a failure.
bool HasEs3() {
  GLint major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  return major >= 3;
}

// A hidden SDL window on the offscreen driver (or whichever driver SDL runs).
class SdlOffscreen : public GlSurface {
 public:
  static std::unique_ptr<SdlOffscreen> Open(std::string& why) {
    // Never probe for a display here: a headless run must not open a window.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SDL counts these starts: if video already runs, this adds one reference and the running
    // driver stays, which is why the window below is also created hidden.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = std::string("SDL video: ") + SDL_GetError();
      return nullptr;
    }
    std::unique_ptr<SdlOffscreen> s(new SdlOffscreen());
    // Set as soon as the start succeeds, so that the destructor gives back exactly this one
    // reference on each later return.
    s->videoInit_ = true;
    RequestEs3();
    // SDL makes a context only for a window. Its 16x16 size does not limit the frames, which are
    // drawn in FBOs.
    s->window_ =
        SDL_CreateWindow("skyramp offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!s->window_) {
      why = std::string("SDL offscreen window: ") + SDL_GetError();
      return nullptr;
    }
    s->context_ = SDL_GL_CreateContext(s->window_);
    if (!s->context_) {
      why = std::string("SDL offscreen GL ES 3 context: ") + SDL_GetError();
      return nullptr;
    }
    if (!HasEs3()) {
      why = "the offscreen context is not GL ES 3";
      return nullptr;
    }
    s->Describe("offscreen (SDL)");
    return s;
  }
  ~SdlOffscreen() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // There is no screen size to report. GlRenderer::Render asks offscreen() first and then takes
  // the size of its last frame, or 1280x720 before there is one.
  glm::ivec2 drawableSize() const override { return {0, 0}; }
  glm::ivec2 windowSize() const override { return {0, 0}; }
  bool offscreen() const override { return true; }
  bool MakeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }

 private:
  SdlOffscreen() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoInit_ = false;
};

// A context on Mesa's surfaceless platform, current with no surface at all, so rendering goes to
// FBOs only. It needs neither SDL nor a display server.
class EglSurfaceless : public GlSurface {
 public:
  static std::unique_ptr<EglSurfaceless> Open(std::string& why) {
    // The function belongs to an EGL extension, so it is looked up at run time and may be absent.
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
      why = "EGL has no eglGetPlatformDisplayEXT";
      return nullptr;
    }
    std::unique_ptr<EglSurfaceless> s(new EglSurfaceless());
    s->display_ = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (s->display_ == EGL_NO_DISPLAY || !eglInitialize(s->display_, nullptr, nullptr)) {
      why = "EGL surfaceless platform: no display";
      // Marks the display as not started, so the destructor returns at once instead of terminating
      // it.
      s->display_ = EGL_NO_DISPLAY;
      return nullptr;
    }
    const char* ext = eglQueryString(s->display_, EGL_EXTENSIONS);
    // Without this extension a context cannot be made current with EGL_NO_SURFACE, as is done
    // below.
    if (!ext || !std::strstr(ext, "EGL_KHR_surfaceless_context")) {
      why = "EGL has no surfaceless contexts";
      return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    // Any surface type: this context never draws to a surface.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be tested too.
    if (!eglChooseConfig(s->display_, configAttribs, &config, 1, &count) || count < 1) {
      why = "EGL: no GL ES 3 configuration";
      return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                     EGL_NONE};
    s->context_ = eglCreateContext(s->display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (s->context_ == EGL_NO_CONTEXT ||
        !eglMakeCurrent(s->display_, EGL_NO_SURFACE, EGL_NO_SURFACE, s->context_)) {
      why = "EGL: cannot make a GL ES 3 context current";
      return nullptr;
    }
    s->Describe("offscreen (EGL surfaceless)");
    return s;
  }
  ~EglSurfaceless() override {
    if (display_ == EGL_NO_DISPLAY) return;
    // Released first, because EGL puts off destroying a context for as long as it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    eglTerminate(display_);
  }
  glm::ivec2 drawableSize() const override { return {0, 0}; }
  glm::ivec2 windowSize() const override { return {0, 0}; }
  bool offscreen() const override { return true; }
  bool MakeCurrent() override {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }

 private:
  EglSurfaceless() = default;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

// SDL's drivers that show nothing to the player.
bool Unseen(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Starts SDL video on a display the player sees: the driver SDL_VIDEODRIVER
// (or the hint of that name) asks for, which the tests set to "offscreen" on
// purpose; else the first of SDL's drivers that starts. Left to itself, SDL
// falls back to its offscreen driver and the game would run on unseen.
bool StartDisplay(std::string& why) {
  // A named driver is the only one tried: if it fails, the caller gets the reason and no other
  // driver is started in its place.
  if (const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER); named && *named) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    why = std::string("the video driver \"") + named +
          "\" named by SDL_VIDEODRIVER did not start (" + SDL_GetError() + ")";
    return false;
  }
  std::string tried;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    // Skipped here, so an unseen driver runs only when it was named.
    if (!driver || Unseen(driver)) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    tried += std::string(tried.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  // Drops the name of the last driver tried, or a later call would take it for one that was asked
  // for.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  const char* display = std::getenv("DISPLAY");
  const std::string displayIs = display ? "\"" + std::string(display) + "\"" : "not set";
  why = "no display to open a window on (tried " + (tried.empty() ? "no video driver" : tried) +
        "; DISPLAY is " + displayIs + ")";
  return false;
}

}  // namespace

// Needs the new context current, since glGetString gives null without one; a null string is
// written as "?". The result reads "version on renderer, kind".
void GlSurface::Describe(const char* kind) {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? reinterpret_cast<const char*>(s) : "?";
  };
  description_ = std::string(str(GL_VERSION)) + " on " + str(GL_RENDERER) + ", " + kind;
}

// ---------------------------------------------------------------------------

std::unique_ptr<WindowSurface> WindowSurface::Open(const WindowOptions& options, std::string& why) {
  InstallX11ErrorHandlers();
  if (!StartDisplay(why)) return nullptr;
  // Created only once video has started, because the destructor gives back a video reference
  // without checking whether one was taken.
  std::unique_ptr<WindowSurface> w(new WindowSurface());
  RequestEs3();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A window never opens larger than the display can show (a 1280x720 window on a 1024x768 screen).
  SDL_Rect usable{};
  // The usable bounds of the first display leave out task bars and docks. If SDL cannot tell them,
  // the requested size is used unchanged.
  const glm::ivec2 size =
      SDL_GetDisplayUsableBounds(0, &usable) == 0
          ? FitWindowSize(options.size, {usable.w, usable.h})
          : options.size;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (!w->window_) {
    why = std::string("the \"") + SDL_GetCurrentVideoDriver() +
          "\" video driver could not open a window (" + SDL_GetError() + ")";
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  // Covers both no context and one that is too old; the message below tells them apart by whether
  // `context_` is set.
  if (!w->context_ || !HasEs3()) {
    why = std::string("the \"") + SDL_GetCurrentVideoDriver() +
          "\" video driver gave no OpenGL ES 3 context (" +
          (w->context_ ? "the context is an older version" : SDL_GetError()) + ")";
    return nullptr;  // the destructor closes the window
  }
  SDL_SetWindowMinimumSize(w->window_, 320, 180);
  if (!options.iconPath.empty()) SetIcon(w->window_, options.iconPath);
  w->fullscreen_ = options.fullscreen;
  // The swap interval belongs to the current context, so this has to come after the context is
  // created.
  w->SetVsync(options.vsync);
  if (Unseen(SDL_GetCurrentVideoDriver()))
    Log::Warn("display: the \"", SDL_GetCurrentVideoDriver(),
              "\" video driver named by SDL_VIDEODRIVER shows the player nothing");
  w->Describe(SDL_GetCurrentVideoDriver());
  return w;
}

WindowSurface::~WindowSurface() {
  if (lost_) return;  // the process is ending; nothing of it is left to take down
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Once true, the answer stays true and nothing is asked again. The window is looked up only after
// TakeMissingWindowError has returned true, and both must agree before the window counts as lost.
bool WindowSurface::Lost() {
  if (!lost_ && TakeMissingWindowError() && !X11WindowExists(window_)) lost_ = true;
  return lost_;
}

// In pixels, while windowSize() is in the desktop's units. On a high-DPI desktop that scales by 2,
// a 1280x720 window can have a 2560x1440 drawable.
glm::ivec2 WindowSurface::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 WindowSurface::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void WindowSurface::Present() {
  // Shows the default framebuffer, so the finished frame must have been copied there first, as
  // GlRenderer::Render does with BlitTo(0, size).
  SDL_GL_SwapWindow(window_);
}

bool WindowSurface::MakeCurrent() {
  return SDL_GL_MakeCurrent(window_, context_) == 0;
}

void WindowSurface::SetFullscreen(bool on) {
  // `fullscreen_` is true for both fullscreen kinds, so asking for fullscreen while in an
  // exclusive mode leaves that mode as it is.
  if (on == fullscreen_) return;
  std::string why;
  if (!SetMode({on ? WindowMode::Borderless : WindowMode::Window, {0, 0}}, why))
    Log::Warn("window: cannot switch to ", on ? "fullscreen" : "a window", ": ", why);
}

std::vector<glm::ivec2> WindowSurface::FullscreenSizes() const {
  std::vector<glm::ivec2> sizes;
  // SDL returns a negative index on failure; the first display is used then.
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
    const glm::ivec2 size{m.w, m.h};
    // SDL lists a size once per refresh rate and pixel format: 1920x1080 at 60 and at 144 Hz is
    // two modes but one entry here.
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
  }
  return sizes;  // SDL lists them largest first
}

// Switches between window, borderless and exclusive fullscreen. `mode.size` counts only for the
// exclusive kind, where it must match a display mode exactly. `fullscreen_` changes only after SDL
// has accepted the switch, so on failure it still tells the earlier state.
bool WindowSurface::SetMode(const DisplayMode& mode, std::string& why) {
  // Kept so that a refused switch can be undone below.
  const Uint32 before =
      SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
  Uint32 flags = 0;
  if (mode.window == WindowMode::Borderless) flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (mode.window == WindowMode::Fullscreen) {
    flags = SDL_WINDOW_FULLSCREEN;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_DisplayMode want{};
    if (SDL_GetDesktopDisplayMode(display, &want) != 0) {
      why = SDL_GetError();
      return false;
    }
    // `want` starts as the desktop's mode, so its refresh rate and format are kept as preferences.
    // A zero size asks for the desktop's own size.
    if (mode.size.x > 0 && mode.size.y > 0) {
      want.w = mode.size.x;
      want.h = mode.size.y;
    }
    SDL_DisplayMode got{};
    // SDL may answer with a larger mode than was asked for: 1000x700 could give 1024x768. Such an
    // answer is refused, so the player gets the chosen size or an error.
    if (!SDL_GetClosestDisplayMode(display, &want, &got) || got.w != want.w || got.h != want.h) {
      why = "the display has no " + SizeName({want.w, want.h}) + " mode";
      return false;
    }
    // Must come before the switch below, which enters the mode stored on the window.
    if (SDL_SetWindowDisplayMode(window_, &got) != 0) {
      why = SDL_GetError();
      return false;
    }
  }
  if (SDL_SetWindowFullscreen(window_, flags) != 0) {
    why = SDL_GetError();
    SDL_SetWindowFullscreen(window_, before);
    return false;
  }
  fullscreen_ = flags != 0;
  return true;
}

// Acts on the current context. Interval -1 is adaptive sync and 1 is plain sync, tried in that
// order. `vsync_` holds the outcome and not the wish: it is false when both are refused, and stays
// true when the driver refuses to turn sync off.
void WindowSurface::SetVsync(bool on) {
  // Late swaps tear rather than stall when the driver offers adaptive sync.
  if (on)
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  else
    vsync_ = SDL_GL_SetSwapInterval(0) != 0;
}

bool WindowSurface::minimised() const {
  // A hidden window counts as minimised too, since neither shows a frame.
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

bool WindowSurface::focused() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// Tries SDL first, then EGL. A failed SDL attempt has already been torn down by its destructor
// when EGL starts. `why` is written only when both fail and then holds both reasons, SDL's first.
std::unique_ptr<GlSurface> OpenOffscreenSurface(std::string& why) {
  std::string sdlWhy;
  if (auto s = SdlOffscreen::Open(sdlWhy)) return s;
  std::string eglWhy;
  if (auto s = EglSurfaceless::Open(eglWhy)) {
    Log::Info("render: SDL could not make an offscreen context (", sdlWhy,
              "); using EGL surfaceless");
    return s;
  }
  why = sdlWhy + "; " + eglWhy;
  return nullptr;
}

// Goes straight to EGL, without starting SDL video or touching its driver hint.
std::unique_ptr<GlSurface> OpenSurfacelessEgl(std::string& why) {
  return EglSurfaceless::Open(why);
}

}  // namespace sky::device
