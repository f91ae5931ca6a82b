// SPDX-License-Identifier: GPL-3.0-or-later
// Where every key press, button, stick and pointer is decided: a dismissable
// notice takes it first, then the colour picker on screen (its hex field and
// parts), then the keyboard / gamepad focus (when arrows move it and when they
// steer), and what is left holds the game's keys (read through Input). Which
// key or pad input does what is the bindings' table; while the controls page
// captures, the next key or pad input goes to it instead. The device turns its events into
// InputEvents and pointer calls; the harness's press-key queues the same events. The world runs it
// in step 2 of the frame.
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "platform/bindings.h"
#include "platform/color_picker_keys.h"
#include "platform/input_events.h"
#include "platform/object.h"
#include "platform/text_field.h"
#include "platform/ui_layout.h"

namespace sky {

class World;

class InputRouter {
 public:
  // The frame's input starts: this frame's presses are forgotten.
  void BeginFrame();
  // One event from the device.
  void Handle(World& world, const InputEvent& e);
  // An event handled in step 2 of the next frame, as a device's would be.
  void Queue(InputEvent e) { queued_.push_back(std::move(e)); }
  // Handles the queued events, then sets the game's keys that changed (and the
  // tilt while it follows the keys).
  void EndFrame(World& world);

  // Pointers in screen pixels, y down: the mouse is 0, fingers from 1.
  void PointerDown(World& world, int id, glm::vec2 p);
  void PointerMove(World& world, int id, glm::vec2 p, glm::vec2 delta);
  void PointerUp(World& world, int id, glm::vec2 p, bool cancel);
  // The mouse moved: the keyboard focus is hidden.
  void MouseMoved() { pointers_.HideFocus(); }
  // Nothing stays held.
  void LetGoOfKeys();
  // The player is away (the window lost focus or went to the background):
  // nothing stays held, and a level or free roam pauses.
  void PlayerAway(World& world);
  // The window was minimised (or hidden), or is back: nothing is drawn
  // meanwhile, and going counts as the player being away. Coming back
  // leaves a pause as it is.
  void WindowMinimised(World& world, bool minimised);
  // A gamepad went: its buttons and sticks let go; the player is away when
  // it was the pad being played with.
  void PadRemoved(World& world, int pad);
  // Without an accelerometer, the stick or the steering keys tilt a virtual
  // device; the source says so each frame.
  void TiltFromKeys() { tiltFromKeys_ = true; }

  Bindings& bindings() { return bindings_; }
  const Bindings& bindings() const { return bindings_; }

  // The next key press (keyboard) or pad button or push of a stick or
  // trigger (gamepad; axes only when `axes`) is taken for the controls page
  // instead of being routed. The pointer goes on as ever.
  struct Captured {
    enum class What { Waiting, Key, Pad, Cancelled, PadGone };
    What what = What::Waiting;
    Scancode key = Scancode::Unknown;
    PadInput pad;
  };
  void BeginCapture(BindDevice device, bool axes);
  void CancelCapture();
  bool capturing() const { return capturing_; }
  // What the capture took, once (then the capture is over); Waiting meanwhile.
  Captured TakeCaptured();

  // The field being typed into takes every key, text and pad button until its edit ends.
  void Edit(TextField* field) { editing_ = Ref<TextField>(field); }
  TextField* editing() const;

  UiPointerRouter& pointers() { return pointers_; }
  const UiPointerRouter& pointers() const { return pointers_; }

 private:
  void LetGoOfPad();
  void KeyDown(World& world, const InputEvent& e);
  bool Capture(const InputEvent& e);
  float AxisValue(const PadInput& in) const;
  void PadPress(World& world, const InputEvent& e);
  void PadStick(World& world, const InputEvent& e);
  const UiLayout& Layout(World& world);
  bool DropStaleFocus(const UiLayout& layout);
  void Navigate(World& world, UiPointerRouter::Direction d, bool always);
  void Confirm(World& world);
  void Settle(World& world);

  using Keys = std::array<bool, static_cast<size_t>(Key::Count)>;
  UiPointerRouter pointers_;
  ColorPickerKeys pickerKeys_;
  Ref<TextField> editing_;
  UiLayout layout_;
  bool layoutBuilt_ = false;
  std::vector<InputEvent> queued_;
  std::vector<Action> actionsScratch_;
  Bindings bindings_;
  bool capturing_ = false, captureAxes_ = false;
  BindDevice captureDevice_ = BindDevice::Keyboard;
  Captured captured_;

  std::array<bool, kScancodeCount> scancodes_{};
  Keys padKeys_{};
  Keys tapped_{};
  Keys written_{};         // what Settle last set, so keys set by others are left alone
  glm::vec2 stick_{0.0f};  // the left stick past the dead zone, for menus
  std::array<float, size_t(PadAxis::Other)> axes_{};  // as the pad reports them
  bool tiltFromKeys_ = false;
  int lastPad_ = -1;  // the pad the player last drove or pressed with
  float tilt_ = 0.0f;
};

}  // namespace sky
