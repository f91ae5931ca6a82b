// SPDX-License-Identifier: GPL-3.0-or-later
// The 3D pass. The world is left-handed like the game's data (+X right, +Y
// up, +Z forward); the view matrix mirrors Z into GL's convention. Faces are
// not culled, so meshes made in code draw whichever way they are wound.
#include "device/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "device/pixel_estimate.h"
#include "device/textures.h"
#include "platform/assets.h"
#include "platform/render_model.h"
#include "platform/render_settings.h"
#include "platform/world.h"

namespace sky::device {
namespace {

// Built once per variant (the defines): the software rasteriser runs every
// line of a fragment shader on every pixel, so unused features cost nothing
// only when they are not compiled in.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uColor;
uniform vec4 uTexXform;
uniform float uUnlit;
uniform mat4 uShadowVP;
#ifdef VERTEX_FOG
uniform vec3 uFog;
uniform vec3 uFogColor;
#endif
out vec4 vLit;     // lit colour and alpha
#ifdef FOGGED
out vec3 vToEye;   // for fog by true distance, per pixel
#endif
#ifdef SHADOWED
out vec3 vShade;   // what the shadow takes away
out vec4 vShadowPos;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormalMat * aNormal);
  vec4 base = aColor * uColor;
  // Sky light from above, a darker bounce from below: low-poly faces read apart.
  vec3 ambient = uAmbient * mix(0.7, 1.15, 0.5 + 0.5 * n.y);
  // A face square to a white sun of intensity 1 shows about its own colour.
  vec3 direct = uLightColor * (0.65 * max(dot(n, -uLightDir), 0.0));
  if (uUnlit > 0.5) {
    ambient = vec3(1.0);
    direct = vec3(0.0);
  }
  vLit = vec4(base.rgb * (ambient + direct), base.a);
#ifdef VERTEX_FOG
  // Per vertex, for meshes of many small faces far out (clouds): cheaper per pixel.
  vLit.rgb = mix(vLit.rgb, uFogColor, clamp((length(world.xyz - uEye) - uFog.x) * uFog.y, 0.0, 1.0));
#endif
#ifdef FOGGED
  vToEye = world.xyz - uEye;
#endif
#ifdef SHADOWED
  vShade = base.rgb * direct * 0.75;
  vShadowPos = uShadowVP * world;
#endif
#ifdef TEXTURED
  vUv = aUv * uTexXform.xy + uTexXform.zw;
#endif
  gl_Position = uViewProj * world;
}
)";

// Starts from the colour lit per vertex, takes the shadow off, then applies texture and fog. The
// shadow comes off before the texture because vShade is untextured too. It holds 75% of the direct
// light, so full shadow leaves the ambient part and a quarter of the sun. Points outside the map
// count as lit.
constexpr const char* kMeshFragment = R"(
precision highp sampler2DShadow;
in vec4 vLit;
#ifdef FOGGED
in vec3 vToEye;
uniform vec3 uFog;  // start, 1 / (end - start)
uniform vec3 uFogColor;
#endif
#ifdef SHADOWED
in vec3 vShade;
in vec4 vShadowPos;
uniform sampler2DShadow uShadow;
uniform vec2 uShadowTexel;  // one texel of the map
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
uniform float uCoverKeep;  // a modal dim folded in (cover_fold.h)
uniform vec3 uCoverAdd;
out vec4 frag;
void main() {
  vec4 c = vLit;
#ifdef SHADOWED
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0) * step(p.z, 1.0);
  // Filtered (PCF): four bilinear compares a texel apart, so the edge is a
  // soft ramp over about four texels instead of a staircase.
  vec2 t = uShadowTexel;
  float z = p.z - 0.0015;
  float lit = 0.25 * (texture(uShadow, vec3(p.xy + vec2(-t.x, -t.y), z)) +
                      texture(uShadow, vec3(p.xy + vec2(t.x, -t.y), z)) +
                      texture(uShadow, vec3(p.xy + vec2(-t.x, t.y), z)) +
                      texture(uShadow, vec3(p.xy + vec2(t.x, t.y), z)));
  c.rgb -= vShade * inside * (1.0 - lit);
#endif
#ifdef TEXTURED
  c *= texture(uTex, vUv);
#endif
#ifdef FOGGED
  // Per pixel: a road's few big triangles span the whole fog range.
  c.rgb = mix(c.rgb, uFogColor, clamp((length(vToEye) - uFog.x) * uFog.y, 0.0, 1.0));
#endif
  // As the frame buffer would keep it, then as the cover would leave it.
  frag = vec4(clamp(c.rgb, 0.0, 1.0) * uCoverKeep + uCoverAdd, c.a);
}
)";

// The sky is a grid of coloured points over the screen, drawn after the
// opaque meshes at the far plane: only what shows is filled, and the
// gradient and the sun's glow are worked out per point, not per pixel.
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec3 vColor;
void main() {
  vec4 w = uInvViewProj * vec4(aPos, 1.0, 1.0);
  vec3 d = normalize(w.xyz / w.w);
  float up = smoothstep(0.0, 0.7, d.y);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, up * (2.0 - up))
                      : mix(uHorizon, uGround, smoothstep(0.0, -0.2, d.y));  // kSkyGroundY
  float s = max(dot(d, uSunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
  vColor = c + uSunColor * (s8 * s8 * 0.35 + s4 * 0.08);
  gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

// Colours are capped at 1 before the cover is applied, because the sun's glow can push them above
// what the frame buffer holds and the cover would then dim too little.
constexpr const char* kSkyFragment = R"(
in vec3 vColor;
uniform float uCoverKeep;  // a modal dim folded in (cover_fold.h)
uniform vec3 uCoverAdd;
out vec4 frag;
void main() { frag = vec4(min(vColor, 1.0) * uCoverKeep + uCoverAdd, 1.0); }
)";

constexpr const char* kBlobVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aUvAlpha;
uniform mat4 uViewProj;
out vec3 vUvAlpha;
void main() {
  vUvAlpha = aUvAlpha;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// r is 0 at the quad's centre and 1 at the middle of each side. The shadow is full out to 0.45,
// half at 0.725 and gone at 1, so the corners (r about 1.41) are discarded and the quad shows as
// an oval.
constexpr const char* kBlobFragment = R"(
in vec3 vUvAlpha;
uniform vec4 uColor;
out vec4 frag;
void main() {
  float r = length(vUvAlpha.xy * 2.0 - 1.0);
  float a = (1.0 - smoothstep(0.45, 1.0, r)) * vUvAlpha.z;
  if (a <= 0.0) discard;
  frag = vec4(uColor.rgb, uColor.a * a);
}
)";

// The shadow map laid on the ground under a moving body, as a decal: the
// lookups (filtered like the mesh shader's) cost only the decal's pixels.
constexpr const char* kDecalVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aUvAlpha;
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
out vec3 vUvAlpha;
out vec4 vShadowPos;
void main() {
  vUvAlpha = aUvAlpha;
  vShadowPos = uShadowVP * vec4(aPos, 1.0);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The opacity is the shadowed share times the rim fade, the body's strength and uColor's alpha:
// with a quarter of the lookup lit, away from the rim and at strength 0.8, an alpha of 0.62 gives
// 0.75 * 0.8 * 0.62, about 0.37.
constexpr const char* kDecalFragment = R"(
precision highp sampler2DShadow;
in vec3 vUvAlpha;
in vec4 vShadowPos;
uniform sampler2DShadow uShadow;
uniform vec2 uShadowTexel;
uniform vec4 uColor;
out vec4 frag;
void main() {
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  vec2 t = uShadowTexel;
  float z = p.z - 0.0008;  // about 0.25 m along the light
  float lit = 0.25 * (texture(uShadow, vec3(p.xy + vec2(-t.x, -t.y), z)) +
                      texture(uShadow, vec3(p.xy + vec2(t.x, -t.y), z)) +
                      texture(uShadow, vec3(p.xy + vec2(-t.x, t.y), z)) +
                      texture(uShadow, vec3(p.xy + vec2(t.x, t.y), z)));
  // Faded at the decal's rim, so its edge never shows; off the map, nothing.
  vec2 e = min(vUvAlpha.xy, 1.0 - vUvAlpha.xy);
  float rim = smoothstep(0.0, 0.15, min(e.x, e.y));
  float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0);
  float a = (1.0 - lit) * rim * inside * vUvAlpha.z;
  if (a <= 0.0) discard;
  frag = vec4(uColor.rgb, uColor.a * a);
}
)";

