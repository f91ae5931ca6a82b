// SPDX-License-Identifier: GPL-3.0-or-later
// The OpenGL ES 3 renderer: the 3D pass at the quality level's render scale
// (or the player's, when smaller) and multisampling, then the UI at full resolution, into an FBO that is
// shown in the window or read back for screenshots.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/gl.h"
#include "device/mesh_cache.h"
#include "device/render_target.h"
#include "device/scene_renderer.h"
#include "device/text.h"
#include "device/textures.h"
#include "device/ui_renderer.h"
#include "platform/world.h"

namespace sky {
class PoseInterpolator;
class UiPointerRouter;
}  // namespace sky

namespace sky::device {

class GlSurface;

class GlRenderer : public Renderer {
 public:
  // The surface's context must be current; `assetDir` holds fonts, sprites and textures.
  GlRenderer(GlSurface& surface, const std::string& assetDir);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  // False when the shaders do not build; nothing is drawn then.
  bool ok() const { return ok_; }

  // Draws at the window's size and shows it (the world's step 7).
  void Render(World& world) override;
  // Draws the world as it is now at `size` pixels, without showing it.
  void DrawFrame(World& world, glm::ivec2 size);
  // The last drawn frame: RGBA rows, top row first.
  void ReadPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const;
  // Draws the world as it is now and writes a PNG; empty on success, else why not.
  std::string Screenshot(World& world, const std::string& path, glm::ivec2 size);

  // Where moving bodies are drawn; null (the default) asks the world's physics.
  void SetPoseInterpolator(const PoseInterpolator* poses) { poses_ = poses; }
  void SetPointerRouter(const UiPointerRouter* router) { router_ = router; }
  // Whether a modal dim is folded into the draws under it (on by default; off
  // draws it as a blend over them, which must look the same).
  void FoldCovers(bool on) { foldCovers_ = on; }
  // Whether the 3D and the UI under an opaque panel are left undrawn (on by default; off for comparisons).
  void LeaveHiddenOut(bool on) { leaveHiddenOut_ = on; }
  // Called once, after the first frame is shown.
  void OnFirstFrame(std::function<void()> f) { onFirstFrame_ = std::move(f); }

  const RenderStats& stats() const { return stats_; }  // of the last frame
  // Whether the frames count the pixels of each pass (a debug statistic; costs CPU time).
  void CountPixels(bool on) { countPixels_ = on; }
  long long framesDrawn() const { return frames_; }
  bool textOk() const { return text_.ok(); }
  const UiLayout& layout() const { return ui_->layout(); }

 private:
  // The part of the 3D target (`size3d`, from the bottom left) an opaque UI
  // rectangle hides on a `size` screen; zero when there is none.
  static glm::ivec4 HiddenRect(const OpaqueCover& opaque, glm::ivec2 size, glm::ivec2 size3d);
  // Draws `from` (single-sampled) over the whole of final_, scaled with linear filtering.
  void DrawScaled(const RenderTarget& from, glm::ivec2 size);

  GlSurface& surface_;
  MeshCache meshes_;
  TextureCache textures_;
  TextRenderer text_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  RenderTarget final_, scene3d_, resolve_;
  GLuint scaleProgram_ = 0, scaleVao_ = 0;
  const PoseInterpolator* poses_ = nullptr;
  const UiPointerRouter* router_ = nullptr;
  std::function<void()> onFirstFrame_;
  RenderStats stats_;
  long long frames_ = 0;
  bool ok_ = false;
  bool softwareRaster_ = false;
  bool foldCovers_ = true;
  bool leaveHiddenOut_ = true;
  bool countPixels_ = false;
};

}  // namespace sky::device
