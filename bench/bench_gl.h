// SPDX-License-Identifier: GPL-3.0-or-later
// What the drawing benchmarks share: one offscreen GL surface for the whole
// run, the median of a run's frame times, and the bare reference frame.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "device/gl.h"
#include "device/gl_surface.h"
#include "device/render_target.h"

namespace bench {

// Null (with the reason printed once) when no GL context can be made here.
inline sky::device::GlSurface* OffscreenSurface() {
  static std::unique_ptr<sky::device::GlSurface> surface = [] {
    std::string why;
    auto s = sky::device::OpenOffscreenSurface(why);
    if (!s) std::fprintf(stderr, "benchmark: no GL context: %s\n", why.c_str());
    return s;
  }();
  return surface.get();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A bare GLES3 frame with a given number of triangles and draw calls that
// cover the screen once: a colour and depth target cleared, one plain shader,
// each draw a band of the screen with its own uniform. What the game's frame
// costs over it is fill (overdraw) and shading; the ratio of the two, taken
// in one run, does not move with the machine's load.
class ReferenceFrame {
 public:
  ~ReferenceFrame() {
    if (program_) glDeleteProgram(program_);
    buffers_.Destroy();
  }
  // Draws one frame of `size` (the context current) and waits for the GPU.
  void Draw(glm::ivec2 size, long long triangles, int drawCalls) {
    if (!Prepare(size, std::max(triangles, 2LL), std::max(drawCalls, 1))) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo());
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClearColor(0.6f, 0.7f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    glBindVertexArray(buffers_.vao);
    for (size_t d = 0; d + 1 < bandStart_.size(); ++d) {
      glUniform4f(tint_, 0.5f + 0.5f * float(d & 1), 0.8f, 0.6f, 1.0f);
      glDrawArrays(GL_TRIANGLES, bandStart_[d], bandStart_[d + 1] - bandStart_[d]);
    }
    glBindVertexArray(0);
    glFinish();
  }

 private:
  bool Prepare(glm::ivec2 size, long long triangles, int drawCalls) {
    if (!target_.Ensure(size, 0, true)) return false;
    if (!program_) {
      program_ = sky::device::BuildProgram("reference", R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = vec4(aPos, 0.5, 1.0);
})",
                                           R"(
in vec4 vColor;
uniform vec4 uTint;
out vec4 frag;
void main() { frag = vColor * uTint; })");
      if (!program_) return false;
      tint_ = glGetUniformLocation(program_, "uTint");
      buffers_.Create(false);
    }
    if (triangles == triangles_ && drawCalls == drawCalls_) return true;
    triangles_ = triangles;
    drawCalls_ = drawCalls;
    // Each draw a horizontal band of the screen, cut into as many columns as
    // it has triangle pairs; an odd triangle is the band's last, half a cell.
    std::vector<float> v;
    bandStart_.assign(1, 0);
    for (int d = 0; d < drawCalls; ++d) {
      const long long tris = triangles / drawCalls + (d < triangles % drawCalls ? 1 : 0);
      const float y0 = float(d) / float(drawCalls) * 2.0f - 1.0f;
      const float y1 = float(d + 1) / float(drawCalls) * 2.0f - 1.0f;
      const long long cols = std::max((tris + 1) / 2, 1LL);
      for (long long t = 0; t < tris; ++t) {
        const long long c = t / 2;
        const float x0 = float(c) / float(cols) * 2.0f - 1.0f;
        const float x1 = float(c + 1) / float(cols) * 2.0f - 1.0f;
        const float g = float(t % 7) / 7.0f;
        auto put = [&](float x, float y) { v.insert(v.end(), {x, y, 0.9f, g, 0.4f, 1.0f}); };
        if (t % 2 == 0) {
          put(x0, y0), put(x1, y0), put(x1, y1);
        } else {
          put(x0, y0), put(x1, y1), put(x0, y1);
        }
      }
      bandStart_.push_back(static_cast<GLint>(v.size() / 6));
    }
    glBindVertexArray(buffers_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    return true;
  }

  sky::device::RenderTarget target_;
  sky::device::GlBuffers buffers_;
  GLuint program_ = 0;
  GLint tint_ = -1;
  long long triangles_ = -1;
  int drawCalls_ = -1;
  std::vector<GLint> bandStart_;
};

}  // namespace bench
