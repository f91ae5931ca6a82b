/*
 * Turns the frame's effect components into coloured triangles and draws them with one small
 * shader. Each frame Begin empties the lists, Take fills them with plain pointers, and DrawWorld
 * and DrawScreen read them, so the components must live until drawing ends. Both draws build quads
 * on the CPU and send them through Submit, and the GL objects are made by Prepare at the first
 * draw that has something to show. The draws leave the lists as they are, so DrawWorld can run
 * once for each camera. Both end with blending off and the depth test on.
 */
#include "device/effects_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>

#include <glm/gtc/type_ptr.hpp>

#include "device/pixel_estimate.h"
#include "platform/effects.h"

namespace sky::device {
namespace {

// The attribute locations 0 to 3 must match the pointers set in Prepare. Positions go through
// uViewProj only, so world effects arrive in world space, while the streaks pass an identity
// matrix and are already in clip space.
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aShape;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Kept short: a software rasteriser runs every line on every pixel covered.
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vShape;
out vec4 frag;
void main() {
  float round = max(0.0, 1.0 - dot(vUv, vUv));
  float across = max(0.0, 1.0 - vUv.y * vUv.y);
  float a = vShape < 0.5 ? round * round : (vShape < 1.5 ? 1.0 : across);
  a *= vColor.a;
  if (a <= 0.004) discard;
  frag = vec4(vColor.rgb, a);
}
)";

// A fixed pseudo-random number in 0..1 for a streak or a flake.
float Hash(int i, int salt) {
  // The same index and salt give the same number every frame, so a flake or streak keeps its
  // character without storing it. Callers use a different salt for each property to keep them
  // unrelated.
  uint32_t h = static_cast<uint32_t>(i) * 747796405u + static_cast<uint32_t>(salt) * 2891336453u;
  h = ((h >> ((h >> 28) + 4)) ^ h) * 277803737u;
  h = (h >> 22) ^ h;
  // The low 24 bits fit a float exactly, so the result can be 0 but stays just below 1.
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

}  // namespace

EffectsRenderer::~EffectsRenderer() {
  buffers_.Destroy();
  skidBuffers_.Destroy();
  if (program_) glDeleteProgram(program_);
}

bool EffectsRenderer::Prepare() {
  // Tried once only: after a failed build each later call returns false at once, and the effects
  // are left out.
  if (prepared_) return !failed_;
  prepared_ = true;
  program_ = BuildProgram("effects", kVertex, kFragment);
  if (!program_) {
    failed_ = true;
    return false;
  }
  viewProj_ = glGetUniformLocation(program_, "uViewProj");
  for (GlBuffers* b : {&buffers_, &skidBuffers_}) {
    b->Create(false);
    // The vertex array remembers which buffer each attribute pointer was set with, so the buffer
    // must be bound before the pointers are described.
    glBindVertexArray(b->vao);
    glBindBuffer(GL_ARRAY_BUFFER, b->vbo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, shape)));
  }
  glBindVertexArray(0);
  return true;
}

void EffectsRenderer::Begin() {
  systems_.clear();
  skids_.clear();
  lines_.clear();
}

bool EffectsRenderer::Take(const Component& c) {
  // By exact type: this runs for every component of the frame.
  const std::type_info& t = typeid(c);
  // True means the component is an effect, even when it has nothing to draw and is not kept. A
  // class derived from one of these would not match.
  if (t == typeid(ParticleSystem)) {
    const auto& p = static_cast<const ParticleSystem&>(c);
    if (!p.particles().empty()) systems_.push_back(&p);
    return true;
  }
  if (t == typeid(SkidMarks)) {
    const auto& s = static_cast<const SkidMarks&>(c);
    if (!s.pieces().empty()) skids_.push_back(&s);
    return true;
  }
  if (t == typeid(SpeedLines)) {
    const auto& s = static_cast<const SpeedLines&>(c);
    if (s.strength() > 0.01f) lines_.push_back(&s);
    return true;
  }
  return false;
}

void EffectsRenderer::Quad(std::vector<Vertex>& out, const glm::vec3 c[4], const glm::vec4& color,
                           float shape) {
  // Corners must come in order around the quad. Corners 0 and 1 share v = -1 and corners 2 and 3
  // share v = 1, so v runs across a streak, which the soft edge of shape 2 relies on.
  static constexpr float kUv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int k : kOrder)
    out.push_back(Vertex{c[k].x, c[k].y, c[k].z, kUv[k][0], kUv[k][1], color.r, color.g, color.b,
                         color.a, shape});
}

// Needs program_ in use, since the matrix is set on the current program. The whole buffer is
// replaced on each call, so the blended and glowing batches can share one.
void EffectsRenderer::Submit(GlBuffers& buf, const std::vector<Vertex>& verts,
                             const glm::mat4& viewProj, bool additive, RenderStats& stats,
                             const NdcRect& scissor) {
  if (verts.empty()) return;
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  // The frame's alpha stays opaque either way.
  if (additive)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glBindVertexArray(buf.vao);
  glBindBuffer(GL_ARRAY_BUFFER, buf.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
               verts.data(), GL_STREAM_DRAW);
  const auto n = static_cast<GLsizei>(verts.size());
  glDrawArrays(GL_TRIANGLES, 0, n);
  stats.Add(n / 3);
  // The estimate transforms every triangle again on the CPU, so it runs only when asked for.
  if (stats.countPixels) {
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    auto at = [&](const Vertex& v) { return viewProj * glm::vec4(v.x, v.y, v.z, 1.0f); };
    for (size_t i = 0; i + 2 < verts.size(); i += 3)
      stats.pixels[kEffectsPass] += TrianglePixels(at(verts[i]), at(verts[i + 1]), at(verts[i + 2]),
                                                   glm::vec2(float(vp[2]), float(vp[3])),
                                                   Facing::Both, scissor);
  }
}

