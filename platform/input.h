// SPDX-License-Identifier: GPL-3.0-or-later
// The input model the game reads: touches, the pointer-movement axis, keys
// and the tilt. Filled each frame by the device layer and the input router
// (platform/input_router.h), which decides what the keys do.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/touch_controls.h"

namespace sky {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// Recover puts a stuck car back on the course; Restart starts the level again.
enum class Key { Left, Right, Up, Down, Boost, Back, Confirm, Recover, Restart, Count };

// What the player last played with, so hints can name their controls.
enum class InputDevice { Pointer, Keyboard, Gamepad };

class Input {
 public:
  // Clears this frame's key presses and deltas, drops touches that ended and
  // marks the others stationary; the source then adds this frame's events.
  void BeginFrame();

  std::vector<Touch> touches;
  int touchCount() const { return static_cast<int>(touches.size()); }
  glm::vec2 mousePosition{0.0f};
  glm::vec2 pointerDelta{0.0f};  // the pointer-movement axis, pixels this frame
  bool mouseDown = false;
  glm::vec3 acceleration{0.0f, -1.0f, 0.0f};  // device tilt, in g
  float wheel = 0.0f;  // mouse wheel notches this frame, away from the player positive

  // The screen the UI is laid out on, in pixels (the device sets it each frame).
  glm::vec2 screenSize{1280.0f, 720.0f};
  // Set by the input router on each press of a key, a button, a mouse button or a finger.
  InputDevice lastDevice = InputDevice::Pointer;
  // The on-screen driving controls shown or not; kept from level to level.
  TouchControls& touchControls() { return touchControls_; }
  const TouchControls& touchControls() const { return touchControls_; }

  bool GetKey(Key k) const { return keys_[static_cast<int>(k)]; }
  bool GetKeyDown(Key k) const { return down_[static_cast<int>(k)]; }
  void SetKey(Key k, bool held);
  // Takes back this frame's press of `k` (something on top used it); the key
  // still reads as held.
  void ConsumeKeyDown(Key k);
  // A key change that lands at the start of the next frame, as a device's
  // would (tests press game keys between frames; scripts press real keys
  // through the input router). Down then up in one frame still counts as a
  // press.
  void QueueKey(Key k, bool held);

  // A physical key (its scancode number, repeats included) or a gamepad
  // button (PadButton's number) pressed this frame: for screens with keys of
  // their own beyond the game's (the editor's). The input router marks them.
  bool GetScancodeDown(int scancode) const;
  void PressScancode(int scancode);
  bool GetPadButtonDown(int button) const;
  void PressPadButton(int button);

  // Pointer-movement axis in the game's units ("Mouse X" / "Mouse Y").
  float GetAxis(const std::string& name) const;

 private:
  TouchControls touchControls_;
  std::array<bool, static_cast<int>(Key::Count)> keys_{};
  std::array<bool, static_cast<int>(Key::Count)> down_{};
  std::vector<std::pair<Key, bool>> queued_;
  std::vector<int> scancodesDown_, padButtonsDown_;
  mutable std::vector<std::string> warnedAxes_;  // unknown axes are reported once each
};

}  // namespace sky
