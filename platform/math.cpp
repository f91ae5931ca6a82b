#include "platform/math.h"

#include <algorithm>
#include <limits>

namespace sky {

glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

namespace {
float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0.0f) w += 360.0f;
  if (w >= 359.9995f) w = 0.0f;
  return w;
}
}  // namespace

glm::vec3 QuatToEuler(const glm::quat& q) {
  // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  const float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    z = 0.0f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
  const glm::vec3 d = to - from;
  const float len = glm::length(d);
  if (len <= maxStep || len < 1e-9f) return to;
  return from + d / len * maxStep;
}

float MoveTowards(float from, float to, float maxStep) {
  if (std::abs(to - from) <= maxStep) return to;
  return from + (to > from ? maxStep : -maxStep);
}

int32_t RoundHalfEven(double v) {
  return static_cast<int32_t>(std::nearbyint(v));  // default rounding mode: to nearest, ties to even
}

int32_t RoundAwayFromZero(double v) {
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::ceil(v) : std::floor(v);
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

int32_t ClampedAdd(int32_t current, int64_t delta, int32_t lo, int32_t hi) {
  // A value already outside (a hand-edited negative balance) counts as the
  // nearest limit, so a reward is paid in full. delta is a reward or a
  // price, far from the int64 limits.
  const int64_t start = current < lo ? lo : current > hi ? hi : current;
  const int64_t sum = start + delta;
  return static_cast<int32_t>(sum < lo ? lo : sum > hi ? hi : sum);
}

}  // namespace sky