void EffectsRenderer::DrawWorld(const glm::mat4& viewProj, const glm::mat4& camWorld,
                                RenderStats& stats, const NdcRect& scissor) {
  if ((systems_.empty() && skids_.empty()) || !Prepare()) return;
  // The first two columns of the camera's pose are its right and up axes. Normalising them keeps a
  // scaled camera from resizing the sprites.
  const glm::vec3 right = glm::normalize(glm::vec3(camWorld[0]));
  const glm::vec3 up = glm::normalize(glm::vec3(camWorld[1]));
  glow_.clear();
  blend_.clear();
  for (const ParticleSystem* ps : systems_) {
    const bool flake = ps->look == ParticleSystem::Look::Flake;
    std::vector<Vertex>& out = ps->look == ParticleSystem::Look::Glow ? glow_ : blend_;
    int index = 0;
    for (const Particle& p : ps->particles()) {
      const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
      // Size runs linearly over the particle's life: from 0.2 to 0.6 at half life it is 0.4, so
      // the corners lie 0.2 from the centre.
      const float half = 0.5f * (p.size0 + (p.size1 - p.size0) * k);
      const glm::vec4 color = glm::mix(p.color0, p.color1, k);
      glm::vec3 a = right * half, b = up * half;
      if (flake) {
        // Spins in the view and flutters (one side narrows and widens).
        const float spin = p.age * (3.0f + 4.0f * Hash(index, 1)) + 6.2831853f * Hash(index, 2);
        const float flutter =
            0.25f + 0.75f * std::fabs(std::cos(p.age * 7.0f + 3.0f * Hash(index, 3)));
        const float cs = std::cos(spin), sn = std::sin(spin);
        // Both axes turn by the same angle and stay at right angles. Flutter runs from 0.25 to 1,
        // so a flake's height is 0.15 to 0.6 of its width.
        a = (right * cs + up * sn) * half;
        b = (up * cs - right * sn) * (half * 0.6f * flutter);
      }
      const glm::vec3 c[4] = {p.position - a - b, p.position + a - b, p.position + a + b,
                              p.position - a + b};
      Quad(out, c, color, flake ? 1.0f : 0.0f);
      ++index;
    }
  }
  glUseProgram(program_);
  glEnable(GL_DEPTH_TEST);
  // Sprites are still hidden by nearer scenery but write no depth, so overlapping ones do not cut
  // holes in each other.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  if (!skids_.empty()) {
    const SkidMarks* s = skids_.front();
    // The strips are rebuilt only when the source or its version changes; otherwise last frame's
    // vertices are sent again.
    if (s != skidSource_ || s->version() != skidVersion_) {
      skidSource_ = s;
      skidVersion_ = s->version();
      skidVerts_.clear();
      for (const SkidMarks::Piece& piece : s->pieces())
        Quad(skidVerts_, piece.corner, glm::vec4(0.05f, 0.05f, 0.06f, 0.5f * piece.alpha), 1.0f);
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the marks slightly towards the viewer in depth, so they win over the road surface they
    // lie on instead of flickering.
    glPolygonOffset(-1.0f, -4.0f);
    Submit(skidBuffers_, skidVerts_, viewProj, false, stats, scissor);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // Glow comes after the blended sprites, so dust and confetti do not dim it.
  Submit(buffers_, blend_, viewProj, false, stats, scissor);
  Submit(buffers_, glow_, viewProj, true, stats, scissor);
  glBindVertexArray(0);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDisable(GL_BLEND);
  // Depth writes must come back on, because clearing the depth buffer obeys this mask too.
  glDepthMask(GL_TRUE);
}

void EffectsRenderer::DrawScreen(RenderStats& stats) {
  if (lines_.empty() || !Prepare()) return;
  const SpeedLines& s = *lines_.front();
  screen_.clear();
  for (int i = 0; i < SpeedLines::kLines; ++i) {
    // Each streak runs outward from near the middle past the edge, over and over.
    const float angle = 6.2831853f * (static_cast<float>(i) + Hash(i, 4)) / SpeedLines::kLines;
    const float t = std::fmod(s.phase() * (1.4f + Hash(i, 5)) + Hash(i, 6), 1.0f);
    // The inner end travels from 0.55 to 1.65. The view's corners lie at about 1.41, so a streak
    // has left the image before it starts again.
    const float r0 = 0.55f + 1.1f * t;
    const float len = 0.25f + 0.35f * Hash(i, 7);
    const glm::vec2 dir(std::cos(angle), std::sin(angle));
    const glm::vec2 side(-dir.y, dir.x);
    const float w = 0.006f + 0.006f * Hash(i, 8);
    const glm::vec2 p0 = dir * r0, p1 = dir * (r0 + len);
    // In clip space: the ring of streaks is as wide and as tall as the view.
    auto at = [](glm::vec2 p) { return glm::vec3(p, 0.0f); };
    const glm::vec3 c[4] = {at(p0 - side * w), at(p1 - side * w * 2.0f), at(p1 + side * w * 2.0f),
                            at(p0 + side * w)};
    // The sine is zero at both ends of the run, which hides the jump back to the start; the peak
    // is half the strength.
    const float alpha = s.strength() * 0.5f * std::sin(3.14159265f * t);
    Quad(screen_, c, glm::vec4(0.85f, 0.93f, 1.0f, alpha), 2.0f);
  }
  glUseProgram(program_);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  Submit(buffers_, screen_, glm::mat4(1.0f), true, stats, kWholeViewport);
  glBindVertexArray(0);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace sky::device
