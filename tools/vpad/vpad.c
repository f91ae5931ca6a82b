// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual gamepad for SDL2 programs, for playing the game by "gamepad" on a
// machine without uinput. LD_PRELOAD this library; it attaches an SDL virtual
// game controller the first time the program polls events after joysticks are
// initialised, and applies commands written (one per line) to the FIFO named
// by VPAD_FIFO (default /tmp/vpad.fifo).
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// The next SDL_PollEvent in library search order, looked up on the first poll.
static int (*real_poll)(SDL_Event*) = NULL;
static int fifo_fd = -1;
static int device_index = -1;
static SDL_Joystick* joy = NULL;
// Bytes read from the FIFO but not yet run; an unfinished line waits here between polls.
static char buf[4096];
static size_t buf_len = 0;

// Order must follow SDL_GameControllerButton, because a name's position is used as the button
// number: "start" is 6.
static const char* button_names[SDL_CONTROLLER_BUTTON_MAX] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
    "leftshoulder", "rightshoulder", "up", "down", "left", "right",
    "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};
// Same rule for SDL_GameControllerAxis: "lefttrigger" is 4.
static const char* axis_names[SDL_CONTROLLER_AXIS_MAX] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

static void attach(void) {
  if (joy) return;
  SDL_VirtualJoystickDesc d;
  // Fields not set below, callbacks included, must be zero for SDL to treat them as absent.
  SDL_zero(d);
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.name = "Virtual Test Pad";
  device_index = SDL_JoystickAttachVirtualEx(&d);
  if (device_index < 0) {
    fprintf(stderr, "vpad: attach failed: %s\n", SDL_GetError());
    return;
  }
  joy = SDL_JoystickOpen(device_index);
  fprintf(stderr, "vpad: attached as device %d (%s)\n", device_index, joy ? "open" : SDL_GetError());
}

static void detach(void) {
  if (!joy) return;
  SDL_JoystickClose(joy);
  joy = NULL;
  SDL_JoystickDetachVirtual(device_index);
  fprintf(stderr, "vpad: detached\n");
}

// Ignores case and returns the position in `names`, or -1 when nothing matches.
static int find(const char** names, int n, const char* s) {
  for (int i = 0; i < n; ++i)
    if (strcasecmp(names[i], s) == 0) return i;
  return -1;
}

static void command(char* line) {
  char what[32] = {0}, name[32] = {0};
  long value = 0;
  // The width 31 leaves room for the terminator in each 32-byte array. `n` counts the parts
  // parsed, so "button a" gives 2 and is reported as a bad command.
  int n = sscanf(line, "%31s %31s %ld", what, name, &value);
  if (n < 1) return;
  if (!strcmp(what, "attach")) { attach(); return; }
  if (!strcmp(what, "detach")) { detach(); return; }
  if (!joy) { fprintf(stderr, "vpad: not attached: %s\n", line); return; }
  if (!strcmp(what, "button") && n == 3) {
    int b = find(button_names, SDL_CONTROLLER_BUTTON_MAX, name);
    if (b >= 0) SDL_JoystickSetVirtualButton(joy, b, value ? SDL_PRESSED : SDL_RELEASED);
    else fprintf(stderr, "vpad: unknown button %s\n", name);
  } else if (!strcmp(what, "axis") && n == 3) {
    int a = find(axis_names, SDL_CONTROLLER_AXIS_MAX, name);
    // Clamped before the cast to Sint16, where 40000 would otherwise wrap to -25536 and push the
    // axis the opposite way.
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    if (a >= 0) SDL_JoystickSetVirtualAxis(joy, a, (Sint16)value);
    else fprintf(stderr, "vpad: unknown axis %s\n", name);
  } else {
    fprintf(stderr, "vpad: bad command: %s\n", line);
  }
}

static void read_commands(void) {
  if (fifo_fd < 0) {
    const char* path = getenv("VPAD_FIFO");
    if (!path) path = "/tmp/vpad.fifo";
    // The result is ignored because the FIFO may already exist; open decides whether the path is
    // usable, and a failure is retried at the next poll.
    mkfifo(path, 0600);
    fifo_fd = open(path, O_RDWR | O_NONBLOCK);  // RDWR: never sees EOF when writers go
    if (fifo_fd < 0) return;
  }
  for (;;) {
    // Non-blocking, so an empty FIFO ends the loop instead of stalling the game's event polling.
    ssize_t r = read(fifo_fd, buf + buf_len, sizeof buf - 1 - buf_len);
    if (r <= 0) break;
    buf_len += (size_t)r;
    char* start = buf;
    char* nl;
    // Runs each complete line and keeps the rest: "attach\nbutton a 1\nbut" runs two commands and
    // leaves the 3 bytes "but" at the front of the buffer for the next read.
    while ((nl = memchr(start, '\n', buf_len - (size_t)(start - buf)))) {
      *nl = 0;
      command(start);
      start = nl + 1;
    }
    buf_len -= (size_t)(start - buf);
    memmove(buf, start, buf_len);
    // A full buffer without a newline is dropped; otherwise the next read would ask for 0 bytes
    // and no command would get through again.
    if (buf_len >= sizeof buf - 1) buf_len = 0;
  }
}

int SDL_PollEvent(SDL_Event* e) {
  // RTLD_NEXT skips this library, so the lookup finds SDL's own function rather than this one,
  // which would recurse.
  if (!real_poll) real_poll = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) {
    static int started = 0;
    if (!started && !getenv("VPAD_DETACHED")) attach();
    // Set even when attaching was skipped or failed, so the automatic attempt happens once; after
    // that only an "attach" command adds the pad, and a "detach" is not undone by the next poll.
    started = 1;
    read_commands();
  }
  return real_poll(e);
}
