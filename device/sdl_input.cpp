// SDL events into the Input model and the UI router.
#include "device/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "device/gl_surface.h"
#include "platform/log.h"
#include "platform/notices.h"

namespace sky::device {
namespace {

// Turns SDL events into two things at once: the state the game reads from Input, and presses,
// moves and focus steps for the UI router. Poll is the entry point. It refreshes the window's
// pixel scale, drains the event queue through Handle, then calls Settle. Pointer and focus events
// act as they arrive, while keys, pad buttons, stick and triggers are only noted in raw state that
// Settle merges into Input once the queue is empty. The router gets positions in drawable pixels
// with y down; Input gets them through YUp.
constexpr float kStickDeadZone = 0.2f;
// Settle compares this with the stick after its dead zone is taken out, so the real push needed is
// 0.2 + 0.35 * 0.8 = 0.48 of full travel.
constexpr float kStickAsKey = 0.35f;
// Also measured after the dead zone: 0.2 + 0.6 * 0.8 = 0.68 of full travel.
constexpr float kStickNavigate = 0.6f;
constexpr float kTriggerAsKey = 0.3f;
constexpr float kKeyTilt = 0.6f;   // in g, with a steering key held
// From level to kKeyTilt takes 0.6 / 4 = 0.15 s.
constexpr float kTiltRate = 4.0f;  // g per second toward the target
constexpr float kStandardGravity = 9.80665f;

size_t Idx(Key k) {
  return static_cast<size_t>(k);
}

// Physical keys (scancodes, so WASD sits under the left hand on any layout).
struct KeyBinding {
  Key key;
  std::initializer_list<SDL_Scancode> codes;
};
// KeyDown reads this table to note a tap, Settle to find what is held. A Key stays held while any
// one of its codes is down, so with A and Left both pressed, letting go of A alone changes
// nothing.
const KeyBinding kBindings[] = {
    {Key::Left, {SDL_SCANCODE_LEFT, SDL_SCANCODE_A}},
    {Key::Right, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D}},
    {Key::Up, {SDL_SCANCODE_UP, SDL_SCANCODE_W}},
    {Key::Down, {SDL_SCANCODE_DOWN, SDL_SCANCODE_S}},
    {Key::Boost, {SDL_SCANCODE_SPACE}},
    {Key::Back, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}},
    {Key::Confirm, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
    {Key::Recover, {SDL_SCANCODE_R}},
    {Key::Restart, {SDL_SCANCODE_BACKSPACE}},
};

// Rescales what lies beyond the dead zone to start from 0, so the value does not jump at its edge:
// 0.2 gives 0, 0.6 gives 0.5, 1 gives 1, with the sign kept. Inside the zone the result is exactly
// 0, which Settle relies on to tell a resting stick.
float DeadZone(float v) {
  const float a = std::fabs(v);
  if (a < kStickDeadZone) return 0.0f;
  return std::copysign((a - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

// Finished touches are passed over because they can still be in the list when their id is used
// again. The result points into in.touches, so it must not be kept across a push_back.
Touch* FindTouch(Input& in, int id) {
  for (Touch& t : in.touches)
    if (t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

}  // namespace

// Only the event subsystem is essential: without it subsystems_ stays false and Poll stops before
// reading events. Controllers and the sensor are extras whose absence leaves the rest working.
SdlInput::SdlInput(WindowSurface* window) : window_(window) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    Log::Error("input: SDL events do not start (", SDL_GetError(), "); no input");
    return;
  }
  subsystems_ = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Info("input: no game controller support (", SDL_GetError(), ")");
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    // Stops at the first accelerometer that opens; one that fails to open leaves accel_ null and
    // the search goes on.
    for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
  }
  if (accel_) Log::Info("input: tilt from the accelerometer");
}

// Devices are closed before the subsystems that own them shut down.
SdlInput::~SdlInput() {
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  if (accel_) SDL_SensorClose(accel_);
  if (subsystems_) {
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
}

// Built on first use after each Poll begins, so a frame whose events never ask for it costs no
// build, and later events of the same frame share one layout.
const UiLayout& SdlInput::Layout(World& world) {
  if (!layoutBuilt_) {
    layout_.Build(world, glm::vec2(screenPixels_));
    layoutBuilt_ = true;
  }
  return layout_;
}

// SDL gives mouse positions in window points, which are larger than pixels on a high-density
// screen. With an 800-point window drawn at 1600 pixels the scale is 2, and x = 100 becomes 200.
glm::vec2 SdlInput::Pixels(float x, float y) const {
  return glm::vec2(x, y) * pointScale_;
}

void SdlInput::Poll(World& world) {
  if (window_) {
    screenPixels_ = window_->drawableSize();
    const glm::ivec2 points = window_->windowSize();
    // A window reporting a zero size would divide by zero here, so the scale falls back to 1.
    pointScale_ = points.x > 0 && points.y > 0 ? glm::vec2(screenPixels_) / glm::vec2(points)
                                               : glm::vec2(1.0f);
  } else {
    screenPixels_ = screen_;
    pointScale_ = glm::vec2(1.0f);
  }
  world.input().screenSize = glm::vec2(screenPixels_);
  layoutBuilt_ = false;
  // Must come before the events, which fill it again; Settle reads it after them.
  tapped_.fill(false);
  if (!subsystems_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(world, e);
  // Runs after the whole queue so that a press and a release in one frame are both known.
  Settle(world);
}

void SdlInput::PointerDown(World& world, int id, glm::vec2 p) {
  // A notice waiting to be dismissed takes the press; nothing under it sees it.
  if (world.notices().blocking()) {
    world.notices().Dismiss();
    // No touch is added for this press, so its later moves and release find none in Input.
    return;
  }
  Input& in = world.input();
  // Ending the old touch first keeps at most one live touch per id, which FindTouch depends on.
  if (Touch* t = FindTouch(in, id)) t->phase = TouchPhase::Ended;  // a lost release
  in.touches.push_back(Touch{id, YUp(p), glm::vec2(0.0f), TouchPhase::Began});
  router_.Down(Layout(world), id, p);
}

void SdlInput::PointerMove(World& world, int id, glm::vec2 p, glm::vec2 delta) {
  Input& in = world.input();
  if (Touch* t = FindTouch(in, id)) {
    t->position = YUp(p);
    // Added up, since several motion events can arrive in one frame.
    t->deltaPosition += delta;
    // A touch that is still Began keeps that phase, so motion in the same frame does not hide the
    // press.
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
  }
  // With nothing held the layout is not asked for, which spares building it for plain motion.
  if (router_.anyHeld()) router_.Move(Layout(world), id, p);
}

void SdlInput::PointerUp(World& world, int id, glm::vec2 p, bool cancel) {
  Input& in = world.input();
  if (Touch* t = FindTouch(in, id)) {
    t->position = YUp(p);
    t->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
  }
  // A cancelled press is released far off screen, so it does not land on the button it began on.
  router_.Up(Layout(world), id, cancel ? glm::vec2(-1e9f) : p);
}

// A focus shown on a screen that has gone (its button destroyed or out of
// reach) is not carried into a level, where the same keys drive.
bool SdlInput::DropStaleFocus(const UiLayout& layout) {
  // True means a stale focus was just hidden, and the callers then drop the key press that found
  // it.
  if (!router_.focusShown() || router_.focused(layout) || UiPointerRouter::IsMenuScreen(layout))
    return false;
  router_.HideFocus();
  return true;
}

// With `always` the focus moves on any screen, as Tab and the pad's up and down ask. Without it,
// the focus moves only if it is already shown or a menu screen is up, so steering keys do not
// bring it up in a level.
void SdlInput::Navigate(World& world, UiPointerRouter::Direction d, bool always) {
  if (world.notices().blocking()) return;
  const UiLayout& layout = Layout(world);
  if (!always && DropStaleFocus(layout)) return;
  if (always || router_.focusShown() || UiPointerRouter::IsMenuScreen(layout))
    router_.MoveFocus(layout, d);
}

void SdlInput::Confirm(World& world) {
  // A notice waiting to be dismissed takes Enter (the world's notices see the key).
  if (world.notices().blocking()) return;
  const UiLayout& layout = Layout(world);
  if (DropStaleFocus(layout)) return;
  if (router_.focusShown() || UiPointerRouter::IsMenuScreen(layout)) router_.ActivateFocus(layout);
}

// Losing the window focus and going to the background can both arrive for one departure. The
// second call finds no mouse press or fingers left to release, but onFocus_ is told again.
void SdlInput::FocusChanged(World& world, bool focused) {
  if (!focused) {
    // Nothing stays held while the player is away.
    scancodes_.fill(false);
    // Clearing the raw state is enough to let the keys go: Settle recomputes them from it at the
    // end of the same Poll.
    padKeys_.fill(false);
    stick_ = glm::vec2(0.0f);
    throttleTrigger_ = brakeTrigger_ = 0.0f;
    if (mouseHeld_) PointerUp(world, 0, glm::vec2(-1e9f), true);
    mouseHeld_ = false;
    for (const Finger& f : fingers_) PointerUp(world, f.id, glm::vec2(-1e9f), true);
    // Once forgotten here, a finger still on the glass has its later events ignored by
    // FingerEvent.
    fingers_.clear();
    router_.CancelAll();
  }
  if (onFocus_) onFocus_(focused);
}

void SdlInput::Handle(World& world, const SDL_Event& e) {
  // A colour picker on screen takes its keys (and typing) before anything else.
  if (ColorPickerKeys::Wants(e) && !world.notices().blocking() &&
      pickerKeys_.Handle(e, Layout(world), router_))
    return;
  switch (e.type) {
    case SDL_QUIT:
      world.RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusChanged(world, false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusChanged(world, true);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      FocusChanged(world, false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      FocusChanged(world, true);
      break;
    case SDL_KEYDOWN:
      KeyDown(world, e.key);
      break;
    case SDL_KEYUP:
      // The scancode is used as an index, so it is checked first. Only the raw state changes; a
      // tap noted earlier in the frame survives for Settle.
      if (e.key.keysym.scancode >= 0 && e.key.keysym.scancode < SDL_NUM_SCANCODES)
        scancodes_[static_cast<size_t>(e.key.keysym.scancode)] = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MouseButton(world, e.button);
      break;
    case SDL_MOUSEMOTION:
      MouseMotion(world, e.motion);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      FingerEvent(world, e.tfinger);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      ControllerDevice(e.cdevice);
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

void SdlInput::KeyDown(World& world, const SDL_KeyboardEvent& key) {
  using Dir = UiPointerRouter::Direction;
  const SDL_Scancode sc = key.keysym.scancode;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  // Handled before anything is recorded, so Alt+Enter does not also count as Confirm.
  if (sc == SDL_SCANCODE_F11 || (alt && sc == SDL_SCANCODE_RETURN)) {
    // Repeats are ignored, or holding the key would flip the window back and forth.
    if (window_ && !key.repeat) window_->SetFullscreen(!window_->fullscreen());
    return;
  }
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
  world.input().lastDevice = InputDevice::Keyboard;
  // A held key is one tap, however many repeats SDL sends.
  if (!key.repeat) {
    scancodes_[static_cast<size_t>(sc)] = true;
    for (const KeyBinding& b : kBindings)
      for (SDL_Scancode c : b.codes)
        if (c == sc) Tap(b.key);
  }
  // Focus moves on repeats too, so a held arrow walks a list; but a key
  // held from driving into a panel that just came up does not walk it.
  if (key.repeat && !router_.focusShown()) return;
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  switch (sc) {
    case SDL_SCANCODE_TAB:
      Navigate(world, shift ? Dir::Previous : Dir::Next, true);
      break;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A:
      Navigate(world, Dir::Left, false);
      break;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D:
      Navigate(world, Dir::Right, false);
      break;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W:
      Navigate(world, Dir::Up, false);
      break;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S:
      Navigate(world, Dir::Down, false);
      break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // Holding Enter activates the focused button once, not on every repeat.
      if (!key.repeat) Confirm(world);
      break;
    default:
      break;
  }
}

void SdlInput::MouseButton(World& world, const SDL_MouseButtonEvent& button) {
  // SDL can also send touches as mouse events; FingerEvent already handles those touches, so the
  // copies are dropped.
  if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
  Input& in = world.input();
  const glm::vec2 p = Pixels(float(button.x), float(button.y));
  if (button.type == SDL_MOUSEBUTTONDOWN) {
    mouseHeld_ = true;
    in.mouseDown = true;
    in.lastDevice = InputDevice::Pointer;
    in.mousePosition = YUp(p);
    PointerDown(world, 0, p);
    return;
  }
  if (!mouseHeld_) return;
  mouseHeld_ = false;
  in.mouseDown = false;
  PointerUp(world, 0, p, false);
}

void SdlInput::MouseMotion(World& world, const SDL_MouseMotionEvent& motion) {
  if (motion.which == SDL_TOUCH_MOUSEID) return;
  Input& in = world.input();
  const glm::vec2 p = Pixels(float(motion.x), float(motion.y));
  // SDL's y grows downward, so yrel is negated to match the y-up positions in Input.
  const glm::vec2 d = Pixels(float(motion.xrel), -float(motion.yrel));
  in.mousePosition = YUp(p);
  in.pointerDelta += d;
  // Moving the mouse takes over from the keyboard or pad, so their focus mark goes away.
  router_.HideFocus();
  if (mouseHeld_) PointerMove(world, 0, p, d);
}

void SdlInput::FingerEvent(World& world, const SDL_TouchFingerEvent& finger) {
  // Finger positions come as fractions of the window, so they scale by the pixel size and not by
  // pointScale_: 0.5 on a 1920-pixel width is 960.
  const glm::vec2 at = glm::vec2(finger.x, finger.y) * glm::vec2(screenPixels_);
  if (finger.type == SDL_FINGERDOWN) {
    // Finger copies of the mouse would count it twice.
    if (finger.touchId == SDL_MOUSE_TOUCHID) return;
    // With fingers 1 and 2 down, lifting the first frees 1, and the next finger takes it while the
    // other keeps 2.
    int id = 1;  // the mouse is touch 0; fingers take the lowest free number after it
    while (
        std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }))
      ++id;
    fingers_.push_back(Finger{finger.fingerId, id});
    world.input().lastDevice = InputDevice::Pointer;
    PointerDown(world, id, at);
    return;
  }
  auto f = std::find_if(fingers_.begin(), fingers_.end(),
                        [&](const Finger& x) { return x.finger == finger.fingerId; });
  // Covers the later events of mouse copies turned away at the press and of fingers forgotten when
  // focus was lost.
  if (f == fingers_.end()) return;
  if (finger.type == SDL_FINGERMOTION) {
    const glm::vec2 d = glm::vec2(finger.dx, -finger.dy) * glm::vec2(screenPixels_);
    // The first finger moves the pointer axis, as the mouse does.
    if (f == fingers_.begin()) world.input().pointerDelta += d;
    PointerMove(world, f->id, at, d);
    return;
  }
  // The id is copied out because erase invalidates the iterator.
  const int id = f->id;
  fingers_.erase(f);
  PointerUp(world, id, at, false);
}

void SdlInput::ControllerDevice(const SDL_ControllerDeviceEvent& device) {
  if (device.type == SDL_CONTROLLERDEVICEADDED) {
    if (SDL_GameController* c = SDL_GameControllerOpen(device.which)) {
      controllers_.push_back(c);
      const char* name = SDL_GameControllerName(c);
      Log::Info("input: game controller \"", name ? name : "?", "\" connected");
    }
    return;
  }
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
    // SDL puts a device index in `which` when a controller is added but an instance id when it is
    // removed, hence the lookup by instance id.
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == device.which) {
      SDL_GameControllerClose(*it);
      controllers_.erase(it);
      // All controllers share this state, so it is cleared whichever one leaves. A button held on
      // another pad counts again only at its next press.
      padKeys_.fill(false);
      stick_ = glm::vec2(0.0f);
      throttleTrigger_ = brakeTrigger_ = 0.0f;
      Log::Info("input: game controller disconnected");
      return;
    }
  }
}

void SdlInput::ControllerButton(World& world, const SDL_ControllerButtonEvent& button) {
  using Dir = UiPointerRouter::Direction;
  const bool down = button.type == SDL_CONTROLLERBUTTONDOWN;
  if (down) world.input().lastDevice = InputDevice::Gamepad;
  // Notes both the held state and the tap, so a quick press and release within one frame is not
  // lost.
  auto set = [&](Key k) {
    padKeys_[Idx(k)] = down;
    if (down) Tap(k);
  };
  switch (button.button) {
    // Both keys are set on every screen; whether a button is activated is left to Confirm.
    case SDL_CONTROLLER_BUTTON_A:  // nitro while driving, the focused button in menus
      set(Key::Boost);
      set(Key::Confirm);
      if (down) Confirm(world);
      break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      set(Key::Boost);
      break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      set(Key::Back);
      break;
    case SDL_CONTROLLER_BUTTON_Y:
      set(Key::Recover);
      break;
    case SDL_CONTROLLER_BUTTON_BACK:
      set(Key::Restart);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      set(Key::Left);
      if (down) Navigate(world, Dir::Left, false);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      set(Key::Right);
      if (down) Navigate(world, Dir::Right, false);
      break;
    // Up and down set no Key, so they neither accelerate nor brake and are free to move the focus
    // in a level too.
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      if (down) Navigate(world, Dir::Up, true);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      if (down) Navigate(world, Dir::Down, true);
      break;
    default:
      break;
  }
}

void SdlInput::ControllerAxis(World& world, const SDL_ControllerAxisEvent& axis) {
  using Dir = UiPointerRouter::Direction;
  // The axis runs from -32768 to 32767, so the lowest value would come out just under -1 without
  // the clamp.
  const float v = std::clamp(float(axis.value) / 32767.0f, -1.0f, 1.0f);
  // Uses the raw value with a clear margin, so a slightly drifting stick does not take over as the
  // last device.
  if (std::fabs(v) >= kStickAsKey) world.input().lastDevice = InputDevice::Gamepad;
  switch (axis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY: {
      const bool x = axis.axis == SDL_CONTROLLER_AXIS_LEFTX;
      const float before = x ? stick_.x : stick_.y;
      // Navigation fires only when the threshold is crossed. A raw move from 0.5 to 0.7 goes from
      // 0.375 to 0.625 and steps once; pushing on to 0.9 does not step again.
      const float now = DeadZone(v);
      // A flick of the stick moves the focus once, in menus.
      if (std::fabs(before) < kStickNavigate && std::fabs(now) >= kStickNavigate)
        Navigate(world, x ? (now < 0 ? Dir::Left : Dir::Right) : (now < 0 ? Dir::Up : Dir::Down),
                 false);
      (x ? stick_.x : stick_.y) = now;
      break;
    }
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      throttleTrigger_ = std::max(v, 0.0f);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      brakeTrigger_ = std::max(v, 0.0f);
      break;
    default:
      break;
  }
}

void SdlInput::Settle(World& world) {
  Input& in = world.input();
  // Starts from the pad's buttons and adds the other sources, so a key is held while any one
  // source holds it.
  std::array<bool, static_cast<size_t>(Key::Count)> held = padKeys_;
  for (const KeyBinding& b : kBindings)
    for (SDL_Scancode c : b.codes)
      if (scancodes_[static_cast<size_t>(c)]) held[Idx(b.key)] = true;
  if (stick_.x <= -kStickAsKey) held[Idx(Key::Left)] = true;
  if (stick_.x >= kStickAsKey) held[Idx(Key::Right)] = true;
  // The triggers have no dead zone, so this is 0.3 of their real travel.
  if (throttleTrigger_ >= kTriggerAsKey) held[Idx(Key::Up)] = true;
  if (brakeTrigger_ >= kTriggerAsKey) held[Idx(Key::Down)] = true;
  // Every key is sent each frame, held or not; that is how a key no source holds any more gets
  // released.
  for (size_t k = 0; k < held.size(); ++k) {
    const Key key = static_cast<Key>(k);
    // Pressed and let go within one frame still counts as a press.
    if (tapped_[k] && !held[k]) in.SetKey(key, true);
    in.SetKey(key, held[k]);
  }

  if (accel_) {
    float data[3] = {0.0f, 0.0f, 0.0f};
    // At rest the sensor reads about 9.8 m/s² pointing away from the ground. Negating and dividing
    // gives gravity's direction in g: a reading of 9.80665 on y becomes -1. If the read fails, the
    // last value stays.
    if (SDL_SensorGetData(accel_, data, 3) == 0)
      in.acceleration = glm::vec3(-data[0], -data[1], -data[2]) / kStandardGravity;
    // With a real sensor the stick and keys still press their Keys but do not tilt.
    return;
  }
  // No accelerometer: the stick, or the steering keys, tilt a virtual device.
  float target = 0.0f;
  // The stick wins over the keys while it is outside its dead zone. Left and right held together
  // cancel to 0.
  if (stick_.x != 0.0f)
    target = stick_.x;
  else
    target = (held[Idx(Key::Right)] ? kKeyTilt : 0.0f) - (held[Idx(Key::Left)] ? kKeyTilt : 0.0f);
  // Unscaled time keeps the tilt's pace the same when game time is slowed or paused. At 60 frames
  // a second the step is about 0.067, so 0.6 takes nine frames.
  const float step = kTiltRate * world.time().unscaledDeltaTime;
  // Limiting the remaining difference lets the tilt land on the target instead of passing it.
  tilt_ += std::clamp(target - tilt_, -step, step);
  // Keeps the vector at length 1, like real gravity: a tilt of 0.6 gives y = -0.8. The max guards
  // the square root against a tilt rounded slightly past 1.
  in.acceleration = glm::vec3(tilt_, -std::sqrt(std::max(0.0f, 1.0f - tilt_ * tilt_)), 0.0f);
}

}  // namespace sky::device
