// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/settings/ControlsPage.h"

#include <cmath>

#include "game/helpers.h"
#include "platform/input_router.h"
#include "platform/key_names.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {
namespace {

using sky::Action;
using sky::BindDevice;
using sky::Bindings;

constexpr glm::vec4 kChosen{0.184f, 0.749f, 0.443f, 1.0f};  // the green of the panel's buttons
constexpr glm::vec4 kOther{0.180f, 0.545f, 0.855f, 1.0f};   // the deep blue of the rest

// The last action falls under default, so an action added without its own case would read as FOCUS
// RIGHT.
const char* ActionName(Action a) {
  switch (a) {
    case Action::Throttle:
      return sky::Tr("THROTTLE");
    case Action::Brake:
      return sky::Tr("BRAKE");
    case Action::SteerLeft:
      return sky::Tr("STEER LEFT");
    case Action::SteerRight:
      return sky::Tr("STEER RIGHT");
    case Action::Nitro:
      return sky::Tr("NITRO");
    case Action::Back:
      return sky::Tr("PAUSE / BACK");
    case Action::Recover:
      return sky::Tr("RECOVER");
    case Action::Restart:
      return sky::Tr("RESTART");
    case Action::Confirm:
      return sky::Tr("CONFIRM");
    case Action::FocusUp:
      return sky::Tr("FOCUS UP");
    case Action::FocusDown:
      return sky::Tr("FOCUS DOWN");
    case Action::FocusLeft:
      return sky::Tr("FOCUS LEFT");
    default:
      return sky::Tr("FOCUS RIGHT");
  }
}

// Replaces the first match only. A text without the placeholder comes back unchanged, so a
// translation that lacks it still shows.
std::string Replace(std::string text, std::string_view what, std::string_view with) {
  if (const size_t at = text.find(what); at != std::string::npos)
    text.replace(at, what.size(), with);
  return text;
}

void SetColor(const sky::Ref<sky::Image>& image, const glm::vec4& c) {
  if (sky::Image* i = image.get()) i->color = c;
}

}  // namespace

// The router's own table, not a copy: an edit through this reference changes what the router
// holds, and saving is a separate step.
Bindings& ControlsPage::table() {
  return world().inputRouter().bindings();
}

// A last device other than the gamepad opens the keyboard side. CloseAsk also hides a question
// left open when the page was last closed.
void ControlsPage::OnEnable() {
  // The device the player used last is the one shown first.
  device_ = world().input().lastDevice == sky::InputDevice::Gamepad ? BindDevice::Gamepad
                                                                    : BindDevice::Keyboard;
  CloseAsk();
  Refresh();
}

void ControlsPage::OnDisable() {
  // Leaving the page, or the scene, with a binding waiting leaves the router
  // routing again (the question, if one was asked, is hidden on the next open).
  if (waiting_ == Waiting::Input) {
    world().inputRouter().CancelCapture();
    world().inputRouter().TakeCaptured();
  }
  waiting_ = Waiting::Nothing;
}

void ControlsPage::ShowDevice(int device) {
  if (device != 0 && device != 1) return;
  device_ = device == 0 ? BindDevice::Keyboard : BindDevice::Gamepad;
  Refresh();
}

// Built anew from action_, device_ and waitLeft_ each time, so Slot must set these before it asks
// for the text. Only the pad's text shows the countdown, though Update applies the limit to both
// devices.
std::string ControlsPage::WaitMessage() const {
  std::string text =
      device_ == BindDevice::Keyboard
          ? sky::Tr("Press the new key for {action}.\nEsc calls it off.")
          : (sky::IsAxisAction(action_)
                 ? sky::Tr("Press a button, or push a stick or trigger, for {action}.")
                 : sky::Tr("Press the new button for {action}."));
  text = Replace(text, "{action}", ActionName(action_));
  // Rounded up, so 7.2 s left reads as 8 and the last number shown is 1.
  if (device_ == BindDevice::Gamepad)
    text += "\n" + Replace(sky::Tr("It calls itself off in {n} s."), "{n}",
                           std::to_string(int(std::ceil(waitLeft_))));
  return text;
}

