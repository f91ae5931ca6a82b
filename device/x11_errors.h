// SPDX-License-Identifier: GPL-3.0-or-later
// Errors from the X server go through the game's log instead of Xlib's
// default handlers, which print a request dump and end the process (a GL
// driver that cannot start would take the game down with no word of ours).
#pragma once

struct SDL_Window;

namespace sky::device {

// Installs the handlers once, before SDL opens the display (SDL's own handler
// passes on to the one it finds). Nothing where the game is built without X.
void InstallX11ErrorHandlers();

// True once after a request failed on a window or drawable that is not there
// (BadWindow, BadDrawable): the game's window may have been destroyed from
// outside. False where the game is built without X.
bool TakeMissingWindowError();
// Whether the X window behind `window` still exists (true off X11).
bool X11WindowExists(SDL_Window* window);

}  // namespace sky::device