// uViewProj is the light's matrix here, the one RenderShadowMap stores in shadowVP_.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// The shadow framebuffer has no colour buffer, so this value goes nowhere; only the depth is kept.
constexpr const char* kDepthFragment = R"(
out vec4 frag;
void main() { frag = vec4(1.0); }
)";

// The six planes of a view, taken from sums and differences of the matrix's rows. glm indexes by
// column first, so r0 gathers element 0 of each column. The normals point inward: a point in view
// is on the positive side of all six.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    // Unit normals make the plane test a distance in world units, which Sees compares with a
    // radius; the floor keeps a degenerate matrix from dividing by zero.
    for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-6f);
  }
  // A sphere is dropped only when it lies wholly behind one plane. Near a corner of the view an
  // unseen sphere may still pass, which costs a draw but loses nothing.
  bool Sees(const glm::vec3& c, float r) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// Ray against a triangle, both faces; the distance along the ray, or a negative number.
float RayTriangle(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b,
                  const glm::vec3& c) {
  // The Moller-Trumbore test: u and v are the hit's weights for b and c, and it is inside while
  // both are at least 0 and their sum at most 1. The result counts in lengths of d, so d need not
  // be a unit vector; a triangle behind the origin gives a negative one.
  const glm::vec3 e1 = b - a, e2 = c - a;
  const glm::vec3 p = glm::cross(d, e2);
  const float det = glm::dot(e1, p);
  if (std::fabs(det) < 1e-9f) return -1.0f;
  const float inv = 1.0f / det;
  const glm::vec3 s = o - a;
  const float u = glm::dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return -1.0f;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = glm::dot(d, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return -1.0f;
  return glm::dot(e2, q) * inv;
}

glm::vec3 Rgb(const glm::vec4& c) {
  return glm::vec3(c);
}

// `view` (x, y, width, height) less `hole`: up to four bands, the full-width
// ones below and above, then the parts left and right of the hole.
struct Bands {
  glm::ivec4 band[4];
  int count = 0;
  const glm::ivec4* begin() const { return band; }
  const glm::ivec4* end() const { return band + count; }
};
// With view {0, 0, 100, 100} and hole {20, 30, 40, 50} this gives {0, 0, 100, 30}, {0, 80, 100,
// 20}, {0, 30, 20, 50} and {60, 30, 40, 50}. The bands must not overlap, or blended meshes would
// be laid twice on the shared pixels.
Bands BandsAround(const glm::ivec4& view, const glm::ivec4& hole) {
  Bands bands;
  const int x0 = view.x, y0 = view.y, x1 = view.x + view.z, y1 = view.y + view.w;
  const int hx0 = std::clamp(hole.x, x0, x1), hx1 = std::clamp(hole.x + hole.z, x0, x1);
  const int hy0 = std::clamp(hole.y, y0, y1), hy1 = std::clamp(hole.y + hole.w, y0, y1);
  if (hole.z <= 0 || hole.w <= 0 || hx0 >= hx1 || hy0 >= hy1) {
    bands.band[bands.count++] = view;
    return bands;
  }
  // Empty strips are left out, so a hole covering the whole view yields no band and the view is
  // not drawn.
  auto add = [&](int ax, int ay, int bx, int by) {
    if (bx > ax && by > ay) bands.band[bands.count++] = {ax, ay, bx - ax, by - ay};
  };
  add(x0, y0, x1, hy0);
  add(x0, hy1, x1, y1);
  add(x0, hy0, hx0, hy1);
  add(hx1, hy0, x1, hy1);
  return bands;
}

}  // namespace

// Adjusts the plain level for a CPU rasteriser. Level 5, for example, loses its 4 samples, gets a
// 1024 map instead of 2048 and reads that map only through decals under moving bodies; level 2
// goes from scale 0.85 to 1.
Quality Quality::ForLevel(int level, bool softwareRaster) {
  Quality q = ForLevel(level);
  if (softwareRaster) {
    // Scaling the 3D image up costs a pass over the whole screen: worth it
    // only where the scale saves most of the pixels. Low draws it at half
    // size, which doubles up for the least (gl_renderer.cpp).
    q.renderScale = level <= 1 ? 0.5f : 1.0f;
    q.samples = 0;
    q.shadowMapSize = std::min(q.shadowMapSize, 1024);
    q.mapOnBodies = q.shadows == ShadowMode::Map;
  }
  return q;
}

// The values are render scale, shadow mode, samples and shadow map size. Levels below 0 count as 0
// and above 5 as 5; the size is 0 where no map is drawn.
Quality Quality::ForLevel(int level) {
  switch (std::clamp(level, 0, 5)) {
    case 0:
      return {0.5f, ShadowMode::None, 0, 0};
    case 1:
      return {0.75f, ShadowMode::None, 0, 0};
    case 2:
      return {0.85f, ShadowMode::Blob, 0, 0};
    case 3:
      return {1.0f, ShadowMode::Blob, 0, 0};
    case 4:
      return {1.0f, ShadowMode::Map, 0, 1024};
    default:
      return {1.0f, ShadowMode::Map, 4, 2048};
  }
}

// Makes no GL objects; the first Draw does that through Prepare. The mesh cache is kept by
// reference, so it must outlive the renderer.
SceneRenderer::SceneRenderer(MeshCache& meshes, TextureCache& textures)
    : meshes_(meshes), textures_(textures) {
  items_.reserve(256);
}

