#include "device/x11_errors.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#ifdef SKYRAMP_X11
#include <X11/Xlib.h>
#endif

#include <atomic>

#include <cstdio>
#include <cstdlib>

#include "platform/log.h"

namespace sky::device {

#ifdef SKYRAMP_X11
namespace {

std::atomic<bool> missingWindow{false};
bool probing = false;  // X11WindowExists asks: its BadWindow is the answer, not a fault

// A failed request is logged and the caller sees its failure (a context
// that does not open), which it reports.
int OnXError(Display* display, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) missingWindow = true;
  if (probing) return 0;
  char text[256] = "?";
  XGetErrorText(display, e->error_code, text, sizeof text);
  Log::Error("display: X error: ", text, " (request ", int(e->request_code), ".",
             int(e->minor_code), ")");
  return 0;
}

// Xlib ends the process after this returns; say why first.
int OnXIoError(Display*) {
  std::fputs(
      "skyramp: lost the connection to the X display; the game stops (progress is saved as "
      "it is made)\n",
      stderr);
  std::_Exit(1);
}

}  // namespace

void InstallX11ErrorHandlers() {
  static const bool installed = [] {
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIoError);
    return true;
  }();
  (void)installed;
}
bool TakeMissingWindowError() { return missingWindow.exchange(false); }

bool X11WindowExists(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  XSync(display, False);
  missingWindow = false;
  probing = true;
  XWindowAttributes attributes;
  const Status ok = XGetWindowAttributes(display, info.info.x11.window, &attributes);
  XSync(display, False);
  probing = false;
  return ok != 0 && !missingWindow.exchange(false);
}
#else
void InstallX11ErrorHandlers() {}
bool TakeMissingWindowError() { return false; }
bool X11WindowExists(SDL_Window*) { return true; }
#endif

}  // namespace sky::device
