// SPDX-License-Identifier: GPL-3.0-or-later
// Frame assembly: 3D pass, resolve and scale, UI pass, present or read back.
#include "device/gl_renderer.h"

#include <algorithm>
#include <cmath>

#include "device/fonts.h"
#include "device/gl_surface.h"
#include "device/image_io.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_settings.h"

namespace sky::device {

// Turns a world into a finished picture and either shows it in the window or hands its pixels
// back. The constructor needs a current GL context, since it queries GL and builds the scene and
// UI renderers over shared mesh and texture caches. DrawFrame composes the 3D pass and then the UI
// into `final_`; Render and Screenshot both go through it, then blit that target to the window or
// read it into a PNG. If the shaders fail, `ok_` stays false and DrawFrame leaves before touching
// any target.
GlRenderer::GlRenderer(GlSurface& surface, const std::string& assetDir)
    : surface_(surface), textures_(assetDir) {
  const std::string font = FindFontFile(assetDir);
  if (font.empty()) {
    std::string list;
    for (const std::string& p : FontCandidates(assetDir)) list += (list.empty() ? "" : ", ") + p;
    Log::Error("text: no font found (looked for ", list,
               "; install fonts-dejavu-core or set SKYRAMP_FONT); texts are not drawn");
  } else {
    text_.Open(font);
  }
  const GLubyte* name = glGetString(GL_RENDERER);
  const std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader"})
    if (renderer.find(soft) != std::string::npos) softwareRaster_ = true;
  scene_ = std::make_unique<SceneRenderer>(meshes_, textures_);
  ui_ = std::make_unique<UiRenderer>(textures_, text_);
  ok_ = scene_->ok() && ui_->ok();
  if (!ok_) Log::Error("render: the shaders do not build; nothing will be drawn");
  CheckGl("renderer set-up");
}

GlRenderer::~GlRenderer() {
  if (scaleProgram_) glDeleteProgram(scaleProgram_);
  if (scaleVao_) glDeleteVertexArrays(1, &scaleVao_);
}

void GlRenderer::DrawFrame(World& world, glm::ivec2 size) {
  stats_ = RenderStats{};
  stats_.countPixels = countPixels_;
  if (!ok_) return;
  size = glm::max(size, glm::ivec2(1));
  Quality q = Quality::ForLevel(world.render().qualityLevel(), softwareRaster_);
  // The player's own scale only ever makes the 3D image smaller than the quality's.
  q.renderScale = std::min(q.renderScale, world.render().playerRenderScale());
  const glm::ivec2 size3d =
      glm::max(glm::ivec2(glm::round(glm::vec2(size) * q.renderScale)), glm::ivec2(1));
  // The frame needs a depth buffer only when the 3D is drawn straight into it
  // (a software rasteriser is quicker on a target without one).
  const bool direct = q.samples <= 1 && size3d == size;
  if (!final_.Ensure(size, 0, direct)) return;
  // Moving bodies are drawn where the world's physics puts them between ticks.
  const PoseInterpolator* poses = poses_ ? poses_ : &world.physics();
  // A modal dim over the whole screen is folded into the draws under it.
  CoverFold cover = ui_->Prepare(world, size, router_);
  if (!foldCovers_) cover = {};
  if (!leaveHiddenOut_) ui_->ForgetOpaqueCover();
  if (scene_->Collect(world, poses)) {
    if (!scene_->CanFold()) cover = {};
    const glm::ivec4 hidden = HiddenRect(ui_->opaque(), size, size3d);
    if (direct) {
      scene_->Draw(world, final_.fbo(), size, q, stats_, cover, hidden);
    } else if (scene3d_.Ensure(size3d, q.samples, true)) {
      scene_->Draw(world, scene3d_.fbo(), size3d, q, stats_, cover, hidden);
      if (size3d == size) {
        scene3d_.BlitTo(final_.fbo(), size);  // resolves the samples
      } else if (q.samples <= 1) {
        DrawScaled(scene3d_, size);
      } else if (resolve_.Ensure(size3d, 0, false)) {
        scene3d_.BlitTo(resolve_.fbo(), size3d);
        DrawScaled(resolve_, size);
      }
    }
  } else {
    const glm::vec3 c = cover.Over(glm::vec3(world.render().fogColor));
    glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo());
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo());
  ui_->Draw(world, router_, stats_, cover);
  ++frames_;
}

glm::ivec4 GlRenderer::HiddenRect(const OpaqueCover& opaque, glm::ivec2 size, glm::ivec2 size3d) {
  if (!opaque.on()) return {};
  // The UI's pixels run down from the top; the 3D target's up from the bottom.
  // A scaled image is filtered from its neighbours, so one texel more stays drawn.
  const glm::vec2 k = glm::vec2(size3d) / glm::vec2(size);
  const float inset = size3d == size ? 0.0f : 1.0f;
  const int x0 = int(std::ceil(opaque.min.x * k.x + inset));
  const int x1 = int(std::floor(opaque.max.x * k.x - inset));
  const int y0 = int(std::ceil((float(size.y) - opaque.max.y) * k.y + inset));
  const int y1 = int(std::floor((float(size.y) - opaque.min.y) * k.y - inset));
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

void GlRenderer::DrawScaled(const RenderTarget& from, glm::ivec2 size) {
  if (!scaleProgram_) {
    // One triangle over the whole screen: no edge runs through the picture.
    scaleProgram_ = BuildProgram("scale up", R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
})",
                                 R"(
in vec2 vUv;
uniform sampler2D uImage;
out vec4 frag;
void main() { frag = vec4(texture(uImage, vUv).rgb, 1.0); })");
    glGenVertexArrays(1, &scaleVao_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo());
  if (!scaleProgram_ || !from.texture()) {
    from.BlitTo(final_.fbo(), size);
    return;
  }
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(scaleProgram_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, from.texture());
  // An exact half is doubled pixel for pixel: sharp, and on a software
  // rasteriser a third of the cost of filtering. Other scales are filtered.
  const bool half = from.size() * 2 == size;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, half ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, half ? GL_NEAREST : GL_LINEAR);
  glBindVertexArray(scaleVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  stats_.Add(1);
  if (stats_.countPixels) stats_.pixels[kScalePass] += double(size.x) * size.y;
}

void GlRenderer::Render(World& world) {
  if (surface_.offscreen()) {
    // Offscreen there is no window to ask, so the last frame's size is kept, or 1280x720 before
    // the first.
    DrawFrame(world, final_.fbo() ? final_.size() : glm::ivec2(1280, 720));
    return;
  }
  const glm::ivec2 size = surface_.drawableSize();
  if (size.x <= 0 || size.y <= 0) return;  // minimised
  DrawFrame(world, size);
  // No framebuffer means DrawFrame gave up, so there is nothing to blit or present.
  if (!final_.fbo()) return;
  final_.BlitTo(0, size);
  surface_.Present();
  if (frames_ == 1 && onFirstFrame_) onFirstFrame_();
}

void GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const {
  size = final_.fbo() ? final_.size() : glm::ivec2(0);
  if (!final_.fbo()) {
    rgba.clear();
    return;
  }
  final_.ReadPixels(rgba);
}

std::string GlRenderer::Screenshot(World& world, const std::string& path, glm::ivec2 size) {
  if (!ok_) return "the renderer did not start (see the log)";
  DrawFrame(world, size);
  std::vector<uint8_t> rgba;
  glm::ivec2 got;
  ReadPixels(rgba, got);
  std::string why;
  if (!WritePng(path, rgba, got, why)) return why;
  // The window shows what it showed before.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return {};
}

}  // namespace sky::device