SceneRenderer::~SceneRenderer() {
  for (const MeshProgram& p : meshPrograms_)
    if (p.id) glDeleteProgram(p.id);
  for (GLuint p : {skyProgram_, blobProgram_, depthProgram_, decalProgram_})
    if (p) glDeleteProgram(p);
  skyGrid_.Destroy();
  blobBuffers_.Destroy();
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

bool SceneRenderer::Prepare() {
  // One attempt only: after a failure each later call returns false at once, and Draw gives up
  // without compiling again.
  if (prepared_) return !failed_;
  prepared_ = true;
  // Built on the first 3D frame, so screens without a camera start sooner.
  auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  skyProgram_ = BuildProgram("sky", kSkyVertex, kSkyFragment);
  blobProgram_ = BuildProgram("blob shadow", kBlobVertex, kBlobFragment);
  depthProgram_ = BuildProgram("shadow map", kDepthVertex, kDepthFragment);
  decalProgram_ = BuildProgram("shadow decal", kDecalVertex, kDecalFragment);
  // Variant 0, the plain mesh shader, is built now as a trial of the mesh source; the other
  // variants wait until an item needs them.
  failed_ = !skyProgram_ || !blobProgram_ || !depthProgram_ || !decalProgram_ || !Program(0).id;
  if (failed_) return false;
  sky_ = {loc(skyProgram_, "uInvViewProj"), loc(skyProgram_, "uTop"),
          loc(skyProgram_, "uHorizon"),     loc(skyProgram_, "uGround"),
          loc(skyProgram_, "uSunDir"),      loc(skyProgram_, "uSunColor"),
          loc(skyProgram_, "uCoverKeep"),   loc(skyProgram_, "uCoverAdd")};
  blob_ = {loc(blobProgram_, "uViewProj"), loc(blobProgram_, "uColor")};
  decal_ = {loc(decalProgram_, "uViewProj"), loc(decalProgram_, "uColor"), loc(decalProgram_, "uShadowVP"),
            loc(decalProgram_, "uShadow"), loc(decalProgram_, "uShadowTexel")};
  depth_ = {loc(depthProgram_, "uModel"), loc(depthProgram_, "uViewProj")};
  // The sky grid: points across the screen in clip space, finer near the middle
  // band where the horizon usually is. On a software rasteriser every
  // triangle over the screen costs its setup, so the grid is coarse: the
  // gradient runs smoothly between its rows.
  {
    constexpr int kCols = kSkyCols, kRows = kSkyRows;
    std::vector<float> pts;
    std::vector<uint16_t> idx;
    skyRowY_.clear();
    for (int r = 0; r <= kRows; ++r) {
      const float t = float(r) / kRows * 2.0f - 1.0f;
      // The ends stay at -1 and 1 while the middle is squeezed: t = 0.5 gives 0.0625 + 0.25 =
      // 0.3125.
      const float y = t * t * t * 0.5f + t * 0.5f;  // denser round y = 0
      skyRowY_.push_back(y);
      for (int c = 0; c <= kCols; ++c) pts.insert(pts.end(), {float(c) / kCols * 2.0f - 1.0f, y});
    }
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        // a is the cell's lower left point and b the one above it. Cells are stored row by row
        // from the bottom, six indices each, which lets DrawSky leave out the lowest rows with an
        // offset.
        const auto a = static_cast<uint16_t>(r * (kCols + 1) + c);
        const auto b = static_cast<uint16_t>(a + kCols + 1);
        idx.insert(idx.end(), {a, static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(a + 1),
                               static_cast<uint16_t>(b + 1), b});
      }
    skyGrid_.Create(true);
    glBindVertexArray(skyGrid_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, skyGrid_.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pts.size() * sizeof(float)), pts.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyGrid_.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)),
                 idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    skyIndexCount_ = static_cast<GLsizei>(idx.size());
  }
  // DrawBlobs sends plain unindexed triangles of six floats per vertex (position, uv, strength),
  // in the layout set here.
  blobBuffers_.Create(false);
  glBindVertexArray(blobBuffers_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, blobBuffers_.vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);

  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // A lookup compares depths and returns how lit the point is instead of a depth, and linear
  // filtering blends neighbouring results. Storage comes later, in RenderShadowMap, which knows
  // the size.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

// `kind` is a set of mesh feature bits and also the index of the cached program. A variant is
// compiled on first use, and a failed one is marked so it is not compiled again each frame;
// callers must check its id.
const SceneRenderer::MeshProgram& SceneRenderer::Program(int kind) {
  MeshProgram& p = meshPrograms_[kind];
  if (p.id || p.failed) return p;
  std::string defines;
  if (kind & kTexturedMesh) defines += "#define TEXTURED\n";
  if (kind & kShadowedMesh) defines += "#define SHADOWED\n";
  if (kind & kFoggedMesh) defines += "#define FOGGED\n";
  if (kind & kVertexFoggedMesh) defines += "#define VERTEX_FOG\n";
  p.id = BuildProgram("mesh", kMeshVertex, kMeshFragment, defines);
  p.failed = p.id == 0;
  if (!p.id) return p;
  auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  // Uniforms a variant does not compile in have the location -1, which GL ignores on upload, so
  // DrawItems can set all of them without asking which variant is bound.
  p.model = loc("uModel");
  p.viewProj = loc("uViewProj");
  p.normalMat = loc("uNormalMat");
  p.eye = loc("uEye");
  p.lightDir = loc("uLightDir");
  p.lightColor = loc("uLightColor");
  p.ambient = loc("uAmbient");
  p.color = loc("uColor");
  p.texXform = loc("uTexXform");
  p.tex = loc("uTex");
  p.fog = loc("uFog");
  p.fogColor = loc("uFogColor");
  p.unlit = loc("uUnlit");
  p.shadowVP = loc("uShadowVP");
  p.shadow = loc("uShadow");
  p.shadowTexel = loc("uShadowTexel");
  p.coverKeep = loc("uCoverKeep");
  p.coverAdd = loc("uCoverAdd");
  return p;
}

// Objects the interpolator knows are placed by its pose at alpha_, with the scale still taken from
// the transform, as the pose has none. `moving` reports which way was taken, and Collect uses it
// to pick out the bodies that get shadows.
glm::mat4 SceneRenderer::WorldMatrix(const GameObject& o, bool& moving) const {
  glm::vec3 p;
  glm::quat q;
  if (poses_ && poses_->InterpolatedPose(o, alpha_, p, q)) {
    moving = true;
    return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q) *
           glm::scale(glm::mat4(1.0f), o.transform().lossyScale());
  }
  moving = false;
  return o.transform().LocalToWorld();
}

