// SPDX-License-Identifier: GPL-3.0-or-later
// Framebuffer objects every frame is drawn into: colour (multisampled or
// not) with an optional depth buffer, rebuilt when the size changes.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "device/gl.h"

namespace sky::device {

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget() { Release(); }

  // Makes the target this size; false (logged once) when GL refuses it.
  bool Ensure(glm::ivec2 size, int samples, bool depth);
  void Release();

  GLuint fbo() const { return fbo_; }
  // The colour as a texture (single-sampled targets only; else 0).
  GLuint texture() const { return texture_; }
  glm::ivec2 size() const { return size_; }
  int samples() const { return samples_; }

  // Copies the colour into `to` (0: the default framebuffer), scaling with
  // linear filtering when the sizes differ.
  void BlitTo(GLuint to, glm::ivec2 toSize) const;
  // RGBA rows, top row first (GL reads bottom-up; the copy is flipped).
  void ReadPixels(std::vector<uint8_t>& rgba) const;

 private:
  GLuint fbo_ = 0, color_ = 0, texture_ = 0, depth_ = 0;
  glm::ivec2 size_{0};
  int samples_ = 0;
  bool depthWanted_ = false;
  bool warned_ = false;
};

}  // namespace sky::device
