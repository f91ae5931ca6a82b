#include "device/x11_errors.h"

#ifdef SKYRAMP_X11
#include <X11/Xlib.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "platform/log.h"

namespace sky::device {

#ifdef SKYRAMP_X11
namespace {

// A failed request is logged and the caller sees its failure (a context
// that does not open), which it reports.
int OnXError(Display* display, XErrorEvent* e) {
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
#else
void InstallX11ErrorHandlers() {}
#endif

}  // namespace sky::device