// Turns the world into flat lists (items, cameras, bodies with shadows, one light) that Draw then
// reads, so it has to run before Draw. The items hold raw pointers to meshes, renderers and GPU
// copies, which must all stay alive in between. Returns false when no enabled camera was found.
bool SceneRenderer::Collect(World& world, const PoseInterpolator* poses) {
  poses_ = poses;
  alpha_ = world.time().fixedAlpha;
  items_.clear();
  cameras_.clear();
  blobs_.clear();
  effects_.Begin();
  bool lightFound = false;
  light_ = Lighting{};
  light_.dir = glm::normalize(light_.dir);
  for (GameObject* o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
        const Mesh* mesh = mr->ResolvedMesh();
        if (!mesh) continue;
        // The owner is passed only when the renderer holds the mesh itself; the cache then notices
        // when that mesh is freed and its address reused.
        const GpuMesh* gpu = meshes_.Get(*mesh, mr->mesh ? &mr->mesh : nullptr);
        if (!gpu) continue;
        Item it{};
        it.gpu = gpu;
        it.mesh = mesh;
        it.renderer = mr;
        it.model = WorldMatrix(*o, it.moving);
        const glm::vec3 mid = (gpu->boundsMin + gpu->boundsMax) * 0.5f;
        const glm::vec3 ext = (gpu->boundsMax - gpu->boundsMin) * 0.5f;
        // The bounding sphere must hold under uneven scale, so half the box's diagonal is
        // stretched by the longest axis: a unit cube scaled by (1, 2, 1) gets 0.866 * 2 = 1.73.
        const float s =
            std::max({glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])),
                      glm::length(glm::vec3(it.model[2]))});
        it.center = glm::vec3(it.model * glm::vec4(mid, 1.0f));
        it.radius = glm::length(ext) * s;
        const float det = glm::determinant(glm::mat3(it.model));
        it.mirrored = det < 0.0f;
        if (it.moving) {
          // The body is the top-most object that moves with the physics.
          const GameObject* body = o;
          glm::vec3 p;
          glm::quat q;
          // The walk stops at the first parent without an interpolated pose, even if one further
          // up has one.
          for (const Transform* t = o->transform().parent(); t; t = t->parent()) {
            if (!poses_->InterpolatedPose(t->gameObject(), alpha_, p, q)) break;
            body = &t->gameObject();
          }
          it.body = body;
          if (mr->castShadows) {
            auto b = std::find_if(blobs_.begin(), blobs_.end(),
                                  [&](const Blob& x) { return x.body == body; });
            if (b == blobs_.end()) {
              blobs_.push_back(Blob{body, glm::vec3(1e30f), glm::vec3(-1e30f)});
              b = blobs_.end() - 1;
            }
            // The bits of k choose the corner: 5 is max x, min y, max z. The casting meshes of a
            // body widen one shared world box, so a body with many parts gets one shadow.
            for (int k = 0; k < 8; ++k) {
              const glm::vec3 corner{k & 1 ? gpu->boundsMax.x : gpu->boundsMin.x,
                                     k & 2 ? gpu->boundsMax.y : gpu->boundsMin.y,
                                     k & 4 ? gpu->boundsMax.z : gpu->boundsMin.z};
              const glm::vec3 w = glm::vec3(it.model * glm::vec4(corner, 1.0f));
              b->lo = glm::min(b->lo, w);
              b->hi = glm::max(b->hi, w);
            }
          }
        }
        // One item per sub-mesh, each with its own material slot.
        for (size_t sub = 0; sub < gpu->subMeshes.size(); ++sub) {
          if (gpu->subMeshes[sub].count <= 0) continue;
          it.slot = static_cast<int>(sub);
          it.first = gpu->subMeshes[sub].first;
          it.count = gpu->subMeshes[sub].count;
          // A model flattened to no volume has no dependable winding, so its faces are all kept.
          it.cull = gpu->subMeshes[sub].closed && std::fabs(det) > 1e-12f;
          items_.push_back(it);
        }
      } else if (auto* cam = dynamic_cast<const Camera*>(c.get())) {
        if (!cam->enabled) continue;
        bool moving = false;
        cameras_.push_back(CameraItem{cam, WorldMatrix(*o, moving)});
      } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
        if (lightFound) continue;
        lightFound = true;
        bool moving = false;
        const glm::mat4 m = WorldMatrix(*o, moving);
        // The third column is the object's +Z axis in the world, the way the light shines. If it
        // has no length the default direction stays.
        const glm::vec3 f = glm::vec3(m[2]);
        if (glm::length(f) > 1e-6f) light_.dir = glm::normalize(f);
        light_.color = Rgb(light->color) * std::max(light->intensity, 0.0f);
      } else {
        effects_.Take(*c);
      }
    }
  }
  // Lower depth is drawn first and so ends up underneath; the stable sort keeps cameras of equal
  // depth in world order.
  std::stable_sort(cameras_.begin(), cameras_.end(), [](const CameraItem& a, const CameraItem& b) {
    return a.camera->depth < b.camera->depth;
  });
  return !cameras_.empty();
}

// Draws what Collect gathered: the shadow map first, since it binds its own framebuffer, then the
// cameras into `fbo`, then the effects laid over the whole screen. `hidden` is a rectangle in the
// frame's pixels, counted from the bottom left, that the cameras leave out.
void SceneRenderer::Draw(World& world, GLuint fbo, glm::ivec2 size, const Quality& q,
                         RenderStats& stats, const CoverFold& cover, const glm::ivec4& hidden) {
  const RenderSettings& rs = world.render();
  cover_ = cover;
  if (!Prepare()) return;
  if (q.shadows == ShadowMode::Map && !cameras_.empty()) {
    // One map per frame, around what the biggest view looks at.
    const CameraItem* main = &cameras_.front();
    float best = -1.0f;
    for (const CameraItem& c : cameras_) {
      // The viewport holds fractions of the frame, so a full-width view of half height counts 0.5.
      // On a tie the later camera wins, the one drawn on top.
      const float area = c.camera->viewport.z * c.camera->viewport.w;
      if (area >= best) {
        best = area;
        main = &c;
      }
    }
    const glm::vec3 eye = glm::vec3(main->world[3]);
    const glm::vec3 fwd = glm::normalize(glm::vec3(main->world[2]));
    // The decals must be placed before the map is drawn, because RenderShadowMap clears and fills
    // only the parts around them.
    if (q.mapOnBodies) PlaceBlobs(true);
    RenderShadowMap(eye + fwd * 25.0f, q.shadowMapSize, q.mapOnBodies, stats);
  } else {
    shadowReady_ = false;
  }
  // With mapOnBodies only patches of the map are filled, so the mesh shaders must not read it; the
  // decals do.
  meshShadows_ = shadowReady_ && !q.mapOnBodies;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  // The sky's colour well below the horizon: the first camera's sky leaves those rows to the clear.
  const glm::vec3 ground = cover_.Over(glm::min(SkyColoursOf(rs).ground, glm::vec3(1.0f)));
  glClearColor(ground.r, ground.g, ground.b, 1.0f);
  // glClear obeys the depth mask and the scissor, so the mask must be on and the scissor off for
  // the whole frame to be cleared.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const CameraItem& cam : cameras_) DrawCamera(world, cam, size, q, hidden, stats);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, size.x, size.y);
  effects_.DrawScreen(stats);
  // Last, because it may free GPU copies that the items point to.
  meshes_.EndFrame();
}

