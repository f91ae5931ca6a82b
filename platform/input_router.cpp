#include "platform/input_router.h"

#include <algorithm>
#include <cmath>

#include "platform/notices.h"
#include "platform/world.h"

namespace sky {
namespace {

constexpr float kStickAsKey = 0.35f;
constexpr float kStickNavigate = 0.6f;
constexpr float kTriggerAsKey = 0.3f;
constexpr float kKeyTilt = 0.6f;       // in g, with a steering key held
constexpr float kTiltRate = 4.0f;      // g per second toward the target
constexpr float kAxisCaptured = 0.6f;  // how far a stick or trigger goes to be taken for a binding

size_t Idx(Key k) {
  return static_cast<size_t>(k);
}

float DeadZone(float v, float deadZone) {
  const float a = std::fabs(v);
  if (a < deadZone) return 0.0f;
  return std::copysign((a - deadZone) / (1.0f - deadZone), v);
}

UiPointerRouter::Direction FocusDirection(Action a) {
  using Dir = UiPointerRouter::Direction;
  switch (a) {
    case Action::FocusUp:
      return Dir::Up;
    case Action::FocusDown:
      return Dir::Down;
    case Action::FocusLeft:
      return Dir::Left;
    default:
      return Dir::Right;
  }
}

bool IsFocusMove(Action a) {
  return a >= Action::FocusUp && a <= Action::FocusRight;
}

Touch* FindTouch(Input& in, int id) {
  for (Touch& t : in.touches)
    if (t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

glm::vec2 YUp(const Input& in, glm::vec2 p) {
  return {p.x, in.screenSize.y - p.y};
}

}  // namespace

void InputRouter::BeginFrame() {
  layoutBuilt_ = false;
  tapped_.fill(false);
  tiltFromKeys_ = false;
}

const UiLayout& InputRouter::Layout(World& world) {
  if (!layoutBuilt_) {
    layout_.Build(world, world.input().screenSize);
    layoutBuilt_ = true;
  }
  return layout_;
}

TextField* InputRouter::editing() const {
  TextField* f = editing_.get();
  return f && f->editing() && f->gameObject().activeInHierarchy() ? f : nullptr;
}

void InputRouter::Handle(World& world, const InputEvent& e) {
  if (capturing_ && Capture(e)) return;
  if (TextField* f = editing(); f && f->Handle(e, world.inputSource())) return;
  // A colour picker on screen takes its keys (and typing) before anything else.
  if (!world.notices().blocking() &&
      pickerKeys_.Handle(e, Layout(world), pointers_, world.inputSource()))
    return;
  switch (e.type) {
    case InputEvent::Type::KeyDown:
      KeyDown(world, e);
      break;
    case InputEvent::Type::KeyUp:
      if (int(e.key) >= 0 && int(e.key) < kScancodeCount) scancodes_[size_t(e.key)] = false;
      break;
    case InputEvent::Type::PadDown:
    case InputEvent::Type::PadUp:
      PadPress(world, e);
      break;
    case InputEvent::Type::PadAxis:
      PadStick(world, e);
      break;
    case InputEvent::Type::Text:
      break;
  }
}

void InputRouter::BeginCapture(BindDevice device, bool axes) {
  capturing_ = true;
  captureDevice_ = device;
  captureAxes_ = axes;
  captured_ = {};
}

void InputRouter::CancelCapture() {
  if (capturing_) captured_.what = Captured::What::Cancelled;
  capturing_ = false;
}

InputRouter::Captured InputRouter::TakeCaptured() {
  Captured out = captured_;
  if (out.what != Captured::What::Waiting) captured_ = {};
  return out;
}

// Presses go to the capture; releases are routed as ever, so nothing held
// before it stays held. Esc (or pad B on the keyboard's capture) calls it off.
bool InputRouter::Capture(const InputEvent& e) {
  using What = Captured::What;
  const bool pad = captureDevice_ == BindDevice::Gamepad;
  switch (e.type) {
    case InputEvent::Type::KeyUp:
    case InputEvent::Type::PadUp:
      return false;
    case InputEvent::Type::Text:
      return true;
    case InputEvent::Type::KeyDown:
      if (e.repeat || int(e.key) <= 0 || int(e.key) >= kScancodeCount) return true;
      if (e.key == Scancode::Escape || e.key == Scancode::AppBack) {
        captured_.what = What::Cancelled;
      } else if (!pad) {
        captured_.what = What::Key;
        captured_.key = e.key;
      } else {
        return true;
      }
      break;
    case InputEvent::Type::PadDown:
      if (e.button == PadButton::Other) return true;
      if (!pad && e.button != PadButton::B) return true;
      if (pad) {
        captured_.what = What::Pad;
        captured_.pad = PadInput::Of(e.button);
      } else {
        captured_.what = What::Cancelled;
      }
      lastPad_ = e.pad;
      break;
    case InputEvent::Type::PadAxis: {
      if (e.axis == PadAxis::Other) return true;
      const float v = std::clamp(e.value, -1.0f, 1.0f);
      axes_[size_t(e.axis)] = v;
      const bool far = IsTrigger(e.axis) ? v >= kAxisCaptured : std::fabs(v) >= kAxisCaptured;
      if (!pad || !captureAxes_ || !far) return true;
      captured_.what = What::Pad;
      captured_.pad = PadInput::Of(e.axis, v < 0 ? -1 : 1);
      lastPad_ = e.pad;
      break;
    }
  }
  capturing_ = false;
  return true;
}

void InputRouter::KeyDown(World& world, const InputEvent& e) {
  using Dir = UiPointerRouter::Direction;
  if (int(e.key) < 0 || int(e.key) >= kScancodeCount) return;
  world.input().lastDevice = InputDevice::Keyboard;
  bindings_.ActionsOf(e.key, actionsScratch_);
  const std::vector<Action> actions = actionsScratch_;
  if (!e.repeat) {
    scancodes_[size_t(e.key)] = true;
    for (Action a : actions)
      if (const std::optional<Key> k = KeyOfAction(a)) tapped_[Idx(*k)] = true;
  }
  world.input().PressScancode(int(e.key));
  // Focus moves on repeats too, so a held arrow walks a list; but a key
  // held from driving into a panel that just came up does not walk it.
  if (e.repeat && !pointers_.focusShown()) return;
  if (e.key == Scancode::Tab) {
    Navigate(world, e.shift ? Dir::Previous : Dir::Next, true);
    return;
  }
  for (Action a : actions) {
    if (IsFocusMove(a)) Navigate(world, FocusDirection(a), false);
    if (a == Action::Confirm && !e.repeat) Confirm(world);
  }
}

void InputRouter::PadPress(World& world, const InputEvent& e) {
  const bool down = e.type == InputEvent::Type::PadDown;
  if (down) {
    world.input().lastDevice = InputDevice::Gamepad;
    world.input().PressPadButton(int(e.button));
    lastPad_ = e.pad;
  }
  bindings_.ActionsOf(PadInput::Of(e.button), actionsScratch_);
  const std::vector<Action> actions = actionsScratch_;
  for (Action a : actions)
    if (const std::optional<Key> k = KeyOfAction(a)) {
      padKeys_[Idx(*k)] = down;
      if (down) tapped_[Idx(*k)] = true;
    }
  if (!down) return;
  for (Action a : actions) {
    // Up and down walk a list even where the arrows would steer.
    if (IsFocusMove(a))
      Navigate(world, FocusDirection(a), a == Action::FocusUp || a == Action::FocusDown);
    if (a == Action::Confirm) Confirm(world);  // nitro while driving, the focused button in menus
  }
}

void InputRouter::PadStick(World& world, const InputEvent& e) {
  using Dir = UiPointerRouter::Direction;
  if (e.axis == PadAxis::Other) return;
  const float v = std::clamp(e.value, -1.0f, 1.0f);
  if (std::fabs(v) >= kStickAsKey) {
    world.input().lastDevice = InputDevice::Gamepad;
    lastPad_ = e.pad;
  }
  axes_[size_t(e.axis)] = v;
  if (e.axis != PadAxis::LeftX && e.axis != PadAxis::LeftY) return;
  const bool x = e.axis == PadAxis::LeftX;
  const float before = x ? stick_.x : stick_.y;
  const float now = DeadZone(v, bindings_.deadZone());
  // A flick of the stick moves the focus once, in menus.
  if (std::fabs(before) < kStickNavigate && std::fabs(now) >= kStickNavigate)
    Navigate(world, x ? (now < 0 ? Dir::Left : Dir::Right) : (now < 0 ? Dir::Up : Dir::Down),
             false);
  (x ? stick_.x : stick_.y) = now;
}

// How far a bound stick direction or trigger is pushed, past the dead zone, 0..1.
float InputRouter::AxisValue(const PadInput& in) const {
  if (in.kind != PadInput::Kind::Axis || in.axis == PadAxis::Other) return 0.0f;
  const float raw = axes_[size_t(in.axis)] * float(in.sign);
  return std::max(DeadZone(raw, bindings_.deadZone()), 0.0f);
}

void InputRouter::PointerDown(World& world, int id, glm::vec2 p) {
  Input& in = world.input();
  in.lastDevice = InputDevice::Pointer;
  // A notice waiting to be dismissed takes the press; nothing under it sees it.
  if (world.notices().blocking()) {
    world.notices().Dismiss();
    return;
  }
  // A press anywhere ends an edit, keeping what was typed.
  if (TextField* f = editing(); f && f->pressKeeps) f->EndEdit(true);
  if (Touch* t = FindTouch(in, id)) t->phase = TouchPhase::Ended;  // a lost release
  in.touches.push_back(Touch{id, YUp(in, p), glm::vec2(0.0f), TouchPhase::Began});
  pointers_.Down(Layout(world), id, p);
}

void InputRouter::PointerMove(World& world, int id, glm::vec2 p, glm::vec2 delta) {
  Input& in = world.input();
  if (Touch* t = FindTouch(in, id)) {
    t->position = YUp(in, p);
    t->deltaPosition += delta;
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
  }
  if (pointers_.anyHeld()) pointers_.Move(Layout(world), id, p);
}

void InputRouter::PointerUp(World& world, int id, glm::vec2 p, bool cancel) {
  Input& in = world.input();
  // A click may have started or ended an edit of the picker's hex field.
  if (!cancel && !world.notices().blocking())
    pickerKeys_.PointerReleased(Layout(world), world.inputSource());
  if (Touch* t = FindTouch(in, id)) {
    t->position = YUp(in, p);
    t->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
  }
  pointers_.Up(Layout(world), id, cancel ? glm::vec2(-1e9f) : p);
}

void InputRouter::LetGoOfKeys() {
  scancodes_.fill(false);
  LetGoOfPad();
  pointers_.CancelAll();
}

void InputRouter::PlayerAway(World& world) {
  LetGoOfKeys();
  world.PlayerAway();
}

void InputRouter::WindowMinimised(World& world, bool minimised) {
  world.SetMinimised(minimised);
  if (minimised) PlayerAway(world);
}

void InputRouter::PadRemoved(World& world, int pad) {
  LetGoOfPad();
  // A binding waiting for the pad that went is called off.
  if (capturing_ && captureDevice_ == BindDevice::Gamepad) {
    capturing_ = false;
    captured_ = {};
    captured_.what = Captured::What::PadGone;
  }
  // A spare pad going, or one put down for the keyboard, leaves the game as it is.
  if (pad == lastPad_ && world.input().lastDevice == InputDevice::Gamepad) PlayerAway(world);
}

void InputRouter::LetGoOfPad() {
  padKeys_.fill(false);
  stick_ = glm::vec2(0.0f);
  axes_.fill(0.0f);
}

// A focus shown on a screen that has gone (its button destroyed or out of
// reach) is not carried into a level, where the same keys drive.
bool InputRouter::DropStaleFocus(const UiLayout& layout) {
  if (!pointers_.focusShown() || pointers_.focused(layout) || UiPointerRouter::IsMenuScreen(layout))
    return false;
  pointers_.HideFocus();
  return true;
}

void InputRouter::Navigate(World& world, UiPointerRouter::Direction d, bool always) {
  if (world.notices().blocking()) return;
  const UiLayout& layout = Layout(world);
  if (!always && DropStaleFocus(layout)) return;
  if (always || pointers_.focusShown() || UiPointerRouter::IsMenuScreen(layout))
    pointers_.MoveFocus(layout, d);
}

void InputRouter::Confirm(World& world) {
  // A notice waiting to be dismissed takes Enter (the world's notices see the key).
  if (world.notices().blocking()) return;
  const UiLayout& layout = Layout(world);
  if (DropStaleFocus(layout)) return;
  if (pointers_.focusShown() || UiPointerRouter::IsMenuScreen(layout))
    pointers_.ActivateFocus(layout);
}

void InputRouter::EndFrame(World& world) {
  // Events handled here may queue more (a click's handler); those wait a frame.
  std::vector<InputEvent> events;
  events.swap(queued_);
  for (const InputEvent& e : events) Handle(world, e);
  Settle(world);
}

void InputRouter::Settle(World& world) {
  Input& in = world.input();
  Keys held = padKeys_;
  for (size_t sc = 0; sc < scancodes_.size(); ++sc) {
    if (!scancodes_[sc]) continue;
    bindings_.ActionsOf(static_cast<Scancode>(sc), actionsScratch_);
    for (Action a : actionsScratch_)
      if (const std::optional<Key> k = KeyOfAction(a)) held[Idx(*k)] = true;
  }
  // Sticks and triggers bound to the axis actions; the steering's analogue
  // value tilts the virtual device.
  float steer = 0.0f;
  for (Action a : {Action::Throttle, Action::Brake, Action::SteerLeft, Action::SteerRight}) {
    float most = 0.0f;
    bool pushed = false;
    for (const PadInput& bound : bindings_.pad(a)) {
      if (bound.kind != PadInput::Kind::Axis) continue;
      const float v = AxisValue(bound);
      most = std::max(most, v);
      // A trigger counts from the same travel as it always has.
      if (IsTrigger(bound.axis)
              ? axes_[size_t(bound.axis)] >= std::max(kTriggerAsKey, bindings_.deadZone())
              : v >= kStickAsKey)
        pushed = true;
    }
    if (pushed) held[Idx(*KeyOfAction(a))] = true;
    if (a == Action::SteerLeft) steer -= most;
    if (a == Action::SteerRight) steer += most;
  }
  for (size_t k = 0; k < held.size(); ++k) {
    if (!tapped_[k] && held[k] == written_[k]) continue;
    const Key key = static_cast<Key>(k);
    // Pressed and let go within one frame still counts as a press.
    if (tapped_[k] && !held[k]) in.SetKey(key, true);
    in.SetKey(key, held[k]);
  }
  written_ = held;

  if (!tiltFromKeys_) return;
  const float target = steer != 0.0f ? steer
                                     : (held[Idx(Key::Right)] ? kKeyTilt : 0.0f) -
                                           (held[Idx(Key::Left)] ? kKeyTilt : 0.0f);
  const float step = kTiltRate * world.time().unscaledDeltaTime;
  tilt_ += std::clamp(target - tilt_, -step, step);
  in.acceleration = glm::vec3(tilt_, -std::sqrt(std::max(0.0f, 1.0f - tilt_ * tilt_)), 0.0f);
}

}  // namespace sky