void ControlsPage::Slot(int actionSlot) {
  if (actionSlot < 0 || actionSlot >= sky::kActionCount * sky::kBindingSlots) {
    sky::Log::Error(gameObject().Path(), ": no binding slot ", actionSlot);
    return;
  }
  // The button's number packs both values: with two slots, 5 is action 2, slot 1. Refresh lays out
  // the labels by the same formula, so the two must change together.
  action_ = static_cast<Action>(actionSlot / sky::kBindingSlots);
  slot_ = actionSlot % sky::kBindingSlots;
  waiting_ = Waiting::Input;
  waitLeft_ = kCaptureSeconds;
  shownSeconds_ = int(std::ceil(waitLeft_));
  world().inputRouter().BeginCapture(device_, sky::IsAxisAction(action_));
  // Clearing is offered while the action keeps another binding.
  const bool other = device_ == BindDevice::Keyboard
                         ? table().keys(action_)[size_t(1 - slot_)] != sky::Scancode::Unknown
                         : !table().pad(action_)[size_t(1 - slot_)].empty();
  const bool filled = device_ == BindDevice::Keyboard
                          ? table().keys(action_)[size_t(slot_)] != sky::Scancode::Unknown
                          : !table().pad(action_)[size_t(slot_)].empty();
  // Clear is offered only when both slots are filled, so using it still leaves the action one
  // binding.
  Ask(WaitMessage(), false, other && filled);
}

// Polls the router once per update while a binding waits. A result either closes the prompt or
// goes to Take, which may turn the wait into a choice; from then on this does nothing and the time
// limit no longer runs.
void ControlsPage::Update() {
  if (waiting_ != Waiting::Input) return;
  sky::InputRouter& router = world().inputRouter();
  const sky::InputRouter::Captured got = router.TakeCaptured();
  using What = sky::InputRouter::Captured::What;
  switch (got.what) {
    case What::Waiting:
      // Unscaled time, so the wait runs out even when game time is slowed or stopped.
      waitLeft_ -= world().time().unscaledDeltaTime;
      if (waitLeft_ <= 0.0f) {
        router.CancelCapture();
        router.TakeCaptured();
        CloseAsk();
      } else if (int(std::ceil(waitLeft_)) != shownSeconds_) {
        // The message is rebuilt only when the whole second changes, not on each update.
        shownSeconds_ = int(std::ceil(waitLeft_));
        if (sky::Text* t = promptMessage.get()) t->text = WaitMessage();
      }
      return;
    case What::Cancelled:
      CloseAsk();
      return;
    case What::PadGone:
      CloseAsk();
      world().notices().Show(sky::Tr("The gamepad went: the binding is called off"));
      return;
    case What::Key:
      // The pointer is to a local, good for this call only; Take copies the value if it has to
      // outlast it.
      Take(&got.key, nullptr);
      return;
    case What::Pad:
      Take(nullptr, &got.pad);
      return;
  }
}

// One of the two pointers is expected, and a key wins over a pad input. Without an input source
// the key is named with no layout; with neither pointer the name is empty, which Refresh shows as
// "-".
std::string ControlsPage::InputName(const sky::Scancode* key, const sky::PadInput* pad) const {
  if (key) {
    const sky::InputSource* source = world().inputSource();
    return sky::KeyName(*key, source ? source->keyLayout() : nullptr);
  }
  return pad ? sky::PadInputLabel(*pad) : std::string();
}

