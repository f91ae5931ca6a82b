#include "platform/input_router.h"

#include <algorithm>
#include <cmath>

#include "platform/notices.h"
#include "platform/world.h"

namespace sky {
namespace {

constexpr float kStickDeadZone = 0.2f;
constexpr float kStickAsKey = 0.35f;
constexpr float kStickNavigate = 0.6f;
constexpr float kTriggerAsKey = 0.3f;
constexpr float kKeyTilt = 0.6f;   // in g, with a steering key held
constexpr float kTiltRate = 4.0f;  // g per second toward the target

size_t Idx(Key k) {
  return static_cast<size_t>(k);
}

float DeadZone(float v) {
  const float a = std::fabs(v);
  if (a < kStickDeadZone) return 0.0f;
  return std::copysign((a - kStickDeadZone) / (1.0f - kStickDeadZone), v);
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

void InputRouter::Handle(World& world, const InputEvent& e) {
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

void InputRouter::KeyDown(World& world, const InputEvent& e) {
  using Dir = UiPointerRouter::Direction;
  if (int(e.key) < 0 || int(e.key) >= kScancodeCount) return;
  world.input().lastDevice = InputDevice::Keyboard;
  const std::optional<Key> key = KeyOf(e.key);
  if (!e.repeat) {
    scancodes_[size_t(e.key)] = true;
    if (key) tapped_[Idx(*key)] = true;
  }
  world.input().PressScancode(int(e.key));
  // Focus moves on repeats too, so a held arrow walks a list; but a key
  // held from driving into a panel that just came up does not walk it.
  if (e.repeat && !pointers_.focusShown()) return;
  if (e.key == Scancode::Tab) {
    Navigate(world, e.shift ? Dir::Previous : Dir::Next, true);
    return;
  }
  if (!key) return;
  switch (*key) {
    case Key::Left:
      Navigate(world, Dir::Left, false);
      break;
    case Key::Right:
      Navigate(world, Dir::Right, false);
      break;
    case Key::Up:
      Navigate(world, Dir::Up, false);
      break;
    case Key::Down:
      Navigate(world, Dir::Down, false);
      break;
    case Key::Confirm:
      if (!e.repeat) Confirm(world);
      break;
    default:
      break;
  }
}

void InputRouter::PadPress(World& world, const InputEvent& e) {
  using Dir = UiPointerRouter::Direction;
  const bool down = e.type == InputEvent::Type::PadDown;
  if (down) {
    world.input().lastDevice = InputDevice::Gamepad;
    world.input().PressPadButton(int(e.button));
    lastPad_ = e.pad;
  }
  KeysOf(e.button, padKeysScratch_);
  for (Key k : padKeysScratch_) {
    padKeys_[Idx(k)] = down;
    if (down) tapped_[Idx(k)] = true;
  }
  if (!down) return;
  switch (e.button) {
    case PadButton::A:  // nitro while driving, the focused button in menus
      Confirm(world);
      break;
    case PadButton::DpadLeft:
      Navigate(world, Dir::Left, false);
      break;
    case PadButton::DpadRight:
      Navigate(world, Dir::Right, false);
      break;
    case PadButton::DpadUp:
      Navigate(world, Dir::Up, true);
      break;
    case PadButton::DpadDown:
      Navigate(world, Dir::Down, true);
      break;
    default:
      break;
  }
}

void InputRouter::PadStick(World& world, const InputEvent& e) {
  using Dir = UiPointerRouter::Direction;
  const float v = std::clamp(e.value, -1.0f, 1.0f);
  if (std::fabs(v) >= kStickAsKey) {
    world.input().lastDevice = InputDevice::Gamepad;
    lastPad_ = e.pad;
  }
  switch (e.axis) {
    case PadAxis::LeftX:
    case PadAxis::LeftY: {
      const bool x = e.axis == PadAxis::LeftX;
      const float before = x ? stick_.x : stick_.y;
      const float now = DeadZone(v);
      // A flick of the stick moves the focus once, in menus.
      if (std::fabs(before) < kStickNavigate && std::fabs(now) >= kStickNavigate)
        Navigate(world, x ? (now < 0 ? Dir::Left : Dir::Right) : (now < 0 ? Dir::Up : Dir::Down),
                 false);
      (x ? stick_.x : stick_.y) = now;
      break;
    }
    case PadAxis::RightTrigger:
      throttleTrigger_ = std::max(v, 0.0f);
      break;
    case PadAxis::LeftTrigger:
      brakeTrigger_ = std::max(v, 0.0f);
      break;
    case PadAxis::Other:
      break;
  }
}

void InputRouter::PointerDown(World& world, int id, glm::vec2 p) {
  Input& in = world.input();
  in.lastDevice = InputDevice::Pointer;
  // A notice waiting to be dismissed takes the press; nothing under it sees it.
  if (world.notices().blocking()) {
    world.notices().Dismiss();
    return;
  }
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
  // A spare pad going, or one put down for the keyboard, leaves the game as it is.
  if (pad == lastPad_ && world.input().lastDevice == InputDevice::Gamepad) PlayerAway(world);
}

void InputRouter::LetGoOfPad() {
  padKeys_.fill(false);
  stick_ = glm::vec2(0.0f);
  throttleTrigger_ = brakeTrigger_ = 0.0f;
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
  for (size_t sc = 0; sc < scancodes_.size(); ++sc)
    if (scancodes_[sc])
      if (const std::optional<Key> k = KeyOf(static_cast<Scancode>(sc))) held[Idx(*k)] = true;
  if (stick_.x <= -kStickAsKey) held[Idx(Key::Left)] = true;
  if (stick_.x >= kStickAsKey) held[Idx(Key::Right)] = true;
  if (throttleTrigger_ >= kTriggerAsKey) held[Idx(Key::Up)] = true;
  if (brakeTrigger_ >= kTriggerAsKey) held[Idx(Key::Down)] = true;
  for (size_t k = 0; k < held.size(); ++k) {
    if (!tapped_[k] && held[k] == written_[k]) continue;
    const Key key = static_cast<Key>(k);
    // Pressed and let go within one frame still counts as a press.
    if (tapped_[k] && !held[k]) in.SetKey(key, true);
    in.SetKey(key, held[k]);
  }
  written_ = held;

  if (!tiltFromKeys_) return;
  const float target = stick_.x != 0.0f ? stick_.x
                                        : (held[Idx(Key::Right)] ? kKeyTilt : 0.0f) -
                                              (held[Idx(Key::Left)] ? kKeyTilt : 0.0f);
  const float step = kTiltRate * world.time().unscaledDeltaTime;
  tilt_ += std::clamp(target - tilt_, -step, step);
  in.acceleration = glm::vec3(tilt_, -std::sqrt(std::max(0.0f, 1.0f - tilt_ * tilt_)), 0.0f);
}

}  // namespace sky
