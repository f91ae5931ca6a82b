// SPDX-License-Identifier: GPL-3.0-or-later
// Triangles clipped in homogeneous space (Sutherland-Hodgman), then measured.
#include "device/pixel_estimate.h"

#include <cmath>

#include "platform/render_model.h"

namespace sky::device {

// Estimates how many viewport pixels a triangle, or a sub-mesh's triangles together, fill. The
// corners are cut against the near plane and the clip rectangle while still in clip space, because
// dividing by w first would break on corners behind the eye. What is left is measured as a signed
// area on screen, whose sign also decides which faces count. The mesh version transforms the
// corners and sums the results, so overlapping triangles count each time.
double TrianglePixels(const glm::vec4& a, const glm::vec4& b, const glm::vec4& c, glm::vec2 size,
                      Facing keep, const NdcRect& clip) {
  // A triangle clipped by five planes has at most eight corners.
  glm::vec4 poly[12] = {a, b, c}, next[12];
  int n = 3;
  // Inside where dot(plane, p) >= 0: near (z >= -w), then the four edges.
  const glm::vec4 planes[5] = {{0, 0, 1, 1},
                               {1, 0, 0, -clip.x},
                               {-1, 0, 0, clip.z},
                               {0, 1, 0, -clip.y},
                               {0, -1, 0, clip.w}};
  for (const glm::vec4& plane : planes) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const glm::vec4& p = poly[i];
      const glm::vec4& q = poly[(i + 1) % n];
      const float dp = glm::dot(plane, p), dq = glm::dot(plane, q);
      if (dp >= 0.0f) next[m++] = p;
      // The edge crosses the plane where the distance is zero: with dp = 1 and dq = -3 that is a
      // quarter of the way to q.
      if ((dp >= 0.0f) != (dq >= 0.0f)) next[m++] = p + (q - p) * (dp / (dp - dq));
    }
    n = m;
    if (n < 3) return 0.0;
    for (int i = 0; i < n; ++i) poly[i] = next[i];
  }
  double area = 0.0;  // in normalised device units, counter-clockwise positive
  for (int i = 0; i < n; ++i) {
    const glm::vec4& p = poly[i];
    const glm::vec4& q = poly[(i + 1) % n];
    if (p.w <= 0.0f || q.w <= 0.0f) return 0.0;
    area += double(p.x / p.w) * double(q.y / q.w) - double(q.x / q.w) * double(p.y / p.w);
  }
  area *= 0.5;
  if ((keep == Facing::Clockwise && area > 0.0) || (keep == Facing::CounterClockwise && area < 0.0))
    return 0.0;
  // The viewport is 2 by 2 units, hence the quarter: an area of 2 in 1280 x 720 is 460,800 pixels.
  return std::fabs(area) * double(size.x) * double(size.y) * 0.25;
}

double MeshPixels(const Mesh& mesh, int slot, const glm::mat4& mvp, glm::vec2 size, Facing keep,
                  const NdcRect& clip) {
  size_t first = 0, end = 0;
  mesh.SubMeshRange(slot, first, end);
  const size_t n = mesh.positions.size();
  double pixels = 0.0;
  for (size_t t = first; t + 2 < end; t += 3) {
    const uint32_t i = mesh.indices[t], j = mesh.indices[t + 1], k = mesh.indices[t + 2];
    // The mesh upload drops these triangles too, so the count matches what is drawn.
    if (i >= n || j >= n || k >= n) continue;
    pixels += TrianglePixels(mvp * glm::vec4(mesh.positions[i], 1.0f),
                             mvp * glm::vec4(mesh.positions[j], 1.0f),
                             mvp * glm::vec4(mesh.positions[k], 1.0f), size, keep, clip);
  }
  return pixels;
}

}  // namespace sky::device
