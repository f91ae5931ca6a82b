// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the 3D world for every enabled camera: flat-shaded meshes with their
// materials, one directional light plus ambient, the gradient sky, distance
// fog and shadows (none, blobs under moving bodies, or a shadow map), with
// moving bodies drawn where the physics interpolates them.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "device/cover_fold.h"
#include "device/effects_renderer.h"
#include "device/gl.h"
#include "device/mesh_cache.h"
#include "device/pixel_estimate.h"

namespace sky {
class Camera;
class GameObject;
class Material;
class MeshRenderer;
class PoseInterpolator;
class RenderSettings;
class World;
}  // namespace sky

namespace sky::device {

class TextureCache;

enum class ShadowMode { None, Blob, Map };

// What a quality level costs: the engine levels 0..5 (the game uses 1, 3, 5).
struct Quality {
  float renderScale = 1.0f;  // the 3D image's size against the screen
  ShadowMode shadows = ShadowMode::Blob;
  int samples = 0;  // multisampling of the 3D image; 0 for none
  int shadowMapSize = 0;
  // The map is laid only under moving bodies (as decals) instead of on every
  // mesh: on a software rasteriser each lookup costs every pixel it covers.
  bool mapOnBodies = false;
  // On a software rasteriser the costly parts are cut down: no multisampling
  // (its cost grows with the samples on every pixel there), a shadow map of
  // at most 1024², and the 3D image at full size from Medium up (scaling it
  // up costs a pass over the screen, more than a small scale-down saves) and
  // at half size at Low and below.
  static Quality ForLevel(int level);
  static Quality ForLevel(int level, bool softwareRaster);
};

class SceneRenderer {
 public:
  SceneRenderer(MeshCache& meshes, TextureCache& textures);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();
  // False once the shaders have failed to build (they build on the first 3D frame).
  bool ok() const { return !failed_; }

  // Finds this frame's cameras, meshes and light. False when no camera is
  // enabled, so there is nothing to draw.
  bool Collect(World& world, const PoseInterpolator* poses);
  // Whether this frame's 3D can take a cover's work (see cover_fold.h): not
  // while effects are on screen, whose blends would need their own fold.
  bool CanFold() const { return effects_.empty(); }
  // Draws every camera into `fbo` (of `size` pixels), depth first cleared;
  // with `cover` on (only when CanFold), everything as the cover over it will leave it.
  // `hidden` (x, y, width, height in the target's pixels, from the bottom left)
  // is left at the clear colour: the UI covers it with an opaque panel.
  void Draw(World& world, GLuint fbo, glm::ivec2 size, const Quality& quality, RenderStats& stats,
            const CoverFold& cover = {}, const glm::ivec4& hidden = {});

 private:
  struct Item {
    const GpuMesh* gpu;
    const Mesh* mesh;
    const MeshRenderer* renderer;
    int slot;              // the material slot, which is also the sub-mesh drawn
    GLsizei first, count;  // its indices in the GPU copy
    // Back faces skipped: a closed surface; `mirrored`: its transform turns it inside out.
    bool cull, mirrored;
    glm::mat4 model;
    glm::vec3 center;  // bounding sphere, world space
    float radius;
    bool moving;             // posed by the physics
    const GameObject* body;  // the moving body it belongs to
    float sortKey;
    int kind;  // which mesh shader draws it
  };
  enum MeshKind { kTexturedMesh = 1, kShadowedMesh = 2, kFoggedMesh = 4, kVertexFoggedMesh = 8 };
  struct MeshProgram {
    GLuint id = 0;
    bool failed = false;
    GLint model, viewProj, normalMat, eye, lightDir, lightColor, ambient, color, texXform, tex, fog,
        fogColor, unlit, shadowVP, shadow, shadowTexel, coverKeep, coverAdd;
  };
  struct CameraItem {
    const Camera* camera;
    glm::mat4 world;
  };
  struct Blob {
    const GameObject* body;
    glm::vec3 lo, hi;  // world bounds of the body's meshes
    int quad = -1;     // where its blob or decal starts in the vertex list, if it has one
  };
  struct Lighting {
    glm::vec3 dir{-0.35f, -0.85f, 0.4f};
    glm::vec3 color{1.0f};
  };