// Exactly one pointer must be set, and it must fit device_, since Swap later picks the key or the
// pad by device_. The table decides: Done is saved and closes the prompt, Refused only explains
// itself, and the remaining case is a conflict that asks whether to swap.
void ControlsPage::Take(const sky::Scancode* key, const sky::PadInput* pad) {
  Bindings& b = table();
  const Bindings::Result r =
      key ? b.BindKey(action_, slot_, *key) : b.BindPad(action_, slot_, *pad);
  if (r == Bindings::Result::Done) {
    CloseAsk();
    Keep({action_});
    return;
  }
  if (r == Bindings::Result::Refused) {
    // Tab and the system's back key keep their own jobs.
    waiting_ = Waiting::Choice;
    Ask(Replace(sky::Tr("{input} keeps its own job: pick another key."), "{input}",
                InputName(key, pad)),
        false, false);
    return;
  }
  // The answer comes in a later call, so the input is kept here for Swap. The kind not in use is
  // blanked.
  pendingKey_ = key ? *key : sky::Scancode::Unknown;
  pendingPad_ = pad ? *pad : sky::PadInput{};
  const std::optional<Action> other =
      key ? b.KeyConflict(action_, *key) : b.PadConflict(action_, *pad);
  std::string text = sky::Tr("{input} already does {other}.\nSwap them, or cancel?");
  text = Replace(text, "{input}", InputName(key, pad));
  text = Replace(text, "{other}", other ? ActionName(*other) : "");
  // No longer Input, so Update stops polling and counting down while the player decides.
  waiting_ = Waiting::Choice;
  Ask(text, true, false);
}

// Answers the conflict question that Take asked, using the input it kept. Outside a question it
// does nothing.
void ControlsPage::Swap() {
  if (waiting_ != Waiting::Choice) return;
  Bindings& b = table();
  const bool keys = device_ == BindDevice::Keyboard;
  // Looked up before the swap: afterwards the input belongs to action_, and the action that gave
  // it up could no longer be found for the message or for saving.
  const std::optional<Action> other =
      keys ? b.KeyConflict(action_, pendingKey_) : b.PadConflict(action_, pendingPad_);
  const Bindings::Result r =
      keys ? b.SwapKey(action_, slot_, pendingKey_) : b.SwapPad(action_, slot_, pendingPad_);
  if (r != Bindings::Result::Done) {
    std::string text =
        sky::Tr("Swapping would leave {other} without a binding or clash elsewhere.");
    // waiting_ stays at Choice and the prompt stays open with the reason, both extra buttons
    // hidden, until it is cancelled.
    Ask(Replace(text, "{other}", other ? ActionName(*other) : ""), false, false);
    return;
  }
  CloseAsk();
  // A swap changes two actions, so both are saved; with one left out, the profile would still hold
  // its old binding.
  std::vector<Action> changed{action_};
  if (other) changed.push_back(*other);
  Keep(changed);
}

// Works only while the prompt waits for an input. The capture ends first, so a late press cannot
// fill the slot being emptied.
void ControlsPage::Clear() {
  if (waiting_ != Waiting::Input) return;
  world().inputRouter().CancelCapture();
  world().inputRouter().TakeCaptured();
  const bool cleared = device_ == BindDevice::Keyboard ? table().ClearKey(action_, slot_)
                                                       : table().ClearPad(action_, slot_);
  CloseAsk();
  // The table may turn the clearing down; then the prompt still closes but nothing is saved.
  if (cleared) Keep({action_});
}

void ControlsPage::Cancel() {
  CloseAsk();
}

// Puts back the shown device only and leaves the other's bindings alone. The prompt closes first,
// so a waiting capture cannot bind over the fresh defaults.
void ControlsPage::ResetDevice() {
  CloseAsk();
  table().Reset(device_);
  table().SaveAll(world().store(), device_);
  Refresh();
  world().notices().Show(device_ == BindDevice::Keyboard ? sky::Tr("Keyboard controls reset")
                                                         : sky::Tr("Gamepad controls reset"));
}

void ControlsPage::DeadZone(int step) {
  if (step != -1 && step != 1) return;
  Bindings& b = table();
  // In whole 5 % steps, so repeated presses land on round values.
  const int now = int(std::lround(b.deadZone() * 20.0f));
  b.SetDeadZone(float(now + step) / 20.0f);
  b.SaveDeadZone(world().store());
  Refresh();
}

void ControlsPage::SteeringMode(int mode) {
  // Mode 2 is not offered here, though Refresh lights the tilt button for a profile that holds it.
  if (mode != 0 && mode != 1 && mode != 3) return;
  world().store().SetInt("CarControl", mode);
  Refresh();
}

// Call it after the table has changed: it writes the table's present bindings for these actions,
// then redraws.
void ControlsPage::Keep(const std::vector<Action>& changed) {
  table().Save(world().store(), device_, changed);
  Refresh();
}

