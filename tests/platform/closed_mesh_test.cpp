// SPDX-License-Identifier: GPL-3.0-or-later
// Which meshes may skip their back faces: only surfaces that close, wound outward.
#include <gtest/gtest.h>

#include <utility>

#include "platform/render_model.h"

namespace {

sky::Mesh Copy(const char* shape) {
  return *sky::BuiltinMesh(shape);
}

TEST(ClosedMesh, TheSolidShapesCloseAndThePlaneDoesNot) {
  const std::pair<const char*, bool> cases[] = {
      {"box", true}, {"cylinder", true}, {"sphere", true}, {"wedge", true}, {"plane", false}};
  for (const auto& [shape, closed] : cases) EXPECT_EQ(Copy(shape).ClosesOutward(0), closed) << shape;
}

TEST(ClosedMesh, AGapAFlippedFaceOrAnInsideOutSurfaceIsNotClosed) {
  sky::Mesh gap = Copy("box");
  gap.indices.resize(gap.indices.size() - 6);  // the last face gone
  EXPECT_FALSE(gap.ClosesOutward(0));

  sky::Mesh flipped = Copy("box");
  std::swap(flipped.indices[1], flipped.indices[2]);  // one triangle wound the other way
  EXPECT_FALSE(flipped.ClosesOutward(0));

  sky::Mesh inside = Copy("box");
  for (size_t t = 0; t + 2 < inside.indices.size(); t += 3)
    std::swap(inside.indices[t + 1], inside.indices[t + 2]);  // every face turned inward
  EXPECT_FALSE(inside.ClosesOutward(0));

  sky::Mesh bad = Copy("box");
  bad.indices[0] = uint32_t(bad.positions.size());  // an index past the corners
  EXPECT_FALSE(bad.ClosesOutward(0));
}

TEST(ClosedMesh, EachSubMeshIsJudgedOnItsOwn) {
  // A box split after its third face: neither half closes, though the whole does.
  sky::Mesh split = Copy("box");
  split.subMeshStarts = {18};
  EXPECT_FALSE(split.ClosesOutward(0));
  EXPECT_FALSE(split.ClosesOutward(1));
  EXPECT_FALSE(split.ClosesOutward(2));  // no such sub-mesh
}

}  // namespace
