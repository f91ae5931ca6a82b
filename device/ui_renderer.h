// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the UI: every canvas laid out by platform/ui_layout, images (colour,
// sprite, rounded corners, fills), texts, buttons' looks, sliders, the
// focus ring and the entry animations, batched into as few draws as the
// textures allow.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "device/cover_fold.h"
#include "device/gl.h"
#include "device/text.h"
#include "platform/notice_layout.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace sky {
class World;
}

namespace sky::device {

class TextureCache;

class UiRenderer {
 public:
  UiRenderer(TextureCache& textures, TextRenderer& text);
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;
  ~UiRenderer();
  bool ok() const { return ok_; }

  // Lays the world's UI out for a frame of `size` pixels and finds the last
  // plain colour over the whole screen (a modal panel's dim), whose work the
  // draws under it may take over. `router` (may be null) gives the pressed
  // looks and the focus.
  CoverFold Prepare(World& world, glm::ivec2 size, const UiPointerRouter* router);
  // Draws what Prepare laid out over the bound framebuffer. With `cover` on,
  // everything before the cover is drawn as the cover leaves it and the cover
  // itself is not drawn; the 3D under it must have been drawn folded too.
  void Draw(World& world, const UiPointerRouter* router, RenderStats& stats,
            const CoverFold& cover);
  const UiLayout& layout() const { return layout_; }
  // The largest rectangle an opaque image of this frame's UI covers (found by
  // Prepare): the 3D need not be drawn there, nor the UI before it.
  const OpaqueCover& opaque() const { return opaque_; }
  void ForgetOpaqueCover() { opaque_ = {}; }

 private:
  struct Vertex {
    float x, y;
    float u, v;
    float lx, ly;  // from the shape's centre, pixels
    float hx, hy;  // the shape's half size, pixels
    uint8_t color[4];
    float radius, fill, stroke, soft;
  };
  enum Mode : uint8_t { kSolidMode, kTexturedMode, kGlyphMode };
  // What a shape's shader does, one bit each; one program per combination used.
  enum Kind : uint8_t { kTextured = 1, kGlyph = 2, kShape = 4, kRadial = 8, kOpaque = 16 };
  struct Program {
    GLuint id = 0;
    GLint screen = -1, tex = -1, add = -1;
    bool failed = false;
  };
  struct Shape {
    ScreenRect rect;
    glm::vec4 color{1.0f};
    float radius = 0.0f;
    float stroke = 0.0f;
    float soft = 1.0f;
    uint8_t fillMethod = 0;
    float fill = 1.0f;
    Mode mode = kSolidMode;
    GLuint texture = 0;
    glm::vec2 uv0{0.0f}, uv1{1.0f};
    float clipTop = -1e9f;  // solid shapes: nothing above this line is drawn
    bool gradient = false;  // the corners' colours (top left, top right, bottom right,
    glm::vec4 corners[4]{};  // bottom left) instead of `color`, blended across the shape
  };
  // How an animation or a button's state changes a subtree.
  struct Effect {
    float scale = 1.0f;
    glm::vec2 offset{0.0f};  // applied after the scale: p' = p * scale + offset
    float alpha = 1.0f;
    glm::vec4 tint{1.0f};
    bool done = false;
  };
  const Program& ProgramFor(uint8_t kind);
  const Effect& EffectOf(int node, const UiPointerRouter* router);
  void Add(const Shape& s, const Effect& e);
  void DrawSlider(const UiNode& n, const Effect& e);
  void DrawColorPicker(const UiNode& n, const Effect& e);  // in ui_color_picker.cpp
  friend class PickerPainter;                              // which draws it with Add and the text
  // The world's notices over everything else.
  void DrawNotices(World& world);
  void FindOpaqueCover(const UiPointerRouter* router);
  void AddText(const std::string& text, const ScreenRect& rect, float fontSize, float scale,
               const glm::vec4& color, const Effect& e);
  void Flush(RenderStats& stats);

  TextureCache& textures_;
  TextRenderer& text_;
  Program programs_[16];
  bool ok_ = false;
  glm::ivec2 screen_{1};
  GlBuffers buffers_;
  size_t indexCapacity_ = 0;
  UiLayout layout_;
  std::vector<Effect> effects_;
  struct Batch {
    uint8_t kind;
    GLuint texture;
    bool folded;  // under the cover: its textured quads take the cover's `add`
    glm::vec2 lo, hi;  // what its quads cover
    size_t quads;
  };
  struct Quad {
    uint32_t batch;
    Vertex v[4];
  };
  std::vector<Batch> batches_;
  std::vector<Quad> quads_;
  std::vector<size_t> batchStart_;
  std::vector<Vertex> vertices_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<NoticePill> pills_;
  RenderStats* stats_ = nullptr;
  CoverFold cover_;       // this frame's
  OpaqueCover opaque_;    // this frame's
  bool underOpaque_ = false;  // while the nodes under it are added
  bool folding_ = false;  // while the nodes under the cover are added
  Text noticeText_;  // set up for each notice line; never part of a scene
};

}  // namespace sky::device
