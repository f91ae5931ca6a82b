// SPDX-License-Identifier: GPL-3.0-or-later
// The UI widgets' scene descriptions and the little logic they carry:
// fill clamping, clicks, slider notifications, pointer events, the animator clock.
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/world.h"

namespace sky {
namespace {

// Runs a list of wirings by index on copies: a listener may change the list it was called from.
void RunAll(const std::vector<Wiring>& list) {
  // The size is read again on each pass and entries are reached by index, so a listener that
  // appends a wiring leaves no stale iterator, and the new wiring runs in this same pass.
  for (size_t i = 0; i < list.size(); ++i) {
    const Wiring w = list[i];
    w.Invoke();
  }
}

}  // namespace

void Rect::Describe(ClassInfo<Rect>& c) {
  c.field("anchorMin", &Rect::anchorMin)
      .field("anchorMax", &Rect::anchorMax)
      .field("pivot", &Rect::pivot)
      .field("sizeDelta", &Rect::sizeDelta)
      .field("anchoredPosition", &Rect::anchoredPosition);
}

// In the layout, referenceResolution counts only on an outermost canvas; a nested one is placed by
// its own Rect, yet its sortOrder still makes it a separate layer.
void Canvas::Describe(ClassInfo<Canvas>& c) {
  c.field("referenceResolution", &Canvas::referenceResolution)
      .field("sortOrder", &Canvas::sortOrder)
      .field("menu", &Canvas::menu);
}

void Text::Describe(ClassInfo<Text>& c) {
  c.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("outline", &Text::outline)
      .field("outlineColor", &Text::outlineColor)
      .field("context", &Text::context);
}

// The match is exact and case-sensitive, so "Left" is centred.
TextAlign Text::align() const {
  if (alignment == "left") return TextAlign::Left;
  if (alignment == "right") return TextAlign::Right;
  return TextAlign::Center;
}

void Image::SetFillAmount(float v) {
  // NaN is tested first because std::clamp would pass it through; 1.7 becomes 1 and -0.2 becomes
  // 0.
  fillAmount_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void Image::Describe(ClassInfo<Image>& c) {
  c.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .field("fillMethod", &Image::fillMethod)
      .property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
      .field("cornerRadius", &Image::cornerRadius)
      .field("raycastTarget", &Image::raycastTarget);
}

bool Button::pressable() const {
  // attached() has to come before gameObject(), which is only asked for once there is an object.
  return interactable && attached() && gameObject().activeInHierarchy();
}

bool Button::Click() {
  if (!pressable()) return false;
  // Before the listeners: one of them may close the screen the sound is on.
  if (const ButtonSound* sound = world().FindObjectOfType<ButtonSound>())
    if (auto* source = sound->gameObject().GetComponent<AudioSource>()) source->Play();
  RunAll(onClick);
  return true;
}

void Button::Describe(ClassInfo<Button>& c) {
  c.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("pressedTint", &Button::pressedTint)
      .field("disabledTint", &Button::disabledTint)
      .field("firstFocus", &Button::firstFocus);
}

// std::clamp needs its low bound first, so a reversed range is put in order: with minValue 10 and
// maxValue 0, 12 gives 10 and NaN gives 0.
float Slider::Clamp(float v) const {
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  if (std::isnan(v)) return lo;
  return std::clamp(v, lo, hi);
}

void Slider::SetValue(float v) {
  v = Clamp(v);
  // Compared after clamping, so dragging on past the end stays silent: at 1 in a 0..1 range, 1.4
  // clamps to 1 and returns here.
  if (v == value_) return;
  // Stored before the listeners run, so they read the new value, and one that sets the same value
  // again stops at the check above instead of recursing.
  value_ = v;
  for (size_t i = 0; i < onValueChanged.size(); ++i) {
    const Wiring w = onValueChanged[i];
    if (w.dynamicArg && w.method && w.method->arg == ArgKind::Float) {
      w.Invoke(MethodArg(v));
    } else {
      w.Invoke();
    }
  }
}

void Slider::SetValueWithoutNotify(float v) {
  // Only the range of this moment counts; changing minValue or maxValue later does not clamp the
  // stored value again.
  value_ = Clamp(v);
}

void Slider::Describe(ClassInfo<Slider>& c) {
  // The range comes before the value so a scene's value is clamped to its own range.
  c.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .property("value", &Slider::value, &Slider::SetValueWithoutNotify)
      .field("interactable", &Slider::interactable)
      .field("onValueChanged", &Slider::onValueChanged)
      .method("SetValue", &Slider::SetValue);
}

void BackButton::Describe(ClassInfo<BackButton>&) {}
void ButtonSound::Describe(ClassInfo<ButtonSound>&) {}
void BackKeyBlocker::Describe(ClassInfo<BackKeyBlocker>&) {}

void PointerEvents::PointerDown() {
  // Set before the list runs, so a listener already sees the new state.
  pressed = true;
  RunAll(onPointerDown);
}

// The router calls this on release wherever the pointer ended up, and from CancelAll too, so a
// hold ends even off the widget.
void PointerEvents::PointerUp() {
  pressed = false;
  RunAll(onPointerUp);
}

void PointerEvents::Describe(ClassInfo<PointerEvents>& c) {
  c.field("onPointerDown", &PointerEvents::onPointerDown)
      .field("onPointerUp", &PointerEvents::onPointerUp);
}

void Animator::Update() {
  // The clock only adds up and never wraps here, for a looping animation too.
  time += world().time().unscaledDeltaTime;
}

void Animator::OnActivated() {
  // A looping animation keeps its phase when shown again; any other loses even a time set
  // beforehand.
  if (!loop) time = 0.0f;
}

void Animator::Describe(ClassInfo<Animator>& c) {
  c.field("animation", &Animator::animation)
      .field("time", &Animator::time)
      .field("loop", &Animator::loop);
}

}  // namespace sky