void SceneRenderer::DrawCamera(World& world, const CameraItem& ci, glm::ivec2 size,
                               const Quality& q, const glm::ivec4& hidden, RenderStats& stats) {
  const Camera& cam = *ci.camera;
  const glm::vec4 vp = glm::clamp(cam.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
  // Edges are rounded and the size is then cut to what remains of the frame. Two half-width views
  // of a 1281 pixel frame get x 0, width 641 and x 641, width 640: no gap and no overlap.
  const int x = static_cast<int>(std::lround(vp.x * float(size.x)));
  const int y = static_cast<int>(std::lround(vp.y * float(size.y)));
  const int w = std::min(static_cast<int>(std::lround(vp.z * float(size.x))), size.x - x);
  const int h = std::min(static_cast<int>(std::lround(vp.w * float(size.y))), size.y - y);
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  viewport_ = {float(w), float(h)};
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  // Only depth is cleared, and only in this view's rectangle, so this camera's meshes are not
  // hidden by those of a camera beneath it, whose picture stays where nothing is drawn over it.
  glClear(GL_DEPTH_BUFFER_BIT);

  const glm::mat4 proj = cam.Projection(float(w) / float(h));
  const glm::mat4 view = Camera::View(ci.world);
  const glm::vec3 eye = glm::vec3(ci.world[3]);
  // Around an opaque panel the view is drawn as up to four bands (below,
  // above, left, right), each draw sent once per band: on a software
  // rasteriser the pixels under the panel cost far more than the extra draws.
  const bool wholeFrame = x == 0 && y == 0 && w == size.x && h == size.y;
  for (const glm::ivec4& band : BandsAround({x, y, w, h}, hidden)) {
    glScissor(band.x, band.y, band.z, band.w);
    // The band in the view's own -1 to 1 coordinates, for culling and the pixel count: in a view
    // 1000 pixels wide at x = 0, a band from 250 to 750 becomes -0.5 to 0.5.
    scissor_ = {float(band.x - x) / float(w) * 2.0f - 1.0f,
                float(band.y - y) / float(h) * 2.0f - 1.0f,
                float(band.x + band.z - x) / float(w) * 2.0f - 1.0f,
                float(band.y + band.w - y) / float(h) * 2.0f - 1.0f};
    DrawView(world, ci, proj, view, eye, q, wholeFrame, stats);
  }
  scissor_ = kWholeViewport;
}

// The order matters: opaque meshes fill the depth buffer, the sky takes the pixels still open,
// shadows are laid on the ground, and blended meshes and effects go over all of that. The GL
// scissor is already set to the current band.
void SceneRenderer::DrawView(World& world, const CameraItem& ci, const glm::mat4& proj,
                             const glm::mat4& view, const glm::vec3& eye, const Quality& q,
                             bool wholeFrame, RenderStats& stats) {
  const Camera& cam = *ci.camera;
  const glm::mat4 viewProj = proj * view;
  DrawItems(world, viewProj, eye, false, stats);
  // After the opaque meshes: the sky fills only what they left open. The first
  // camera over the whole frame draws on the frame's clear colour, which is
  // already the sky's ground colour, so it may leave out the rows below.
  // (Only an upright camera has the sky rise from the bottom of the screen to its top.)
  const bool upright = std::fabs(ci.world[0].y) < 0.05f * glm::length(glm::vec3(ci.world[0])) && ci.world[1].y > 0.0f;
  // A later camera, or one over part of the frame, may have another view's picture beneath it and
  // must draw every row.
  const bool onClear = upright && &ci == &cameras_.front() && wholeFrame;
  if (cam.clearSky) DrawSky(world, proj, view, onClear, stats);
  if (q.shadows == ShadowMode::Blob) DrawBlobs(viewProj, false, stats);
  if (q.shadows == ShadowMode::Map && q.mapOnBodies && shadowReady_) DrawBlobs(viewProj, true, stats);
  DrawItems(world, viewProj, eye, true, stats);
  effects_.DrawWorld(viewProj, ci.world, stats, scissor_);
}

// Shared by the frame's clear and by DrawSky: both must get the same ground colour, or the rows
// DrawSky leaves out would show. Without a sky material the horizon takes the fog colour, so far
// meshes fade into it. The ground is the horizon darkened: 0.5 becomes 0.41.
SceneRenderer::SkyColours SceneRenderer::SkyColoursOf(const RenderSettings& rs) {
  SkyColours c{{0.16f, 0.50f, 0.90f}, Rgb(rs.fogColor), {}};
  if (const Material* m = rs.skybox) {
    c.top = Rgb(m->color);
    c.horizon = Rgb(m->horizonColor);
  }
  c.ground = c.horizon * 0.82f;
  return c;
}

void SceneRenderer::DrawSky(World& world, const glm::mat4& proj, const glm::mat4& view, bool onClear,
                            RenderStats& stats) {
  const SkyColours colours = SkyColoursOf(world.render());
  // The view's position is dropped, so the inverse turns a screen point straight into a direction
  // and the sky does not shift as the camera moves.
  const glm::mat4 inv = glm::inverse(proj * glm::mat4(glm::mat3(view)));
  // Below about 11 degrees under the horizon the sky is the plain ground
  // colour (the sun's glow there is far below one step of 8-bit colour), and
  // on the frame's clear colour those rows need no drawing: seen from a
  // chase camera looking down at the road that is most of the frame. The
  // grid's rows run from the bottom of the screen up.
  int firstRow = 0;
  if (onClear) {
    firstRow = kSkyRows;
    // Goes down from the top row while each row still has a point above the limit. If row 5 has
    // one and row 4 has none, firstRow ends at 4, so the strip between them, where the colours
    // change, is still drawn.
    for (int r = kSkyRows; r >= 0 && firstRow == r; --r) {
      const float cy = skyRowY_[size_t(r)];
      bool above = false;
      for (int c = 0; c <= kSkyCols && !above; ++c) {
        const glm::vec4 w = inv * glm::vec4(float(c) / kSkyCols * 2.0f - 1.0f, cy, 1.0f, 1.0f);
        above = glm::normalize(glm::vec3(w) / w.w).y > kSkyGroundY;
      }
      if (above) firstRow = std::max(r - 1, 0);
    }
  }
  if (firstRow >= kSkyRows) return;
  const glm::vec3 top = colours.top, horizon = colours.horizon;
  glEnable(GL_DEPTH_TEST);
  // The sky lies at depth 1, the same as the cleared buffer, so an equal depth has to pass.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(sky_.top, 1, glm::value_ptr(top));
  glUniform3fv(sky_.horizon, 1, glm::value_ptr(horizon));
  glUniform3fv(sky_.ground, 1, glm::value_ptr(colours.ground));
  glUniform1f(sky_.coverKeep, cover_.keep);
  glUniform3fv(sky_.coverAdd, 1, glm::value_ptr(cover_.add));
  // light_.dir is the way the light travels; the sun is seen the opposite way.
  const glm::vec3 sunDir = -light_.dir;
  glUniform3fv(sky_.sunDir, 1, glm::value_ptr(sunDir));
  const glm::vec3 sun = glm::min(light_.color, glm::vec3(1.0f));
  glUniform3fv(sky_.sunColor, 1, glm::value_ptr(sun));
  glBindVertexArray(skyGrid_.vao);
  const GLsizei skip = firstRow * kSkyCols * 6;
  glDrawElements(GL_TRIANGLES, skyIndexCount_ - skip, GL_UNSIGNED_SHORT,
                 reinterpret_cast<const void*>(size_t(skip) * sizeof(uint16_t)));
  stats.Add((skyIndexCount_ - skip) / 3);
  // The rows drawn span the viewport's width; the depth test then keeps only what is open.
  if (stats.countPixels) {
    // The rows start at firstRow or at the band's lower edge, whichever is higher; a band below
    // them counts nothing.
    const float bottom = std::max(skyRowY_[size_t(firstRow)], scissor_.y);
    const float rows = std::max(scissor_.w - bottom, 0.0f), cols = scissor_.z - scissor_.x;
    stats.pixels[kSkyPass] += double(rows) * double(cols) * 0.25 * viewport_.x * viewport_.y;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

int SceneRenderer::KindOf(const Item& it, const glm::vec3& eye, const RenderSettings& rs) const {
  int kind = meshShadows_ ? kShadowedMesh : 0;
  // A mesh wholly nearer than where the fog starts skips the fog's sums.
  const Material* mat = it.renderer->SlotMaterial(it.slot);
  // Measured to the sphere's far side: with fog from 100, a mesh at 90 with radius 15 reaches 105
  // and is fogged.
  if (rs.fog && (!mat || mat->fog) && glm::length(it.center - eye) + it.radius > rs.fogStart)
    kind |= mat && mat->vertexFog ? kVertexFoggedMesh : kFoggedMesh;
  if (mat && !mat->texture.empty() && textures_.Get(mat->texture)) kind |= kTexturedMesh;
  return kind;
}

// Draws either the opaque or the blended items; DrawView calls it once for each. It sorts pointers
// into items_, so that list must not grow meanwhile, and the sort key and shader kind it writes
// into an item hold for this view only.
void SceneRenderer::DrawItems(World& world, const glm::mat4& viewProj, const glm::vec3& eye,
                              bool transparent, RenderStats& stats) {
  // Kept to the band being drawn: the scissor's part of the view stretched over it.
  const glm::vec2 extent(scissor_.z - scissor_.x, scissor_.w - scissor_.y);
  glm::mat4 band(1.0f);
  // For a band covering x from -1 to 0 the extent is 1, the scale 2 and the shift 1, so -1 stays
  // -1 and 0 becomes 1. The frustum then culls to the band instead of the whole view.
  band[0][0] = 2.0f / extent.x;
  band[1][1] = 2.0f / extent.y;
  band[3][0] = -(scissor_.x + scissor_.z) / extent.x;
  band[3][1] = -(scissor_.y + scissor_.w) / extent.y;
  const Frustum frustum(band * viewProj);
  order_.clear();
  for (Item& it : items_) {
    const float a = it.renderer->color.a * it.renderer->SlotColor(it.slot).a;
    // Renderer and slot alpha multiply: 0.8 and 0.9 give 0.72, a blended item. From 0.99 up it
    // counts as opaque, and at 0 or less it is drawn in neither pass.
    if ((a < 0.99f) != transparent || a <= 0.0f) continue;
    if (!frustum.Sees(it.center, it.radius)) continue;
    it.sortKey = glm::length(it.center - eye);
    it.kind = KindOf(it, eye, world.render());
    order_.push_back(&it);
  }
  if (order_.empty()) return;
  // Opaque: by shader, then near first (hidden pixels are rejected early).
  // Blended: far first, whatever the shader.
  std::sort(order_.begin(), order_.end(), [transparent](const Item* a, const Item* b) {
    if (transparent) return a->sortKey > b->sortKey;
    return a->kind != b->kind ? a->kind < b->kind : a->sortKey < b->sortKey;
  });

  const RenderSettings& rs = world.render();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Blended surfaces test depth but do not write it, or one could hide another drawn after it.
  glDepthMask(transparent ? GL_FALSE : GL_TRUE);
  if (transparent) {
    glEnable(GL_BLEND);
    // The second pair leaves the frame's alpha as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  } else {
    glDisable(GL_BLEND);
  }
  // The shadow map sits on unit 1, because a shadow sampler and a plain one may not share a unit
  // in one program; unit 0 is left active for the items' textures.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glActiveTexture(GL_TEXTURE0);
  const glm::vec3 ambient = Rgb(rs.ambientColor);
  const glm::vec3 fogColor = Rgb(rs.fogColor);
  // Fog that ends where it starts, or before, becomes a hard edge instead of a division by zero.
  const float span = std::max(rs.fogEnd - rs.fogStart, 0.01f);

  int bound = -1;
  const MeshProgram* p = nullptr;
  // Closed opaque meshes skip their back faces: on a software rasteriser the
  // hidden far side of every box and wheel costs nearly as much as the near side.
  // The view turns an outward face clockwise on screen, a mirrored model back again.
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  int culling = 0;  // 0 off, 1 front faces clockwise, 2 counter-clockwise
  for (const Item* it : order_) {
    const int cull = !transparent && it->cull ? (it->mirrored ? 2 : 1) : 0;
    if (cull != culling) {
      if (!cull)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
      if (cull) glFrontFace(cull == 1 ? GL_CW : GL_CCW);
      culling = cull;
    }
    if (it->kind != bound) {
      bound = it->kind;
      p = &Program(bound);
      // bound stays on the failed kind, so its other items are passed over below without asking
      // again.
      if (!p->id) continue;
      glUseProgram(p->id);
      glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
      glUniform3fv(p->eye, 1, glm::value_ptr(eye));
      glUniform3fv(p->lightDir, 1, glm::value_ptr(light_.dir));
      glUniform3fv(p->lightColor, 1, glm::value_ptr(light_.color));
      glUniform3fv(p->ambient, 1, glm::value_ptr(ambient));
      glUniform3f(p->fog, rs.fogStart, 1.0f / span, 1.0f);
      glUniform3fv(p->fogColor, 1, glm::value_ptr(fogColor));
      glUniform1i(p->tex, 0);
      glUniform1i(p->shadow, 1);
      glUniformMatrix4fv(p->shadowVP, 1, GL_FALSE, glm::value_ptr(shadowVP_));
      const float texel = shadowSize_ > 0 ? 1.0f / float(shadowSize_) : 0.0f;
      glUniform2f(p->shadowTexel, texel, texel);
      glUniform1f(p->coverKeep, cover_.keep);
      glUniform3fv(p->coverAdd, 1, glm::value_ptr(cover_.add));
    }
    if (!p || !p->id) continue;
    const MeshRenderer& mr = *it->renderer;
    const Material* mat = mr.SlotMaterial(it->slot);
    const glm::vec4 color = mr.color * mr.SlotColor(it->slot);
    glm::vec4 texXform{1.0f, 1.0f, 0.0f, 0.0f};
    bool unlit = false;
    if (mat) {
      unlit = mat->unlit;
      if (it->kind & kTexturedMesh) {
        glBindTexture(GL_TEXTURE_2D, textures_.Get(mat->texture));
        texXform = {mat->textureScale, mat->textureOffset};
      }
    }
    // The inverse transpose keeps normals square to their faces when the scale is uneven; the
    // shader normalises the length.
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(it->model)));
    glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(it->model));
    glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4fv(p->color, 1, glm::value_ptr(color));
    glUniform4fv(p->texXform, 1, glm::value_ptr(texXform));
    glUniform1f(p->unlit, unlit ? 1.0f : 0.0f);
    glBindVertexArray(it->gpu->buffers.vao);
    // GL wants the start in bytes: a sub-mesh at index 36 starts at 144.
    glDrawElements(GL_TRIANGLES, it->count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t(it->first) * sizeof(uint32_t)));
    stats.Add(it->count / 3);
    if (stats.countPixels) {
      const Facing keep = !cull ? Facing::Both : cull == 1 ? Facing::Clockwise : Facing::CounterClockwise;
      const double px =
          MeshPixels(*it->mesh, it->slot, viewProj * it->model, viewport_, keep, scissor_);
      stats.pixels[transparent ? kTransparentPass : kOpaquePass] += px;
    }
  }
  glBindVertexArray(0);
  // The passes that follow draw with culling off, so it must not stay on from the last item.
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDepthMask(GL_TRUE);
}

