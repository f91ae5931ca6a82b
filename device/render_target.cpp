// SPDX-License-Identifier: GPL-3.0-or-later
// Framebuffer objects: creation, blits and reading pixels back.
#include "device/render_target.h"

#include <cstring>

#include "platform/log.h"

namespace sky::device {

// Owns a framebuffer with a colour attachment and, on request, a depth buffer, and copies its
// colour to another framebuffer or to memory. Ensure has to succeed before the copies mean
// anything; it keeps the existing objects when size, sample count and depth are unchanged and
// otherwise frees and rebuilds them. With more than one sample the colour is a renderbuffer, else
// a texture that shaders can sample. The calls work on whichever GL context is current.
bool RenderTarget::Ensure(glm::ivec2 size, int samples, bool depth) {
  // Zero-sized attachments would leave the framebuffer incomplete, so each side is at least 1.
  size = glm::max(size, glm::ivec2(1));
  if (fbo_ && size == size_ && samples == samples_ && depth == depthWanted_) return true;
  Release();
  size_ = size;
  samples_ = samples;
  depthWanted_ = depth;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (samples > 1) {
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  } else {
    // A texture, so a scaled-down 3D image can be drawn up to the screen
    // with a textured triangle (a scaling blit is slow on software rasterisers).
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  }
  if (depth) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                       size.y);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (!warned_)
      Log::Error("render: a ", size.x, "x", size.y, " frame buffer with ", samples,
                 " samples is incomplete (status ", status, ")");
    warned_ = true;
    // fbo_ is 0 after this, so the next Ensure tries again even with the same arguments.
    Release();
    return false;
  }
  return true;
}

void RenderTarget::Release() {
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  // With the names at 0 a second call does nothing, and the next Ensure rebuilds.
  fbo_ = color_ = texture_ = depth_ = 0;
}

void RenderTarget::BlitTo(GLuint to, glm::ivec2 toSize) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  // A multisampled source resolves only into a target of its own size.
  const bool same = toSize == size_;
  glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, toSize.x, toSize.y, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  // The target is left bound for both reading and drawing, so the caller can go on drawing into
  // it.
  glBindFramebuffer(GL_FRAMEBUFFER, to);
}

void RenderTarget::ReadPixels(std::vector<uint8_t>& rgba) const {
  const size_t row = static_cast<size_t>(size_.x) * 4;
  rgba.resize(row * static_cast<size_t>(size_.y));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
  // stays.
  for (int y = 0; y < size_.y / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(size_.y - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace sky::device
