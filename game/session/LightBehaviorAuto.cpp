/*
 * Drives a light's intensity from a piecewise-linear curve. OnEnable marks the start of a period,
 * Start finds the light, and Update turns the elapsed game time into a curve position, evaluates
 * it and scales the result.
 */
#include "game/session/LightBehaviorAuto.h"

#include "platform/render_model.h"
#include "platform/world.h"

namespace skyramp {

void LightBehaviorAuto::OnEnable() { startTime = static_cast<float>(world().time().time); }

void LightBehaviorAuto::Start() { lightSource = GetComponent<sky::Light>(); }

float LightBehaviorAuto::Evaluate(float x) const {
  if (LightCurve.empty()) return 0.0f;
  // Negated so that a NaN `x` also ends here, at the first key's value.
  if (!(x > LightCurve.front().x)) return LightCurve.front().y;
  for (size_t i = 1; i < LightCurve.size(); ++i) {
    const glm::vec2 a = LightCurve[i - 1], b = LightCurve[i];
    // Keys (0, 2) and (0.5, 6) give 2 + 4 * 0.25 / 0.5 = 4 at 0.25.
    if (x <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
  }
  return LightCurve.back().y;
}

void LightBehaviorAuto::Update() {
  sky::Light* light = lightSource.get();
  if (!light) return;
  const float now = static_cast<float>(world().time().time);
  // Taken before the reset below, so the frame that ends a period still reads the curve just past
  // 1.
  const float e = now - startTime;
  if (e > GraphScaleX) startTime = now;  // the next frame starts a new period
  // A zero scale would divide by zero; read it as the curve's start and its plain values.
  const float x = GraphScaleX > 0.0f ? e / GraphScaleX : 0.0f;
  const float y = Evaluate(x);
  light->intensity = GraphScaleY != 0.0f ? y / GraphScaleY : y;
}

void LightBehaviorAuto::Describe(sky::ClassInfo<LightBehaviorAuto>& c) {
  c.field("LightCurve", &LightBehaviorAuto::LightCurve)
      .field("GraphScaleX", &LightBehaviorAuto::GraphScaleX)
      .field("GraphScaleY", &LightBehaviorAuto::GraphScaleY)
      .field("startTime", &LightBehaviorAuto::startTime);
}

}  // namespace skyramp
