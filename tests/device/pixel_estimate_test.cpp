// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel statistic's sums: triangles clipped at the screen's edges and the
// near plane, and faces a draw would cull left out.
#include "device/pixel_estimate.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render_model.h"

namespace {

using sky::device::Facing;
using sky::device::TrianglePixels;

constexpr glm::vec2 kScreen{200.0f, 100.0f};

glm::vec4 At(float x, float y, float z = 0.0f, float w = 1.0f) {
  return {x * w, y * w, z * w, w};
}

TEST(PixelEstimate, TrianglesAreClippedToTheScreenAndTheNearPlane) {
  struct Row {
    const char* what;
    glm::vec4 a, b, c;
    double pixels;
  };
  const Row rows[] = {
      {"half the screen", At(-1, -1), At(1, -1), At(1, 1), 10000.0},
      {"a quarter, well inside", At(-0.5f, -0.5f), At(0.5f, -0.5f), At(0.5f, 0.5f), 2500.0},
      {"twice the screen over each edge", At(-3, -1), At(3, -1), At(-3, 5), 20000.0},
      {"wholly off to the right", At(1.5f, -1), At(3, -1), At(2, 1), 0.0},
      {"wholly behind the near plane", At(-1, -1, -2), At(1, -1, -2), At(1, 1, -2), 0.0},
      // The same corners seen further off (w = 2) cover the same pixels.
      {"in perspective", At(-1, -1, 0, 2), At(1, -1, 0, 2), At(1, 1, 0, 2), 10000.0},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(TrianglePixels(r.a, r.b, r.c, kScreen), r.pixels, 1.0) << r.what;
  // Half of it behind the near plane: only the part in front counts.
  const double half = TrianglePixels({-1, -1, -3, 1}, {1, -1, 1, 1}, {1, 1, 1, 1}, kScreen);
  EXPECT_GT(half, 1000.0);
  EXPECT_LT(half, 10000.0);
}

TEST(PixelEstimate, CulledFacesCountNothing) {
  const glm::vec4 a = At(-1, -1), b = At(1, -1), c = At(1, 1);  // counter-clockwise
  struct Row {
    Facing keep;
    double ccw, cw;
  } rows[] = {{Facing::Both, 10000, 10000},
              {Facing::CounterClockwise, 10000, 0},
              {Facing::Clockwise, 0, 10000}};
  for (const Row& r : rows) {
    EXPECT_NEAR(TrianglePixels(a, b, c, kScreen, r.keep), r.ccw, 1.0);
    EXPECT_NEAR(TrianglePixels(a, c, b, kScreen, r.keep), r.cw, 1.0);
  }
}

TEST(PixelEstimate, AMeshCountsItsSubMeshOnlyAndSkipsBadIndices) {
  sky::Mesh m;
  m.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  m.indices = {0, 1, 2, 0, 2, 3, 0, 2, 9};  // a full-screen quad, then a bad triangle
  m.subMeshStarts = {6};
  const glm::mat4 mvp(1.0f);
  EXPECT_NEAR(MeshPixels(m, 0, mvp, kScreen, Facing::Both), 20000.0, 1.0);
  EXPECT_EQ(MeshPixels(m, 1, mvp, kScreen, Facing::Both), 0.0);
  // Drawn at half the size, a quarter of the pixels.
  const glm::mat4 half = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  EXPECT_NEAR(MeshPixels(m, 0, half, kScreen, Facing::Both), 5000.0, 1.0);
}

}  // namespace
