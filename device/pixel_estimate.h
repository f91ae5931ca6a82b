// SPDX-License-Identifier: GPL-3.0-or-later
// The debug statistic of where a frame's pixels go: what each draw covers on
// screen, worked out from its triangles on the CPU (OpenGL ES counts no
// fragments). It is what the rasteriser fills before the depth test, so a
// pass drawn over itself counts each layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

namespace sky {
struct Mesh;
}

namespace sky::device {

// Which faces a draw keeps: all, those clockwise on screen, or counter-clockwise.
enum class Facing { Both, Clockwise, CounterClockwise };

// The part of a viewport a draw is kept to (its scissor), in normalised
// device coordinates: x0, y0, x1, y1. The whole viewport by default.
using NdcRect = glm::vec4;
constexpr NdcRect kWholeViewport{-1.0f, -1.0f, 1.0f, 1.0f};

// The pixels of a `size` viewport one triangle covers, from its clip-space
// corners; clipped at the near plane and at `clip`'s edges.
double TrianglePixels(const glm::vec4& a, const glm::vec4& b, const glm::vec4& c, glm::vec2 size,
                      Facing keep = Facing::Both, const NdcRect& clip = kWholeViewport);

// The same over sub-mesh `slot` of a mesh drawn with `mvp`.
double MeshPixels(const Mesh& mesh, int slot, const glm::mat4& mvp, glm::vec2 size, Facing keep,
                  const NdcRect& clip = kWholeViewport);

}  // namespace sky::device
