// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen steering wheel (see steering_wheel.h).
#include "platform/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/input.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace sky {
namespace {

// Angle of `p` round `centre`, degrees clockwise from straight up, screen y down.
float AngleOf(glm::vec2 p, glm::vec2 centre) {
  const glm::vec2 d = p - centre;
  return glm::degrees(std::atan2(d.x, -d.y));
}

// The shortest turn from `from` to `to`, in -180..180.
float Turn(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace

void SteeringWheelControl::OnEnable() {
  shownMode_ = -1;
  ShowMode(world().physics().steering().useSteeringWheel);
}

void SteeringWheelControl::OnDisable() {
  pointer_ = -1;
  angle_ = 0.0f;
  if (VehicleInput* in = input.get()) in->SetSteeringWheel(0.0f);
}

void SteeringWheelControl::ShowMode(bool wheelMode) {
  if (shownMode_ == int(wheelMode)) return;
  shownMode_ = int(wheelMode);
  if (GameObject* w = wheel.get()) w->SetActive(wheelMode);
  for (const Ref<GameObject>& o : hideInWheelMode)
    if (GameObject* g = o.get()) g->SetActive(!wheelMode);
  if (!wheelMode) {
    pointer_ = -1;
    angle_ = 0.0f;
    Apply();
  }
}

void SteeringWheelControl::Update() {
  const bool wheelMode = world().physics().steering().useSteeringWheel;
  ShowMode(wheelMode);
  if (!wheelMode) return;
  if (pointer_ < 0) Grab();
  if (pointer_ >= 0) Follow();
  if (pointer_ < 0 && angle_ != 0.0f) {
    // Springs back on real time, so it also settles in slow motion.
    const float step = returnSpeed * world().time().unscaledDeltaTime;
    angle_ = angle_ > 0.0f ? std::max(0.0f, angle_ - step) : std::min(0.0f, angle_ + step);
  }
  Apply();
}

// A touch that begins on the wheel (and reaches it: nothing covers it) takes hold.
void SteeringWheelControl::Grab() {
  const Input& in = world().input();
  GameObject* w = wheel.get();
  if (!w) return;
  UiLayout layout;
  for (const Touch& t : in.touches) {
    if (t.phase != TouchPhase::Began) continue;
    if (layout.nodes().empty()) layout.Build(world(), in.screenSize);
    const int node = layout.Find(w);
    if (node < 0) return;
    const ScreenRect& r = layout.nodes()[size_t(node)].rect;
    const glm::vec2 p{t.position.x, in.screenSize.y - t.position.y};  // to y down
    const int hit = layout.HitTest(p);
    bool onWheel = false;
    for (int h = hit; h >= 0; h = layout.nodes()[size_t(h)].parent)
      if (h == node) onWheel = true;
    if (!onWheel) continue;
    pointer_ = t.id;
    lastPointer_ = AngleOf(p, r.center());
    return;
  }
}

// The wheel turns as much as the pointer went round its centre since the last frame.
void SteeringWheelControl::Follow() {
  const Input& in = world().input();
  const Touch* touch = nullptr;
  for (const Touch& t : in.touches)
    if (t.id == pointer_) touch = &t;
  if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) {
    pointer_ = -1;
    return;
  }
  UiLayout layout;
  layout.Build(world(), in.screenSize);
  const int node = layout.Find(wheel.get());
  if (node < 0) {
    pointer_ = -1;
    return;
  }
  const glm::vec2 centre = layout.nodes()[size_t(node)].rect.center();
  const glm::vec2 p{touch->position.x, in.screenSize.y - touch->position.y};
  // Right on the centre the angle means nothing; wait for the pointer to move off it.
  if (glm::length(p - centre) < 4.0f) return;
  const float now = AngleOf(p, centre);
  angle_ = std::clamp(angle_ + Turn(lastPointer_, now), -maxAngle, maxAngle);
  lastPointer_ = now;
}

void SteeringWheelControl::Apply() {
  if (VehicleInput* in = input.get())
    in->SetSteeringWheel(maxAngle > 0.0f ? angle_ / maxAngle : 0.0f);
  const size_t n = knobs.size();
  for (size_t i = 0; i < n; ++i) {
    Rect* k = knobs[i].get();
    if (!k) continue;
    const float a = glm::radians(angle_ + 360.0f * float(i) / float(n));
    k->anchoredPosition = glm::vec2(std::sin(a), std::cos(a)) * knobRadius;  // y up in canvas units
  }
}

void SteeringWheelControl::Describe(ClassInfo<SteeringWheelControl>& c) {
  c.field("input", &SteeringWheelControl::input)
      .field("wheel", &SteeringWheelControl::wheel)
      .field("knobs", &SteeringWheelControl::knobs)
      .field("knobRadius", &SteeringWheelControl::knobRadius)
      .field("hideInWheelMode", &SteeringWheelControl::hideInWheelMode)
      .field("maxAngle", &SteeringWheelControl::maxAngle)
      .field("returnSpeed", &SteeringWheelControl::returnSpeed);
}

}  // namespace sky
