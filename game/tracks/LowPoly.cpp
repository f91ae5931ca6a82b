// SPDX-License-Identifier: GPL-3.0-or-later
// Flat-shaded mesh helpers.
#include "game/tracks/LowPoly.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <glm/gtc/quaternion.hpp>

namespace skyramp::lowpoly {

namespace {

// Appends one convex polygon as a triangle fan with corners of its own. A null `color` leaves out
// normals and colours, so Face and SolidFace must not be mixed in one mesh: the arrays would no
// longer match positions index for index.
void Emit(sky::Mesh& m, const glm::vec3* c, size_t n, const glm::vec3& outward, const glm::vec4* color) {
  if (n < 3) return;
  glm::vec3 normal = glm::cross(c[1] - c[0], c[2] - c[0]);
  // Degenerate first corner pair: look further round the polygon.
  for (size_t k = 3; glm::dot(normal, normal) < 1e-12f && k < n; ++k)
    normal = glm::cross(c[1] - c[0], c[k] - c[0]);
  // The corners stay in the order given; a flip negates the normal and swaps two indices of each
  // triangle.
  const bool flip = glm::dot(normal, outward) < 0.0f;
  const float len = glm::length(normal);
  // A polygon with no area gets an up normal instead of a division by zero; its triangles are
  // still added.
  normal = len > 0.0f ? normal / len * (flip ? -1.0f : 1.0f) : glm::vec3(0, 1, 0);
  // Taken before the corners are pushed, so the indices below count from this face's first corner.
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (size_t i = 0; i < n; ++i) {
    m.positions.push_back(c[i]);
    if (color) {
      m.normals.push_back(normal);
      m.colors.push_back(*color);
    }
  }
  // Four corners give (0,1,2) and (0,2,3), or flipped (0,2,1) and (0,3,2).
  for (uint32_t i = 1; i + 1 < n; ++i) {
    m.indices.push_back(base);
    m.indices.push_back(base + (flip ? i + 1 : i));
    m.indices.push_back(base + (flip ? i : i + 1));
  }
}

}  // namespace

void Face(sky::Mesh& m, std::initializer_list<glm::vec3> corners, const glm::vec3& outward,
          const glm::vec4& color) {
  Emit(m, corners.begin(), corners.size(), outward, &color);
}

void SolidFace(sky::Mesh& m, std::initializer_list<glm::vec3> corners, const glm::vec3& outward) {
  Emit(m, corners.begin(), corners.size(), outward, nullptr);
}

void Box(sky::Mesh& m, const glm::vec3& c, const glm::vec3& size, const glm::vec4& color,
         const glm::quat& rot) {
  const glm::vec3 h = size * 0.5f;
  // Maps signs of -1 or 1 to a corner: scaled by the half size, turned about the box's own centre,
  // then moved to `c`.
  auto P = [&](float x, float y, float z) { return c + rot * glm::vec3(x * h.x, y * h.y, z * h.z); };
  const glm::vec3 X = rot * glm::vec3(1, 0, 0), Y = rot * glm::vec3(0, 1, 0), Z = rot * glm::vec3(0, 0, 1);
  Face(m, {P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1)}, X, color);
  Face(m, {P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1)}, -X, color);
  Face(m, {P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1)}, Y, color);
  Face(m, {P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1)}, -Y, color);
  Face(m, {P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)}, Z, color);
  Face(m, {P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1)}, -Z, color);
}

void Cylinder(sky::Mesh& m, const glm::vec3& center, int axis, float radius, float length, int sides,
              const glm::vec4& sideColor, const glm::vec4& capColor) {
  // Wraps other values into 0..2, as the result indexes a vec3: 3 becomes 0, -1 becomes 1.
  const int a = std::abs(axis) % 3;
  glm::vec3 ax(0.0f), u(0.0f), v(0.0f);
  ax[a] = 1.0f;
  u[(a + 1) % 3] = 1.0f;
  v[(a + 2) % 3] = 1.0f;
  const glm::vec3 e = ax * (length * 0.5f);
  std::vector<glm::vec3> ring(static_cast<size_t>(sides));
  for (int i = 0; i < sides; ++i) {
    // The half step puts flat sides, not edges, across the u and v axes when `sides` is a multiple
    // of four: four sides have corners at 45, 135, 225 and 315 degrees.
    const float t = 6.2831853f * (float(i) + 0.5f) / float(sides);
    ring[size_t(i)] = center + (u * std::cos(t) + v * std::sin(t)) * radius;
  }
  for (int i = 0; i < sides; ++i) {
    const glm::vec3& p = ring[size_t(i)];
    const glm::vec3& q = ring[size_t((i + 1) % sides)];
    // The middle of the edge, seen from the centre, serves as the outward direction.
    Face(m, {p - e, q - e, q + e, p + e}, (p + q) * 0.5f - center, sideColor);
  }
  // One buffer serves both ends; Emit copies the corners, so it can be refilled for the second.
  std::vector<glm::vec3> cap(ring.size());
  for (size_t i = 0; i < ring.size(); ++i) cap[i] = ring[i] + e;
  Polygon(m, cap.data(), cap.size(), ax, capColor);
  for (size_t i = 0; i < ring.size(); ++i) cap[i] = ring[i] - e;
  Polygon(m, cap.data(), cap.size(), -ax, capColor);
}

void Polygon(sky::Mesh& m, const glm::vec3* corners, size_t n, const glm::vec3& outward,
             const glm::vec4& color) {
  Emit(m, corners, n, outward, &color);
}

glm::vec4 Shade(const glm::vec4& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace skyramp::lowpoly
