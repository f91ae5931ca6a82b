// SPDX-License-Identifier: GPL-3.0-or-later
// Small maths helpers shared by the engine and the game: Euler angles in
// degrees (applied Z, then X, then Y), moving toward a target, rounding.
#pragma once

#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky {

glm::quat EulerToQuat(const glm::vec3& degrees);
// Degrees, each in [0, 360).
glm::vec3 QuatToEuler(const glm::quat& q);

// Moves `from` toward `to` by at most `maxStep`.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep);
float MoveTowards(float from, float to, float maxStep);

// Rounds to the nearest integer, an exact half to the even neighbour.
int32_t RoundHalfEven(double v);
// Rounds away from zero (0.2 -> 1, -0.2 -> -1, 0 -> 0), saturating at the int32 range.
int32_t RoundAwayFromZero(double v);

// `current + delta` held to [lo, hi] instead of wrapping: the sums of coins,
// score and stars a hand-edited profile could push past 32 bits. A `current`
// outside [lo, hi] is first brought to the nearest limit.
int32_t ClampedAdd(int32_t current, int64_t delta, int32_t lo = 0, int32_t hi = INT32_MAX);

}  // namespace sky