// Casts a ray straight down through the triangles of still meshes and keeps the highest hit, less
// than 40 units below. `point` and `normal` are set only when it returns true. Each triangle of a
// mesh that passes the sphere tests is tried, so the cost grows with the ground's detail.
bool SceneRenderer::GroundBelow(const glm::vec3& from, const GameObject* self, glm::vec3& point,
                                glm::vec3& normal) const {
  constexpr float kMaxDrop = 40.0f;
  float best = kMaxDrop;
  bool found = false;
  const glm::vec3 down{0.0f, -1.0f, 0.0f};
  for (const Item& it : items_) {
    if (it.moving || it.body == self || it.slot != 0) continue;  // slot 0: each mesh once
    const glm::vec2 dxz{it.center.x - from.x, it.center.z - from.z};
    // Cheap tests first: the sphere must reach the vertical line through `from`, and must not lie
    // wholly above the start.
    if (glm::dot(dxz, dxz) > it.radius * it.radius) continue;
    if (it.center.y - it.radius > from.y) continue;
    const glm::mat4 inv = glm::inverse(it.model);
    // The ray goes into the mesh's space, which is cheaper than moving each triangle out. The 0
    // keeps the translation away from the direction, and d is not normalised, so s means the same
    // in both spaces.
    const glm::vec3 o = glm::vec3(inv * glm::vec4(from, 1.0f));
    const glm::vec3 d = glm::vec3(inv * glm::vec4(down, 0.0f));
    const Mesh& m = *it.mesh;
    const size_t n = m.positions.size();
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
      if (a >= n || b >= n || c >= n) continue;
      const float s = RayTriangle(o, d, m.positions[a], m.positions[b], m.positions[c]);
      if (s < 0.0f) continue;
      const glm::vec3 hit = glm::vec3(it.model * glm::vec4(o + d * s, 1.0f));
      const float dist = from.y - hit.y;
      if (dist < 0.0f || dist >= best) continue;
      best = dist;
      point = hit;
      const glm::vec3 ln =
          glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
      // Normals go through the inverse transpose, so a tilted face stays right under uneven scale.
      // A vanishing normal falls back to up, and one pointing down is turned over, since the
      // winding is not fixed.
      glm::vec3 wn = glm::transpose(glm::inverse(glm::mat3(it.model))) * ln;
      if (glm::length(wn) < 1e-9f) wn = glm::vec3(0, 1, 0);
      wn = glm::normalize(wn);
      normal = wn.y < 0.0f ? -wn : wn;
      found = true;
    }
  }
  return found;
}

