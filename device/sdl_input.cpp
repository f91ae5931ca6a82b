// SPDX-License-Identifier: GPL-3.0-or-later
// SDL events into the platform's input events, for the world's input router.
#include "device/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "device/gl_surface.h"
#include "platform/display_settings.h"
#include "platform/input_router.h"
#include "platform/log.h"

namespace sky::device {
namespace {

// Drains SDL's event queue once per Poll and turns each event into an InputEvent or a pointer call
// on the world's router, while some values, such as the wheel and mouse position, go straight into
// world.input(). Poll refreshes the screen size and point scale before it reads events, because
// the mouse and finger handlers convert coordinates with them. Pointer 0 is the mouse and fingers
// take ids from 1. The held mouse and the finger list remember which presses went to the router,
// so a release without a known press is dropped and losing focus can end the open ones.
constexpr float kStandardGravity = 9.80665f;

// The platform names keys by their USB HID usage, as SDL's scancodes are.
static_assert(int(Scancode::A) == SDL_SCANCODE_A && int(Scancode::Return) == SDL_SCANCODE_RETURN &&
              int(Scancode::Up) == SDL_SCANCODE_UP && int(Scancode::Keypad0) == SDL_SCANCODE_KP_0 &&
              int(Scancode::AppBack) == SDL_SCANCODE_AC_BACK &&
              kScancodeCount == SDL_NUM_SCANCODES);

// The platform lists a game controller's buttons and axes in SDL's order.
static_assert(int(PadButton::A) == SDL_CONTROLLER_BUTTON_A &&
              int(PadButton::Guide) == SDL_CONTROLLER_BUTTON_GUIDE &&
              int(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
              int(PadButton::Touchpad) == SDL_CONTROLLER_BUTTON_TOUCHPAD &&
              int(PadButton::Other) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(int(PadAxis::LeftX) == SDL_CONTROLLER_AXIS_LEFTX &&
              int(PadAxis::RightY) == SDL_CONTROLLER_AXIS_RIGHTY &&
              int(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT &&
              int(PadAxis::Other) == SDL_CONTROLLER_AXIS_MAX);

// The plain cast holds because the asserts above pin both enums to the same order. A button number
// past SDL's range becomes Other.
PadButton PadButtonOf(Uint8 button) {
  return button < SDL_CONTROLLER_BUTTON_MAX ? static_cast<PadButton>(button) : PadButton::Other;
}

PadAxis PadAxisOf(Uint8 axis) {
  return axis < SDL_CONTROLLER_AXIS_MAX ? static_cast<PadAxis>(axis) : PadAxis::Other;
}

}  // namespace

// Only the event subsystem is required. If it fails, subsystems_ stays false, Poll still reports
// the screen size but reads no events, and the destructor quits nothing. Controllers and sensors
// are optional.
SdlInput::SdlInput(WindowSurface* window) : window_(window) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    Log::Error("input: SDL events do not start (", SDL_GetError(), "); no input");
    return;
  }
  subsystems_ = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Info("input: no game controller support (", SDL_GetError(), ")");
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    // Stops at the first accelerometer that opens; one that fails to open leaves accel_ null, so
    // the search goes on.
    for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
  }
  if (accel_) Log::Info("input: tilt from the accelerometer");
}

SdlInput::~SdlInput() {
  if (textEntry_) SDL_StopTextInput();
  // Controllers and the sensor are closed while their subsystems still run, so this must stay
  // ahead of the quits below.
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  if (accel_) SDL_SensorClose(accel_);
  if (subsystems_) {
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
}

// On a high-density display a window of 800x600 points may have 1600x1200 pixels: the scale is
// then 2 and the point (100, 50) becomes (200, 100). It serves for movements as well as positions,
// since it only scales.
glm::vec2 SdlInput::Pixels(float x, float y) const {
  return glm::vec2(x, y) * pointScale_;
}

void SdlInput::Poll(World& world) {
  if (window_) {
    screenPixels_ = window_->drawableSize();
    const glm::ivec2 points = window_->windowSize();
    // A window reporting a zero size would divide by zero, so the scale falls back to 1. The sizes
    // become floats first, or a ratio such as 1.5 would be cut to 1.
    pointScale_ = points.x > 0 && points.y > 0 ? glm::vec2(screenPixels_) / glm::vec2(points)
                                               : glm::vec2(1.0f);
  } else {
    screenPixels_ = screen_;
    pointScale_ = glm::vec2(1.0f);
  }
  world.input().screenSize = glm::vec2(screenPixels_);
  if (!subsystems_) return;
  // On a touch screen the on-screen controls stay (a finger also says there is one).
  if (!touchScreenChecked_) {
#ifdef __ANDROID__
    world.input().touchControls().SetTouchScreen(true);
#else
    world.input().touchControls().SetTouchScreen(SDL_GetNumTouchDevices() > 0);
#endif
    touchScreenChecked_ = true;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(world, e);
  // A window destroyed from outside sends no close: every draw then fails.
  // The game stops as if the window had been closed (and saves as it does then).
  if (window_ && window_->Lost() && !world.quitRequested()) {
    Log::Error("display: the game's window is gone; the game stops");
    world.RequestQuit();
  }
  if (accel_) {
    float data[3] = {0.0f, 0.0f, 0.0f};
    // SDL gives metres per second squared, and a device at rest reads one g pointing away from the
    // earth. Negating and dividing gives the pull of gravity in g: a reading of (0, 0, 9.80665)
    // becomes (0, 0, -1). If the read fails, the last value stays.
    if (SDL_SensorGetData(accel_, data, 3) == 0)
      world.input().acceleration = glm::vec3(-data[0], -data[1], -data[2]) / kStandardGravity;
  } else {
    world.inputRouter().TiltFromKeys();
  }
}

std::string SdlInput::SdlKeyLayout::Label(Scancode key) const {
  // Goes from the key's place to what the current layout prints there: the place of A on a US
  // keyboard reads Q on a French one. A place with no key in the layout gives an empty label.
  const SDL_Keycode code = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(key));
  if (code == SDLK_UNKNOWN) return {};
  const char* name = SDL_GetKeyName(code);
  return name ? name : "";
}

void SdlInput::SetTextEntry(bool on) {
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
  textEntry_ = on;
}

bool SdlInput::textEntryActive() const {
  // Asks SDL instead of textEntry_, which knows only of calls to SetTextEntry and would miss text
  // input started elsewhere.
  return SDL_IsTextInputActive() == SDL_TRUE;
}

std::string SdlInput::ClipboardText() {
  if (!SDL_HasClipboardText()) return {};
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  // SDL hands over ownership of the text, so it is freed here after being copied.
  SDL_free(text);
  return out;
}

void SdlInput::SetClipboardText(const std::string& text) {
  SDL_SetClipboardText(text.c_str());
}

void SdlInput::FocusChanged(World& world, bool focused) {
  if (!focused) {
    // Nothing stays held while the player is away.
    InputRouter& router = world.inputRouter();
    // Released far off any screen and with the last argument true, where an ordinary release
    // passes false. With mouseHeld_ cleared, the real button release that may come later is
    // ignored; emptying fingers_ does the same for fingers.
    if (mouseHeld_) router.PointerUp(world, 0, glm::vec2(-1e9f), true);
    mouseHeld_ = false;
    for (const Finger& f : fingers_) router.PointerUp(world, f.id, glm::vec2(-1e9f), true);
    fingers_.clear();
    router.PlayerAway(world);
  }
  // Repeats are not filtered: focus loss followed by a move to the background tells the listener
  // false twice.
  if (onFocus_) onFocus_(focused);
}

void SdlInput::Handle(World& world, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      world.RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusChanged(world, false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusChanged(world, true);
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
        world.inputRouter().WindowMinimised(world, true);
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        world.inputRouter().WindowMinimised(world, false);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      FocusChanged(world, false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      FocusChanged(world, true);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Keyboard(world, e.key);
      break;
    case SDL_TEXTINPUT: {
      InputEvent text;
      text.type = InputEvent::Type::Text;
      text.text = e.text.text;
      world.inputRouter().Handle(world, text);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MouseButton(world, e.button);
      break;
    case SDL_MOUSEMOTION:
      MouseMotion(world, e.motion);
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports its direction reversed, so its sign is turned back: -1 flipped
      // adds +1. Several wheel events in one Poll add up.
      world.input().wheel += float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      FingerEvent(world, e.tfinger);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      ControllerDevice(world, e.cdevice);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      ControllerButton(world, e.cbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      ControllerAxis(world, e.caxis);
      break;
    default:
      break;
  }
}

void SdlInput::Keyboard(World& world, const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const Uint16 mod = key.keysym.mod;
  if (key.type == SDL_KEYDOWN &&
      (sc == SDL_SCANCODE_F11 || ((mod & KMOD_ALT) && sc == SDL_SCANCODE_RETURN))) {
    // Auto-repeat is ignored, or holding the key would switch back and forth. Without a window the
    // key press is still swallowed.
    if (!window_ || key.repeat) return;
    // Through the world's display when there is one, so the DISPLAY page shows what is on.
    std::string why;
    if (world.display().hasDevice())
      world.display().SetMode(
          {window_->fullscreen() ? WindowMode::Window : WindowMode::Borderless, {0, 0}}, why);
    else
      window_->SetFullscreen(!window_->fullscreen());
    return;
  }
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
  InputEvent e = InputEvent::KeyPress(static_cast<Scancode>(sc), key.type == SDL_KEYDOWN);
  const SDL_Keycode sym = key.keysym.sym;
  // Only keys whose code is plain ASCII set a character; arrows and function keys have codes far
  // above 127. The code ignores Shift, so Shift+A gives 'a' with the shift flag set.
  if (sym > 0 && sym < 128) e.keyChar = static_cast<char>(sym);
  e.shift = (mod & KMOD_SHIFT) != 0;
  // The Command or Windows key counts as Ctrl too.
  e.ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
  e.alt = (mod & KMOD_ALT) != 0;
  e.repeat = key.repeat != 0;
  world.inputRouter().Handle(world, e);
}

void SdlInput::MouseButton(World& world, const SDL_MouseButtonEvent& button) {
  // SDL also makes mouse events out of touches; those are dropped because the finger arrives by
  // itself in FingerEvent.
  if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
  Input& in = world.input();
  const glm::vec2 p = Pixels(float(button.x), float(button.y));
  if (button.type == SDL_MOUSEBUTTONDOWN) {
    mouseHeld_ = true;
    in.mouseDown = true;
    in.lastDevice = InputDevice::Pointer;
    // The stored position has y up while the router gets y down: on a screen 720 high, y = 100 is
    // stored as 620.
    in.mousePosition = YUp(p);
    world.inputRouter().PointerDown(world, 0, p);
    return;
  }
  if (!mouseHeld_) return;
  mouseHeld_ = false;
  in.mouseDown = false;
  world.inputRouter().PointerUp(world, 0, p, false);
}

void SdlInput::MouseMotion(World& world, const SDL_MouseMotionEvent& motion) {
  if (motion.which == SDL_TOUCH_MOUSEID) return;
  Input& in = world.input();
  const glm::vec2 p = Pixels(float(motion.x), float(motion.y));
  // The movement has y up, unlike the position p passed along with it.
  const glm::vec2 d = Pixels(float(motion.xrel), -float(motion.yrel));
  in.mousePosition = YUp(p);
  in.pointerDelta += d;
  world.inputRouter().MouseMoved();
  if (mouseHeld_) world.inputRouter().PointerMove(world, 0, p, d);
}

void SdlInput::FingerEvent(World& world, const SDL_TouchFingerEvent& finger) {
  // SDL gives finger positions as fractions of the window, so they scale by pixels directly: (0.5,
  // 0.25) on 1280x720 is (640, 180).
  const glm::vec2 at = glm::vec2(finger.x, finger.y) * glm::vec2(screenPixels_);
  if (finger.type == SDL_FINGERDOWN) {
    // Finger copies of the mouse would count it twice.
    if (finger.touchId == SDL_MOUSE_TOUCHID) return;
    int id = 1;  // the mouse is touch 0; fingers take the lowest free number after it
    // With fingers 1 and 2 down, lifting 1 frees its number and the next finger gets 1 again.
    while (
        std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }))
      ++id;
    fingers_.push_back(Finger{finger.fingerId, id});
    world.input().touchControls().SetTouchScreen(true);
    world.inputRouter().PointerDown(world, id, at);
    return;
  }
  auto f = std::find_if(fingers_.begin(), fingers_.end(),
                        [&](const Finger& x) { return x.finger == finger.fingerId; });
  // Fingers skipped on the way down, or cleared by a focus loss, end here.
  if (f == fingers_.end()) return;
  if (finger.type == SDL_FINGERMOTION) {
    const glm::vec2 d = glm::vec2(finger.dx, -finger.dy) * glm::vec2(screenPixels_);
    // The first finger moves the pointer axis, as the mouse does.
    if (f == fingers_.begin()) world.input().pointerDelta += d;
    world.inputRouter().PointerMove(world, f->id, at, d);
    return;
  }
  // The id is copied first because erasing invalidates f.
  const int id = f->id;
  fingers_.erase(f);
  world.inputRouter().PointerUp(world, id, at, false);
}

void SdlInput::ControllerDevice(World& world, const SDL_ControllerDeviceEvent& device) {
  if (device.type == SDL_CONTROLLERDEVICEADDED) {
    // When a controller is added, `which` is a device index to open; when removed, it is an
    // instance id, hence the different lookup below. Button and axis events carry the instance id
    // as well, so PadRemoved names the same pad they did.
    if (SDL_GameController* c = SDL_GameControllerOpen(device.which)) {
      controllers_.push_back(c);
      const char* name = SDL_GameControllerName(c);
      Log::Info("input: game controller \"", name ? name : "?", "\" connected");
    }
    return;
  }
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == device.which) {
      SDL_GameControllerClose(*it);
      controllers_.erase(it);
      world.inputRouter().PadRemoved(world, device.which);
      Log::Info("input: game controller disconnected");
      return;
    }
  }
}

void SdlInput::ControllerButton(World& world, const SDL_ControllerButtonEvent& button) {
  InputEvent e;
  e.type =
      button.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Type::PadDown : InputEvent::Type::PadUp;
  e.button = PadButtonOf(button.button);
  e.pad = button.which;
  world.inputRouter().Handle(world, e);
}

void SdlInput::ControllerAxis(World& world, const SDL_ControllerAxisEvent& axis) {
  InputEvent e;
  e.type = InputEvent::Type::PadAxis;
  e.axis = PadAxisOf(axis.axis);
  // Full right, 32767, gives 1 and 16384 about 0.5; full left, -32768, lands a hair below -1. No
  // dead zone is applied here.
  e.value = float(axis.value) / 32767.0f;
  e.pad = axis.which;
  world.inputRouter().Handle(world, e);
}

}  // namespace sky::device
