// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame input model: held keys, key presses of this frame, touches
// and the pointer-movement axis.
#include "platform/input.h"

#include <algorithm>

#include "platform/log.h"

namespace sky {
namespace {
// Pixels of pointer movement per unit of the "Mouse X" / "Mouse Y" axis.
constexpr float kPointerAxisScale = 0.1f;
}  // namespace

void Input::BeginFrame() {
  down_.fill(false);
  scancodesDown_.clear();
  padButtonsDown_.clear();
  wheel = 0.0f;
  pointerDelta = glm::vec2(0.0f);
  // A touch that ended is gone; the rest stand still until the source says otherwise.
  std::erase_if(touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches) {
    t.deltaPosition = glm::vec2(0.0f);
    t.phase = TouchPhase::Stationary;
  }
  for (auto [k, held] : queued_) SetKey(k, held);
  queued_.clear();
}

void Input::QueueKey(Key k, bool held) { queued_.emplace_back(k, held); }

bool Input::GetScancodeDown(int scancode) const {
  return std::find(scancodesDown_.begin(), scancodesDown_.end(), scancode) != scancodesDown_.end();
}

void Input::PressScancode(int scancode) {
  if (!GetScancodeDown(scancode)) scancodesDown_.push_back(scancode);
}

bool Input::GetPadButtonDown(int button) const {
  return std::find(padButtonsDown_.begin(), padButtonsDown_.end(), button) != padButtonsDown_.end();
}

void Input::PressPadButton(int button) {
  if (!GetPadButtonDown(button)) padButtonsDown_.push_back(button);
}

void Input::SetKey(Key k, bool held) {
  const int i = static_cast<int>(k);
  if (i < 0 || i >= static_cast<int>(Key::Count)) return;
  if (held && !keys_[i]) down_[i] = true;
  keys_[i] = held;
}

void Input::ConsumeKeyDown(Key k) {
  const int i = static_cast<int>(k);
  if (i >= 0 && i < static_cast<int>(Key::Count)) down_[i] = false;
}

float Input::GetAxis(const std::string& name) const {
  if (name == "Mouse X") return pointerDelta.x * kPointerAxisScale;
  if (name == "Mouse Y") return pointerDelta.y * kPointerAxisScale;
  if (std::find(warnedAxes_.begin(), warnedAxes_.end(), name) == warnedAxes_.end()) {
    warnedAxes_.push_back(name);
    Log::Warn("input: unknown axis \"", name, "\"; it reads as 0");
  }
  return 0.0f;
}

}  // namespace sky