// Finds the ground under each body and appends one quad of two triangles to blobVerts_. quad is
// where the body's corners start in that list, or -1 when no ground is in reach or the body is too
// high; RenderShadowMap skips such bodies.
void SceneRenderer::PlaceBlobs(bool mapped) {
  blobVerts_.clear();
  for (Blob& b : blobs_) {
    b.quad = -1;
    const glm::vec3 mid = (b.lo + b.hi) * 0.5f;
    // Starting a little above the lowest point still finds the ground when the body has sunk into
    // it by less than 0.3.
    const glm::vec3 from{mid.x, b.lo.y + 0.3f, mid.z};
    glm::vec3 point, normal;
    if (!GroundBelow(from, b.body, point, normal)) continue;
    const float height = std::max(0.0f, b.lo.y - point.y);
    // Fades evenly with height: full on the ground, 0.5 at half of kBlobFade, no quad from
    // kBlobFade up.
    const float strength = std::clamp(1.0f - height / kBlobFade, 0.0f, 1.0f);
    if (strength <= 0.0f) continue;
    // The footprint along the body's own axes, pressed onto the ground.
    glm::vec3 fwd = b.body->transform().forward();
    // The part of the heading along the normal is taken out so the quad lies flat on a slope; a
    // body that points along the normal has nothing left and gets another direction in the plane.
    fwd -= normal * glm::dot(fwd, normal);
    if (glm::length(fwd) < 1e-4f) fwd = glm::cross(normal, glm::vec3(1, 0, 0));
    fwd = glm::normalize(fwd);
    const glm::vec3 right = glm::cross(normal, fwd);
    const glm::vec3 ext = (b.hi - b.lo) * 0.5f;
    // A little wider than the body, so the shadow shows round it and not only under it;
    // a decal of the map also holds the shadow the sun casts off to one side.
    const float grow = mapped ? 0.6f + 0.6f * (b.hi.y - b.lo.y) : 0.3f;
    // The shorter side of the world box is the width and the longer the length: half sizes 1 and 2
    // give 1.7 and 2.8 for a blob. For a decal under a body 1.5 high, grow is 0.6 + 0.9 = 1.5
    // instead of 0.3.
    const float halfW = std::min(ext.x, ext.z) * 1.4f + grow;
    const float halfL = std::max(ext.x, ext.z) * 1.25f + grow;
    // Lifted slightly so the quad does not fight with the ground for the same depth; DrawBlobs
    // adds a polygon offset for the same reason.
    const glm::vec3 c = point + normal * 0.03f;
    const glm::vec3 corners[4] = {c - right * halfW - fwd * halfL, c + right * halfW - fwd * halfL,
                                  c + right * halfW + fwd * halfL, c - right * halfW + fwd * halfL};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Counted in floats, not vertices: six vertices of six floats make the second quad start at
    // 36.
    b.quad = static_cast<int>(blobVerts_.size());
    for (int k : {0, 1, 2, 0, 2, 3}) {
      blobVerts_.insert(blobVerts_.end(),
                        {corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1], strength});
    }
  }
}

