// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for the flat-shaded meshes the game generates (roads, gates,
// pick-ups, car bodies): every face gets its own corners and normal.
#pragma once

#include <initializer_list>

#include <glm/glm.hpp>

#include "platform/render_model.h"

namespace skyramp::lowpoly {

// A flat face from a convex polygon; the winding is fixed so the normal
// points along `outward` (any vector on the outer side will do).
void Face(sky::Mesh& m, std::initializer_list<glm::vec3> corners, const glm::vec3& outward,
          const glm::vec4& color);
void Polygon(sky::Mesh& m, const glm::vec3* corners, size_t n, const glm::vec3& outward,
             const glm::vec4& color);
// Only positions and triangles (collision meshes), same winding rule.
void SolidFace(sky::Mesh& m, std::initializer_list<glm::vec3> corners, const glm::vec3& outward);
// An axis-aligned box given by its centre and size, optionally turned by `rot`.
void Box(sky::Mesh& m, const glm::vec3& center, const glm::vec3& size, const glm::vec4& color,
         const glm::quat& rot = glm::quat(1, 0, 0, 0));
// A prism of `sides` around `axis` (0 = X, 1 = Y, 2 = Z) through `center`.
void Cylinder(sky::Mesh& m, const glm::vec3& center, int axis, float radius, float length, int sides,
              const glm::vec4& sideColor, const glm::vec4& capColor);

glm::vec4 Shade(const glm::vec4& c, float k);

}  // namespace skyramp::lowpoly