  bool Prepare();
  const MeshProgram& Program(int kind);
  int KindOf(const Item& it, const glm::vec3& eye, const RenderSettings& rs) const;
  void DrawCamera(World& world, const CameraItem& cam, glm::ivec2 size, const Quality& q,
                  const glm::ivec4& hidden, RenderStats& stats);
  // One camera's view, kept to the scissor set (`scissor_`); `wholeFrame`:
  // the camera fills the frame.
  void DrawView(World& world, const CameraItem& cam, const glm::mat4& proj, const glm::mat4& view,
                const glm::vec3& eye, const Quality& q, bool wholeFrame, RenderStats& stats);
  struct SkyColours {
    glm::vec3 top, horizon, ground;
  };
  static SkyColours SkyColoursOf(const RenderSettings& rs);
  // `onClear`: drawn straight on the frame's clear colour, so the rows that
  // would only repeat it are left out.
  void DrawSky(World& world, const glm::mat4& proj, const glm::mat4& view, bool onClear,
               RenderStats& stats);
  void DrawItems(World& world, const glm::mat4& viewProj, const glm::vec3& eye, bool transparent,
                 RenderStats& stats);
  // Blobs under moving bodies, or with `mapped` the shadow map as decals
  // there (placed first, before the shadow pass).
  void PlaceBlobs(bool mapped);
  void DrawBlobs(const glm::mat4& viewProj, bool mapped, RenderStats& stats);
  void RenderShadowMap(const glm::vec3& focus, int size, bool movingOnly, RenderStats& stats);
  bool GroundBelow(const glm::vec3& from, const GameObject* self, glm::vec3& point,
                   glm::vec3& normal) const;
  glm::mat4 WorldMatrix(const GameObject& o, bool& moving) const;

  MeshCache& meshes_;
  TextureCache& textures_;
  const PoseInterpolator* poses_ = nullptr;
  float alpha_ = 0.0f;
  Lighting light_;
  glm::vec2 viewport_{1.0f};  // the camera being drawn's, in pixels
  NdcRect scissor_ = kWholeViewport;  // the part of it being drawn

  bool prepared_ = false, failed_ = false;
  MeshProgram meshPrograms_[16];
  GLuint skyProgram_ = 0, blobProgram_ = 0, depthProgram_ = 0, decalProgram_ = 0;
  struct {
    GLint invViewProj, top, horizon, ground, sunDir, sunColor, coverKeep, coverAdd;
  } sky_{};
  struct {
    GLint viewProj, color;
  } blob_{};
  struct {
    GLint model, viewProj;
  } depth_{};
  struct {
    GLint viewProj, color, shadowVP, shadow, texel;
  } decal_{};
  static constexpr float kBlobFade = 8.0f;  // metres above the ground where a blob or decal fades out
  static constexpr int kSkyCols = 8, kSkyRows = 16;
  // Where the sky is its plain ground colour: this far below the horizon (the
  // sky shader's own number).
  static constexpr float kSkyGroundY = -0.2f;
  GlBuffers skyGrid_;
  GLsizei skyIndexCount_ = 0;
  std::vector<float> skyRowY_;  // clip-space y of each grid row, bottom first
  GlBuffers blobBuffers_;

  GLuint shadowTex_ = 0, shadowFbo_ = 0;
  int shadowSize_ = 0;
  glm::mat4 shadowVP_{1.0f};
  bool shadowReady_ = false;
  bool meshShadows_ = false;  // the mesh shaders look the map up themselves

  EffectsRenderer effects_;  // particles, skid marks, speed streaks
  CoverFold cover_;          // this frame's
  std::vector<Item> items_;
  std::vector<CameraItem> cameras_;
  std::vector<Blob> blobs_;
  std::vector<float> blobVerts_;
  std::vector<Item*> order_;
};

}  // namespace sky::device