// `mapped` picks the decal that reads the shadow map; otherwise the quads are plain soft ovals.
// Both use blobVerts_, which is uploaded again for each band drawn.
void SceneRenderer::DrawBlobs(const glm::mat4& viewProj, bool mapped, RenderStats& stats) {
  // Decals were placed before the shadow pass, which draws only round them.
  if (!mapped) PlaceBlobs(false);
  if (blobVerts_.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  if (mapped) {
    glUseProgram(decalProgram_);
    glUniformMatrix4fv(decal_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(decal_.shadowVP, 1, GL_FALSE, glm::value_ptr(shadowVP_));
    // The cover is applied to the shade's colour only, as the ground below already has it; the
    // alpha stays.
    const glm::vec3 shade = cover_.Over({0.02f, 0.06f, 0.16f});
    glUniform4f(decal_.color, shade.r, shade.g, shade.b, 0.62f);
    glUniform2f(decal_.texel, 1.0f / float(shadowSize_), 1.0f / float(shadowSize_));
    glUniform1i(decal_.shadow, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
  } else {
    glUseProgram(blobProgram_);
    glUniformMatrix4fv(blob_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 shade = cover_.Over({0.02f, 0.06f, 0.16f});
    glUniform4f(blob_.color, shade.r, shade.g, shade.b, 0.6f);
  }
  glBindVertexArray(blobBuffers_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, blobBuffers_.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobVerts_.size() * sizeof(float)),
               blobVerts_.data(), GL_STREAM_DRAW);
  const auto verts = static_cast<GLsizei>(blobVerts_.size() / 6);
  glDrawArrays(GL_TRIANGLES, 0, verts);
  stats.Add(verts / 3);
  if (stats.countPixels)
    for (size_t v = 0; v + 18 <= blobVerts_.size(); v += 18) {
      auto at = [&](size_t k) {
        return viewProj * glm::vec4(blobVerts_[k], blobVerts_[k + 1], blobVerts_[k + 2], 1.0f);
      };
      stats.pixels[kTransparentPass] +=
          TrianglePixels(at(v), at(v + 6), at(v + 12), viewport_, Facing::Both, scissor_);
    }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Draws the casting meshes' depth as the light sees them into shadowTex_, and leaves the matrix in
// shadowVP_ for the shaders. With movingOnly it fills just the patches around the quads PlaceBlobs
// made. Its own framebuffer and viewport stay set, so the caller must set its own again.
void SceneRenderer::RenderShadowMap(const glm::vec3& focus, int size, bool movingOnly,
                                    RenderStats& stats) {
  size = std::max(size, 256);
  if (size != shadowSize_ || !shadowFbo_) {
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadowSize_ = size;
  }
  constexpr float kExtent = 45.0f;
  const glm::vec3 L = light_.dir;
  // With the light nearly straight down the usual up vector would be almost parallel to it and
  // lookAt could not build its axes reliably.
  const glm::vec3 up = std::fabs(L.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAt(focus - L * 150.0f, focus, up);
  // Move in whole texels so edges do not crawl as the camera moves.
  const float texel = 2.0f * kExtent / float(size);
  glm::vec4 origin = view * glm::vec4(focus, 1.0f);
  const glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
  view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0.0f)) * view;
  // Covers 90 by 90 units across the light, and along it from 149 before the focus to 170 beyond,
  // as the eye stands 150 back.
  const glm::mat4 proj = glm::ortho(-kExtent, kExtent, -kExtent, kExtent, 1.0f, 320.0f);
  shadowVP_ = proj * view;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // With movingOnly each patch is cleared on its own below.
  if (!movingOnly) glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths a little away from the light, so a surface does not shade itself.
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, glm::value_ptr(shadowVP_));
  const Frustum frustum(shadowVP_);
  auto drawCasters = [&] {
    for (const Item& it : items_) {
      if (!it.renderer->castShadows || (movingOnly && !it.moving) || !frustum.Sees(it.center, it.radius))
        continue;
      glUniformMatrix4fv(depth_.model, 1, GL_FALSE, glm::value_ptr(it.model));
      glBindVertexArray(it.gpu->buffers.vao);
      glDrawElements(GL_TRIANGLES, it.count, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(size_t(it.first) * sizeof(uint32_t)));
      stats.Add(it.count / 3);
    }
  };
  if (!movingOnly) {
    drawCasters();
  } else {
    // Only the texels a decal can read are cleared and drawn: round each
    // moving body and the decal laid under it. The rest of the map is never
    // looked up.
    glEnable(GL_SCISSOR_TEST);
    for (const Blob& b : blobs_) {
      if (b.quad < 0) continue;  // no decal under it
      glm::vec2 lo(1e9f), hi(-1e9f);
      auto reach = [&](const glm::vec3& c) {
        const glm::vec4 clip = shadowVP_ * glm::vec4(c, 1.0f);
        // From clip space to texels: 0 is the middle, texel 512 of a 1024 map.
        const glm::vec2 t = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * float(size);
        lo = glm::min(lo, t);
        hi = glm::max(hi, t);
      };
      for (int k = 0; k < 8; ++k) reach({k & 1 ? b.hi.x : b.lo.x, k & 2 ? b.hi.y : b.lo.y, k & 4 ? b.hi.z : b.lo.z});
      for (int k = 0; k < 6; ++k) {
        const float* v = &blobVerts_[size_t(b.quad + 6 * k)];
        reach({v[0], v[1], v[2]});
      }
      // Two texels of margin, as the decal's lookups go one texel to each side and filtering
      // reaches a further one.
      const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor(lo)) - 2, glm::ivec2(0), glm::ivec2(size));
      const glm::ivec2 z = glm::clamp(glm::ivec2(glm::ceil(hi)) + 2, glm::ivec2(0), glm::ivec2(size));
      if (z.x <= a.x || z.y <= a.y) continue;  // out of the map's reach
      glScissor(a.x, a.y, z.x - a.x, z.y - a.y);
      glClear(GL_DEPTH_BUFFER_BIT);
      // The other moving casters are drawn too, not just this body: one of them may cast into the
      // patch, and where patches overlap the clear above wiped what was drawn before.
      drawCasters();
    }
    glDisable(GL_SCISSOR_TEST);
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  shadowReady_ = true;
}

}  // namespace sky::device
