// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the effects model (platform/effects.h) inside the 3D pass: particles
// as camera-facing sprites (glowing ones added to the image, dust and
// confetti blended), skid marks as strips on the road, and the speed streaks
// over the whole 3D image. The scene renderer hands it the effect components
// it meets while collecting the frame.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "device/gl.h"
#include "device/pixel_estimate.h"

namespace sky {
class Component;
class ParticleSystem;
class SkidMarks;
class SpeedLines;
}  // namespace sky

namespace sky::device {

class EffectsRenderer {
 public:
  EffectsRenderer() = default;
  EffectsRenderer(const EffectsRenderer&) = delete;
  EffectsRenderer& operator=(const EffectsRenderer&) = delete;
  ~EffectsRenderer();

  // Forgets last frame's components.
  void Begin();
  // Keeps `c` when it is an effect component; false otherwise.
  bool Take(const Component& c);
  bool empty() const { return systems_.empty() && skids_.empty() && lines_.empty(); }

  // The world-space effects seen by one camera (`camWorld`: its pose).
  void DrawWorld(const glm::mat4& viewProj, const glm::mat4& camWorld, RenderStats& stats,
                 const NdcRect& scissor = kWholeViewport);
  // The speed streaks over the viewport in use.
  void DrawScreen(RenderStats& stats);

 private:
  struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float shape;  // 0 soft round, 1 solid, 2 soft across a streak
  };
  bool Prepare();
  void Quad(std::vector<Vertex>& out, const glm::vec3 c[4], const glm::vec4& color, float shape);
  void Submit(GlBuffers& buf, const std::vector<Vertex>& verts, const glm::mat4& viewProj,
              bool additive, RenderStats& stats, const NdcRect& scissor);

  std::vector<const ParticleSystem*> systems_;
  std::vector<const SkidMarks*> skids_;
  std::vector<const SpeedLines*> lines_;
  std::vector<Vertex> glow_, blend_, skidVerts_, screen_;
  bool prepared_ = false, failed_ = false;
  GLuint program_ = 0;
  GLint viewProj_ = -1;
  GlBuffers buffers_, skidBuffers_;
  const SkidMarks* skidSource_ = nullptr;
  unsigned long long skidVersion_ = ~0ull;
};

}  // namespace sky::device