// Both buttons are set on each call, so one shown for an earlier question does not linger.
// waiting_ is left to the caller.
void ControlsPage::Ask(const std::string& message, bool swap, bool clear) {
  if (sky::Text* t = promptMessage.get()) t->text = message;
  SetShown(promptSwap, swap);
  SetShown(promptClear, clear);
  SetShown(prompt, true);
}

// Works with no prompt open too. Only an Input wait has a capture to stop; by the time of a Choice
// the input has already been taken. The test must come before waiting_ is reset.
void ControlsPage::CloseAsk() {
  if (waiting_ == Waiting::Input) {
    world().inputRouter().CancelCapture();
    world().inputRouter().TakeCaptured();
  }
  waiting_ = Waiting::Nothing;
  SetShown(prompt, false);
}

// Redraws the whole page from the table and the store rather than from values of its own, so it
// must run after each change to either.
void ControlsPage::Refresh() {
  const Bindings& b = table();
  const bool keys = device_ == BindDevice::Keyboard;
  SetColor(keyboardTab, keys ? kChosen : kOther);
  SetColor(gamepadTab, keys ? kOther : kChosen);
  for (int a = 0; a < sky::kActionCount; ++a)
    for (int s = 0; s < sky::kBindingSlots; ++s) {
      const sky::Ref<sky::GameObject> button =
          Pick(bindings, a * sky::kBindingSlots + s, "bindings", *this);
      sky::GameObject* o = button.get();
      sky::Transform* label = o ? o->transform().Find("Label") : nullptr;
      sky::Text* t = label ? label->gameObject().GetComponent<sky::Text>() : nullptr;
      // A button without a "Label" child holding a Text is skipped; the rest still fill in.
      if (!t) continue;
      const sky::Scancode key = b.keys(Action(a))[size_t(s)];
      const sky::PadInput& pad = b.pad(Action(a))[size_t(s)];
      std::string name = keys ? (key == sky::Scancode::Unknown ? "" : InputName(&key, nullptr))
                              : InputName(nullptr, &pad);
      t->text = name.empty() ? "-" : name;
    }
  for (const auto& part : deadZoneParts) SetShown(part, !keys);
  SetShown(deadZoneValue, !keys);
  if (sky::Text* t = deadZoneValue.get())
    t->text = std::to_string(int(std::lround(b.deadZone() * 100.0f))) + " %";
  const int mode = world().store().GetInt("CarControl");
  // In the order of steeringButtons, not by mode number: the second button stands for mode 3, the
  // third for mode 1. Buttons beyond these are left uncoloured.
  const int modes[] = {0, 3, 1};
  for (size_t i = 0; i < steeringButtons.size() && i < std::size(modes); ++i)
    SetColor(steeringButtons[i],
             mode == modes[i] || (modes[i] == 1 && mode == 2) ? kChosen : kOther);
}

// The names are plain strings the compiler cannot check against the members, so a renamed member
// needs a look here as well.
void ControlsPage::Describe(sky::ClassInfo<ControlsPage>& c) {
  c.field("keyboardTab", &ControlsPage::keyboardTab)
      .field("gamepadTab", &ControlsPage::gamepadTab)
      .field("bindings", &ControlsPage::bindings)
      .field("deadZoneParts", &ControlsPage::deadZoneParts)
      .field("deadZoneValue", &ControlsPage::deadZoneValue)
      .field("steeringButtons", &ControlsPage::steeringButtons)
      .field("prompt", &ControlsPage::prompt)
      .field("promptMessage", &ControlsPage::promptMessage)
      .field("promptSwap", &ControlsPage::promptSwap)
      .field("promptClear", &ControlsPage::promptClear)
      .method("ShowDevice", &ControlsPage::ShowDevice)
      .method("Slot", &ControlsPage::Slot)
      .method("Swap", &ControlsPage::Swap)
      .method("Clear", &ControlsPage::Clear)
      .method("Cancel", &ControlsPage::Cancel)
      .method("ResetDevice", &ControlsPage::ResetDevice)
      .method("DeadZone", &ControlsPage::DeadZone)
      .method("SteeringMode", &ControlsPage::SteeringMode);
}

}  // namespace skyramp
