// SPDX-License-Identifier: GPL-3.0-or-later
// The UI pass: one shader draws every shape as a signed-distance rounded
// box (with fills, strokes and soft shadows) or a textured glyph or sprite.
#include "device/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include <glm/gtc/constants.hpp>

#include "device/textures.h"
#include "platform/notice_layout.h"
#include "platform/notices.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky::device {
namespace {

// The game's palette for the looks the engine draws itself.
constexpr glm::vec4 kNavy{0.106f, 0.227f, 0.420f, 1.0f};  // #1B3A6B
constexpr glm::vec4 kGold{1.0f, 0.784f, 0.239f, 1.0f};    // #FFC83D
constexpr glm::vec4 kCream{1.0f, 0.886f, 0.478f, 1.0f};   // #FFE27A
constexpr glm::vec4 kWhite{1.0f};
constexpr float kPressedScale = 0.93f;  // a held button, against its size at rest

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aParams;
uniform vec2 uScreen;
out vec4 vColor;
#if defined(TEXTURED) || defined(GLYPH)
out vec2 vUv;
#endif
#if defined(SHAPE) || defined(RADIAL)
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vParams;
#endif
void main() {
  vColor = aColor;
#if defined(TEXTURED) || defined(GLYPH)
  vUv = aUv;
#endif
#if defined(SHAPE) || defined(RADIAL)
  vLocal = aLocal;
  vHalf = aHalf;
  vParams = aParams;
#endif
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Built per kind of shape (the defines): the software rasteriser pays for every
// line of a shader, and every varying, on every pixel, branches or not.
constexpr const char* kFragment = R"(
in vec4 vColor;
#if defined(TEXTURED) || defined(GLYPH)
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef TEXTURED
uniform vec3 uAdd;
#endif
#if defined(SHAPE) || defined(RADIAL)
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vParams;
#endif
out vec4 frag;
void main() {
  vec4 c = vColor;
#ifdef TEXTURED
  c *= texture(uTex, vUv);
  c.rgb += uAdd;  // a cover folded into the quad: its colour after the texture's
#endif
#ifdef GLYPH
  c.a *= texture(uTex, vUv).r;
#endif
#ifdef SHAPE
  // Signed distance to the rounded box, in pixels.
  float radius = vParams.x;
  float stroke = vParams.z;
  vec2 q = abs(vLocal) - vHalf + radius;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
  if (stroke > 0.0) d = abs(d + stroke * 0.5) - stroke * 0.5;
  c.a *= clamp(0.5 - d / vParams.w, 0.0, 1.0);
#endif
#ifdef RADIAL
  // Clockwise from the top; screen y points down.
  float a = atan(vLocal.x, -vLocal.y);
  if (a < 0.0) a += 6.28318531;
  c.a *= a <= vParams.y * 6.28318531 ? 1.0 : 0.0;
#endif
  frag = c;
}
)";

// Adding a half rounds to the nearest step: 0.5 becomes 128, not 127.
uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Add shrinks the shape for 1 and 2, and the shader cuts the sector for 3. An unknown name gives
// 0, an unfilled-bar look with the whole shape drawn.
uint8_t FillMethodOf(const Image& img) {
  const std::string_view m = img.fillMethod;
  if (m == "horizontal") return 1;
  if (m == "vertical") return 2;
  if (m == "radial") return 3;
  return 0;
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// Runs from 0 to 1 but overshoots on the way: 0.5 already gives about 1.09, then it settles back.
float EaseOutBack(float k) {
  const float c1 = 1.70158f, c3 = c1 + 1.0f;
  const float x = k - 1.0f;
  return 1.0f + c3 * x * x * x + c1 * x * x;
}

// Fast at first, slow at the end: 0.5 gives 0.875.
float EaseOutCubic(float k) {
  const float x = 1.0f - k;
  return 1.0f - x * x * x;
}

}  // namespace

// Builds a variant the first time its kind is drawn. A failure is remembered, so a broken shader
// isn't compiled again for each batch. kOpaque is not a shader feature; Flush removes it before
// calling here.
const UiRenderer::Program& UiRenderer::ProgramFor(uint8_t kind) {
  Program& p = programs_[kind];
  if (p.id || p.failed) return p;
  std::string defines;
  if (kind & kTextured) defines += "#define TEXTURED\n";
  if (kind & kGlyph) defines += "#define GLYPH\n";
  if (kind & kShape) defines += "#define SHAPE\n";
  if (kind & kRadial) defines += "#define RADIAL\n";
  p.id = BuildProgram("UI", kVertex, kFragment, defines);
  p.failed = p.id == 0;
  if (p.id) {
    // A uniform that a variant lacks has location -1, which GL ignores when it is set; Flush also
    // tests it for uAdd.
    p.screen = glGetUniformLocation(p.id, "uScreen");
    p.tex = glGetUniformLocation(p.id, "uTex");
    p.add = glGetUniformLocation(p.id, "uAdd");
  }
  return p;
}

// The plain program serves as the test of whether the UI can be drawn. If it fails, ok_ stays
// false and Prepare and Draw return at once.
UiRenderer::UiRenderer(TextureCache& textures, TextRenderer& text)
    : textures_(textures), text_(text) {
  if (!ProgramFor(0).id) return;
  ok_ = true;
  buffers_.Create(true);
  glBindVertexArray(buffers_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffers_.vbo);
  // The index buffer's binding is stored in the vertex array, so Flush can fill it with just the
  // array bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_.ibo);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attr = [&](GLuint i, GLint n, GLenum type, GLboolean norm, size_t offset) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, n, type, norm, stride, reinterpret_cast<void*>(offset));
  };
  attr(0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, x));
  attr(1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, u));
  attr(2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, lx));
  attr(3, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, hx));
  attr(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color));
  // One attribute reads four floats starting at radius, so radius, fill, stroke and soft must stay
  // adjacent in Vertex, in that order; the shader takes them as x, y, z and w.
  attr(5, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, radius));
  glBindVertexArray(0);
  vertices_.reserve(4 * 1024);
  quads_.reserve(1024);
  glyphs_.reserve(1024);
}

UiRenderer::~UiRenderer() {
  buffers_.Destroy();
  for (const Program& p : programs_)
    if (p.id) glDeleteProgram(p.id);
}

// Combines a widget's own look (button state, animation) with its parent's, working up the tree by
// recursion. The result is kept in effects_, which Prepare sizes and resets, so Prepare must have
// run for this layout.
const UiRenderer::Effect& UiRenderer::EffectOf(int i, const UiPointerRouter* router) {
  Effect& e = effects_[static_cast<size_t>(i)];
  if (e.done) return e;
  const UiNode& n = layout_.nodes()[static_cast<size_t>(i)];
  Effect parent;
  if (n.parent >= 0) parent = EffectOf(n.parent, router);
  Effect own;
  float pressed = 1.0f;
  if (const Button* b = n.button) {
    if (!b->interactable) {
      own.tint = b->disabledTint;
    } else if (router && router->Pressed(*b)) {
      own.tint = b->pressedTint;
      pressed = kPressedScale;  // pushed in under the finger
    }
  }
  // A disabled animator holds its pose; one that never played shows the widget at rest.
  if (const Animator* a = n.animator; a && (a->isActiveAndEnabled() || a->time > 0.0f)) {
    const std::string_view name = a->animation;
    const float t = a->time;
    const float s = n.scale;
    if (name == "pop") {
      // A looping pop starts over every 0.6 s, of which the first 0.35 s is the growth. The alpha
      // below uses the unwrapped time, so the fade-in happens once and not on each loop.
      const float k = Clamp01((a->loop ? std::fmod(t, 0.6f) : t) / 0.35f);
      own.scale = 0.6f + 0.4f * EaseOutBack(k);
      own.alpha = Clamp01(t / 0.12f);
    } else if (name == "slide") {
      const float k = Clamp01(t / 0.4f);
      // Starts 80 canvas units below its place and rises to it in 0.4 s; full alpha is reached
      // halfway through that time.
      own.offset.y = (1.0f - EaseOutCubic(k)) * 80.0f * s;
      own.alpha = Clamp01(k * 2.0f);
    } else if (name == "fade") {
      own.alpha = Clamp01(t / 0.3f);
    } else if (name == "pulse") {
      // Swings five percent either way, once in 1.1 s.
      own.scale = 1.0f + 0.05f * std::sin(t * glm::two_pi<float>() / 1.1f);
    } else if (name == "shake") {
      // The swing shrinks steadily and is gone after half a second.
      own.offset.x = std::sin(t * 40.0f) * 8.0f * s * (1.0f - Clamp01(t / 0.5f));
    }
  }
  own.scale *= pressed;
  // Scale about the widget's centre.
  own.offset += n.rect.center() * (1.0f - own.scale);
  e.scale = parent.scale * own.scale;
  // The child's transform is applied first and the parent's after it, so the child's offset is
  // scaled by the parent as well.
  e.offset = parent.scale * own.offset + parent.offset;
  e.alpha = parent.alpha * own.alpha;
  e.tint = parent.tint * own.tint;
  e.done = true;
  return e;
}

void UiRenderer::Add(const Shape& shape, const Effect& e) {
  Shape s = shape;
  // Bar fills shrink the shape rather than cut it, so a rounded bar keeps a rounded end.
  if (s.fillMethod == 1 || s.fillMethod == 2) {
    const float f = Clamp01(s.fill);
    if (f <= 0.0f) return;
    if (s.fillMethod == 1) {
      s.rect.max.x = s.rect.min.x + s.rect.size().x * f;
      s.uv1.x = s.uv0.x + (s.uv1.x - s.uv0.x) * f;
    } else {
      s.rect.min.y = s.rect.max.y - s.rect.size().y * f;
      s.uv0.y = s.uv1.y - (s.uv1.y - s.uv0.y) * f;
    }
    s.fillMethod = 0;
  }
  // Under a folded cover a colour shows as the cover leaves it; a texture's
  // own colour is scaled here and the cover's added after it (uAdd).
  const bool folded = folding_;
  const bool textured = s.mode == kTexturedMode;
  auto fold = [&](glm::vec4 k) {
    if (folded)
      k = glm::vec4(textured ? cover_.Scaled(glm::vec3(k)) : cover_.Over(glm::vec3(k)), k.a);
    return k;
  };
  glm::vec4 c = s.color * e.tint;
  if (s.gradient)
    c = glm::max(glm::max(s.corners[0], s.corners[1]), glm::max(s.corners[2], s.corners[3])) *
        e.tint;
  c.a *= e.alpha;
  if (c.a <= 0.0f) return;
  if (s.fillMethod == 3 && s.fill <= 0.0f) return;
  const glm::vec2 shapeLo = s.rect.min * e.scale + e.offset;
  const glm::vec2 shapeHi = s.rect.max * e.scale + e.offset;
  const glm::vec2 half = (shapeHi - shapeLo) * 0.5f;
  if (!(half.x > 0.0f && half.y > 0.0f)) return;
  // The quad drawn may be only the part of the shape that can show.
  const glm::vec2 lo = glm::max(shapeLo, glm::vec2(shapeLo.x, s.clipTop * e.scale + e.offset.y));
  const glm::vec2 hi = shapeHi;
  if (!(hi.y > lo.y)) return;
  const float radius = std::min(s.radius * e.scale, std::min(half.x, half.y));
  uint8_t kind = 0;
  if (s.mode == kTexturedMode) kind |= kTextured;
  if (s.mode == kGlyphMode) kind |= kGlyph;
  if (radius > 0.0f || s.stroke > 0.0f || s.soft * e.scale > 1.0f) kind |= kShape;
  if (s.fillMethod == 3 && s.fill < 1.0f) kind |= kRadial;
  // Solid plain quads that hide what is under them skip blending (a splash backdrop).
  if (kind == 0 && c.a >= 0.999f &&
      (!s.gradient ||
       std::min({s.corners[0].a, s.corners[1].a, s.corners[2].a, s.corners[3].a}) >= 0.999f))
    kind = kOpaque;
  if (kind & (kTextured | kGlyph)) {
    if (!s.texture) return;
  }
  c = fold(c);
  // One quad of the shape: [qlo, qhi] of it, drawn by `k`'s shader.
  auto emitQuad = [&](glm::vec2 qlo, glm::vec2 qhi, uint8_t k) {
    if (!(qhi.x > qlo.x && qhi.y > qlo.y)) return;
    // Quads of one kind and texture share a draw. A quad may join an earlier
    // batch of its kind when it overlaps nothing drawn since (the label of the
    // next button joins the labels before it): switching shaders is what costs.
    const GLuint texture = (k & (kTextured | kGlyph)) ? s.texture : 0;
    int target = -1;
    for (int j = static_cast<int>(batches_.size()) - 1; j >= 0; --j) {
      const Batch& b = batches_[size_t(j)];
      if (b.kind == k && b.texture == texture && b.folded == folded) {
        target = j;
        break;
      }
      if (b.lo.x < qhi.x && qlo.x < b.hi.x && b.lo.y < qhi.y && qlo.y < b.hi.y) break;
    }
    if (target < 0) {
      batches_.push_back(Batch{k, texture, folded, qlo, qhi, 0});
      target = static_cast<int>(batches_.size()) - 1;
    }
    Batch& batch = batches_[size_t(target)];
    batch.lo = glm::min(batch.lo, qlo);
    batch.hi = glm::max(batch.hi, qhi);
    ++batch.quads;
    Quad& quad = quads_.emplace_back();
    quad.batch = static_cast<uint32_t>(target);
    Vertex v{};
    v.hx = half.x;
    v.hy = half.y;
    v.color[0] = Byte(c.r);
    v.color[1] = Byte(c.g);
    v.color[2] = Byte(c.b);
    v.color[3] = Byte(c.a);
    v.radius = std::max(radius, 0.0f);
    v.fill = s.fill;
    v.stroke = s.stroke * e.scale;
    v.soft = std::max(s.soft * e.scale, 1.0f);
    const glm::vec2 corners[4] = {qlo, {qhi.x, qlo.y}, qhi, {qlo.x, qhi.y}};
    for (int q = 0; q < 4; ++q) {
      // Texture coordinates where this corner falls in the shape's.
      const glm::vec2 t = (corners[q] - shapeLo) / (shapeHi - shapeLo);
      const glm::vec2 uv = s.uv0 + (s.uv1 - s.uv0) * t;
      v.x = corners[q].x;
      v.y = corners[q].y;
      v.u = uv.x;
      v.v = uv.y;
      v.lx = corners[q].x - (shapeLo.x + half.x);
      v.ly = corners[q].y - (shapeLo.y + half.y);
      if (s.gradient) {
        glm::vec4 ck = fold(s.corners[q] * e.tint);
        ck.a *= e.alpha;
        for (int j = 0; j < 4; ++j) v.color[j] = Byte(ck[j]);
      }
      quad.v[q] = v;
    }
  };
  // Under the opaque panel drawn later, only the parts of a quad round it.
  auto emit = [&](glm::vec2 qlo, glm::vec2 qhi, uint8_t k) {
    const glm::vec2 h0 = glm::max(qlo, opaque_.min), h1 = glm::min(qhi, opaque_.max);
    if (!underOpaque_ || !(h1.x > h0.x && h1.y > h0.y)) return emitQuad(qlo, qhi, k);
    emitQuad(qlo, {qhi.x, h0.y}, k);
    emitQuad({qlo.x, h1.y}, qhi, k);
    emitQuad({qlo.x, h0.y}, {h0.x, h1.y}, k);
    emitQuad({h1.x, h0.y}, {qhi.x, h1.y}, k);
  };
  // A large filled rounded shape of one colour is worked out per pixel only
  // round its edge: inside, far enough from every corner's arc and edge's
  // soft ramp, it is plain (and opaque when it hides what is under it). Only
  // large ones: the five quads break the batches of small ones (a button, a
  // pill), which then cost more in draws than they save in pixels.
  constexpr float kSplitArea = 60000.0f;  // pixels inside, about a fifteenth of the screen
  const float soft = std::max(s.soft * e.scale, 1.0f);
  const float inset = radius * (1.0f - 0.70710678f) + soft;
  const glm::vec2 in0 = shapeLo + inset, in1 = shapeHi - inset;
  if (kind == kShape && s.stroke <= 0.0f && !s.gradient && in1.x - in0.x > 8.0f &&
      in1.y - in0.y > 8.0f && (in1.x - in0.x) * (in1.y - in0.y) >= kSplitArea && in0.y > lo.y) {
    emit(lo, {hi.x, in0.y}, kShape);              // top band, the corners in it
    emit({lo.x, in0.y}, {in0.x, in1.y}, kShape);  // left
    emit({in0.x, in0.y}, in1, c.a >= 0.999f ? uint8_t(kOpaque) : uint8_t(0));
    emit({in1.x, in0.y}, {hi.x, in1.y}, kShape);  // right
    emit({lo.x, in1.y}, hi, kShape);              // bottom band
    return;
  }
  emit(lo, hi, kind);
}

void UiRenderer::DrawSlider(const UiNode& n, const Effect& e) {
  const Slider& sl = *n.slider;
  const ScreenRect r = n.rect;
  const float h = r.size().y, w = r.size().x;
  if (!(h > 0.0f && w > 0.0f)) return;
  const float range = sl.maxValue - sl.minValue;
  // Equal limits would divide by zero, so the knob rests at the left end. With limits 0 and 10, a
  // value of 2.5 gives 0.25.
  const float t = range != 0.0f ? Clamp01((sl.value() - sl.minValue) / range) : 0.0f;
  // A copy, because the effect passed in is the cached one and children of this node read it too.
  Effect look = e;
  if (!sl.interactable) look.alpha *= 0.6f;
  const float trackH = std::max(6.0f * n.scale, h * 0.36f);
  const float cy = r.center().y;
  Shape track;
  track.rect = {{r.min.x, cy - trackH * 0.5f}, {r.max.x, cy + trackH * 0.5f}};
  track.radius = trackH * 0.5f;
  track.color = kNavy;
  Add(track, look);
  // The filled part is the track cut short by Add, so it keeps the rounded ends; at t 0 Add draws
  // nothing for it.
  Shape fill = track;
  fill.color = kGold;
  fill.fillMethod = 1;
  fill.fill = t;
  Add(fill, look);
  // A slider 40 high has a track of 14.4 and a knob of 36; the second term matters when the track
  // is at its minimum height.
  const float knob = std::max(h * 0.9f, trackH * 1.5f);
  // The knob's centre travels the full width, so at either end half of it hangs past the
  // rectangle.
  const glm::vec2 at{r.min.x + t * w, cy};
  Shape k;
  k.rect = {at - knob * 0.5f, at + knob * 0.5f};
  k.radius = knob * 0.5f;
  k.color = kWhite;
  Add(k, look);
  Shape ring = k;
  ring.color = kNavy;
  ring.stroke = std::max(2.0f, 3.0f * n.scale);
  Add(ring, look);
}

// Lays out a string through the reused noticeText_. The font size is in canvas units and Layout
// scales it. The text is laid out untinted because Add applies the effect's tint and alpha.
void UiRenderer::AddText(const std::string& text, const ScreenRect& rect, float fontSize,
                         float scale, const glm::vec4& color, const Effect& e) {
  noticeText_.text = text;
  noticeText_.fontSize = static_cast<int>(fontSize);
  noticeText_.color = color;
  noticeText_.wrap = true;
  glyphs_.clear();
  text_.Layout(noticeText_, rect, scale, glm::vec4(1.0f), glyphs_);
  for (const GlyphQuad& g : glyphs_) {
    Shape s;
    s.rect = {g.min, g.max};
    s.color = g.color;
    s.mode = kGlyphMode;
    s.texture = text_.atlas();
    s.uv0 = g.uv0;
    s.uv1 = g.uv1;
    Add(s, e);
  }
}

void UiRenderer::DrawNotices(World& world) {
  const Notices& notices = world.notices();
  const glm::vec2 screen(screen_);
  const float scale = CanvasScale({1280.0f, 720.0f}, screen, world.reading().uiScale());
  constexpr float kFont = kNoticeFontSize;
  const float pad = 18.0f * scale;

  // A notice to dismiss: the screen dimmed, a panel with the message and
  // what closes it.
  if (const Notice* n = notices.dismissable()) {
    const Effect e;
    Shape dim;
    dim.rect = {{0.0f, 0.0f}, screen};
    dim.color = {0.0f, 0.0f, 0.0f, 0.55f};
    Add(dim, e);
    const int px = static_cast<int>(std::lround(kFont * scale));
    const float width = std::min(screen.x * 0.7f, 820.0f * scale);
    const glm::vec2 m = text_.ok() ? text_.Measure(n->text, px, width - 2.0f * pad)
                                   : glm::vec2(width, float(px) * 2.0f);
    const float okHeight = 54.0f * scale;
    const float height = std::min(m.y + 3.0f * pad + okHeight + pad, screen.y * 0.9f);
    Shape panel;
    panel.rect = {screen * 0.5f - glm::vec2(width, height) * 0.5f,
                  screen * 0.5f + glm::vec2(width, height) * 0.5f};
    panel.radius = 20.0f * scale;
    panel.color = kNavy;
    panel.soft = 1.0f;
    Add(panel, e);
    Shape edge = panel;
    edge.color = kGold;
    edge.stroke = std::max(2.0f, 3.0f * scale);
    Add(edge, e);
    const ScreenRect message{panel.rect.min + glm::vec2(pad, pad * 1.5f),
                             {panel.rect.max.x - pad, panel.rect.max.y - okHeight - pad * 2.0f}};
    AddText(n->text, message, kFont, scale, kWhite, e);
    const float okWidth = std::min(width - 2.0f * pad, 420.0f * scale);
    Shape ok;
    ok.rect = {{screen.x * 0.5f - okWidth * 0.5f, panel.rect.max.y - pad - okHeight},
               {screen.x * 0.5f + okWidth * 0.5f, panel.rect.max.y - pad}};
    ok.radius = okHeight * 0.5f;
    ok.color = kGold;
    Add(ok, e);
    AddText("OK  (Enter, Esc or click)", ok.rect, 24.0f, scale, kNavy, e);
  }

  // Timed notices, over everything (a dismissable one included): pills where
  // the notice layout puts them, fading in and out.
  const auto& timed = notices.timed();
  PlaceNotices(timed, layout_, text_.ok() ? &text_.metrics() : nullptr, pills_);
  for (const NoticePill& p : pills_) {
    const Notice& n = timed[p.index];
    const float lived = notices.Age(n) * n.seconds;
    const float left = n.seconds - lived;
    Effect e;
    e.alpha = Clamp01(std::min(lived / 0.15f, left / 0.4f));
    Shape pill;
    pill.rect = p.rect;
    pill.radius = p.rect.size().y * 0.5f;
    pill.color = glm::vec4(glm::vec3(kNavy) * 0.8f, 0.92f);
    Add(pill, e);
    Shape edge = pill;
    edge.color = kGold;
    edge.stroke = std::max(2.0f, 2.5f * scale);
    Add(edge, e);
    AddText(n.text, p.text, kNoticeFontSize, scale, kWhite, e);
  }
}

void UiRenderer::Flush(RenderStats& stats) {
  if (quads_.empty()) return;
  // Quads in batch order, each batch's in the order they came.
  std::vector<size_t>& start = batchStart_;
  start.assign(batches_.size() + 1, 0);
  for (size_t b = 0; b < batches_.size(); ++b) start[b + 1] = start[b] + batches_[b].quads;
  vertices_.resize(quads_.size() * 4);
  for (const Quad& q : quads_) {
    Vertex* to = &vertices_[start[q.batch]++ * 4];
    for (int k = 0; k < 4; ++k) to[k] = q.v[k];
  }
  if (stats.countPixels)
    for (const Quad& q : quads_) {
      const glm::vec2 lo = glm::max(glm::vec2(q.v[0].x, q.v[0].y), glm::vec2(0.0f));
      const glm::vec2 hi = glm::min(glm::vec2(q.v[2].x, q.v[2].y), glm::vec2(screen_));
      if (hi.x > lo.x && hi.y > lo.y) stats.pixels[kUiPass] += double(hi.x - lo.x) * (hi.y - lo.y);
    }
  const size_t total = quads_.size();
  glBindVertexArray(buffers_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffers_.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  if (total > indexCapacity_) {
    indexCapacity_ = std::max<size_t>(total, indexCapacity_ * 2);
    std::vector<uint32_t> idx;
    idx.reserve(indexCapacity_ * 6);
    for (uint32_t q = 0; q < indexCapacity_; ++q)
      idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
  }
  glActiveTexture(GL_TEXTURE0);
  size_t first = 0;
  int bound = -1;
  for (const Batch& b : batches_) {
    const auto kind = static_cast<uint8_t>(b.kind & ~kOpaque);
    const Program& p = ProgramFor(kind);
    if (p.id) {
      if (int(b.kind) != bound) {
        if (b.kind & kOpaque)
          glDisable(GL_BLEND);
        else
          glEnable(GL_BLEND);
        glUseProgram(p.id);
        glUniform2f(p.screen, float(screen_.x), float(screen_.y));
        glUniform1i(p.tex, 0);
        bound = b.kind;
      }
      if (p.add >= 0) {
        const glm::vec3 add = b.folded ? cover_.add : glm::vec3(0.0f);
        glUniform3f(p.add, add.r, add.g, add.b);
      }
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
      stats.Add(static_cast<long long>(b.quads * 2));
    }
    first += b.quads;
  }
  quads_.clear();
  batches_.clear();
}

CoverFold UiRenderer::Prepare(World& world, glm::ivec2 size, const UiPointerRouter* router) {
  CoverFold cover;
  if (!ok_) return cover;
  screen_ = size;
  layout_.Build(world, glm::vec2(size));
  const std::vector<UiNode>& nodes = layout_.nodes();
  effects_.assign(nodes.size(), Effect{});
  // The last plain, square-cornered image over the whole screen, as it is drawn now.
  const glm::vec2 screen(size);
  for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
    const UiNode& n = nodes[size_t(i)];
    const Image* img = n.image;
    if (!img || n.button || n.text || n.slider || n.picker || !img->sprite.empty() ||
        img->cornerRadius > 0.0f || FillMethodOf(*img) != 0)
      continue;
    const Effect& e = EffectOf(i, router);
    const glm::vec2 lo = n.rect.min * e.scale + e.offset, hi = n.rect.max * e.scale + e.offset;
    if (lo.x > 0.0f || lo.y > 0.0f || hi.x < screen.x || hi.y < screen.y) continue;
    const glm::vec4 c = img->color * e.tint;
    const float a = std::clamp(c.a * e.alpha, 0.0f, 1.0f);
    if (a <= 0.0f) continue;
    cover.node = i;
    cover.keep = 1.0f - a;
    cover.add = glm::vec3(c) * a;
    break;
  }
  FindOpaqueCover(router);
  return cover;
}

void UiRenderer::FindOpaqueCover(const UiPointerRouter* router) {
  opaque_ = {};
  // Smaller than this, leaving the 3D out under it would not pay for the
  // bands the 3D is then drawn in.
  const float worth = 0.04f * float(screen_.x) * float(screen_.y);
  float best = worth;
  const std::vector<UiNode>& nodes = layout_.nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const UiNode& n = nodes[i];
    const Image* img = n.image;
    if (!img || n.slider || n.picker || !img->sprite.empty() || FillMethodOf(*img) != 0) continue;
    const Effect& e = EffectOf(static_cast<int>(i), router);
    if (img->color.a * e.tint.a * e.alpha < 1.0f) continue;
    // Inside the pixel of the edge's smoothing and the round corners: the
    // wider of the two crosses the corners leave.
    glm::vec2 lo = n.rect.min * e.scale + e.offset + 1.0f, hi = n.rect.max * e.scale + e.offset - 1.0f;
    const float r = img->cornerRadius * n.scale * e.scale;
    const glm::vec2 size = hi - lo;
    const float wide = size.x * (size.y - 2.0f * r), tall = (size.x - 2.0f * r) * size.y;
    if (wide >= tall) {
      lo.y += r;
      hi.y -= r;
    } else {
      lo.x += r;
      hi.x -= r;
    }
    const float area = std::max(hi.x - lo.x, 0.0f) * std::max(hi.y - lo.y, 0.0f);
    if (area <= best) continue;
    best = area;
    opaque_ = {static_cast<int>(i), lo, hi};
  }
}

void UiRenderer::Draw(World& world, const UiPointerRouter* router, RenderStats& stats,
                      const CoverFold& cover) {
  if (!ok_) return;
  stats_ = &stats;
  const glm::ivec2 size = screen_;
  const std::vector<UiNode>& nodes = layout_.nodes();
  const Notices& notices = world.notices();
  if (nodes.empty() && notices.timed().empty() && !notices.dismissable()) return;
  text_.BeginFrame();
  cover_ = cover;
  folding_ = cover.on();

  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The frame's alpha stays opaque: screenshots read it back as it is shown.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

  for (size_t i = 0; i < nodes.size(); ++i) {
    if (folding_ && static_cast<int>(i) == cover.node) {
      folding_ = false;  // the cover's work is done; what follows draws over it as usual
      continue;
    }
    const UiNode& n = nodes[i];
    const Effect& e = EffectOf(static_cast<int>(i), router);
    if (e.alpha <= 0.0f) continue;
    underOpaque_ = static_cast<int>(i) < opaque_.node;
    if (underOpaque_) {
      // Wholly under the opaque panel drawn later (with room for a shadow or a glyph's outline).
      const float margin = 12.0f * n.scale;
      if (opaque_.Hides((n.rect.min - margin) * e.scale + e.offset,
                        (n.rect.max + margin) * e.scale + e.offset))
        continue;
    }
    if (const Image* img = n.image) {
      Shape s;
      s.rect = n.rect;
      s.color = img->color;
      s.radius = img->cornerRadius * n.scale;
      s.fillMethod = FillMethodOf(*img);
      s.fill = img->fillAmount();
      if (!img->sprite.empty()) {
        s.texture = textures_.Get(img->sprite);
        s.mode = s.texture ? kTexturedMode : kSolidMode;
      }
      // Buttons stand off the page a little.
      if (n.button && img->color.a > 0.9f && s.fillMethod == 0) {
        Shape shadow = s;
        shadow.mode = kSolidMode;
        shadow.color = {0.0f, 0.05f, 0.15f, 0.28f};
        shadow.rect.min += glm::vec2(0.0f, 4.0f * n.scale);
        shadow.rect.max += glm::vec2(0.0f, 5.0f * n.scale);
        shadow.soft = 6.0f * n.scale;
        // Only the edge below the button shows; the rest would be filled for nothing.
        shadow.clipTop = n.rect.max.y - s.radius - shadow.soft;
        Add(shadow, e);
      }
      Add(s, e);
    }
    if (n.slider && n.object->transform().childCount() == 0) DrawSlider(n, e);
    if (n.picker) DrawColorPicker(n, e);
    if (n.text && !n.text->text.empty()) {
      glyphs_.clear();
      text_.Layout(*n.text, n.rect, n.scale, glm::vec4(1.0f), glyphs_, n.textGrow);
      for (const GlyphQuad& g : glyphs_) {
        Shape s;
        s.rect = {g.min, g.max};
        s.color = g.color;
        s.mode = kGlyphMode;
        s.texture = text_.atlas();
        s.uv0 = g.uv0;
        s.uv1 = g.uv1;
        Add(s, e);
      }
    }
  }
  underOpaque_ = false;
  if (router) {
    if (const Button* b = router->focused(layout_)) {
      const int i = layout_.Find(&b->gameObject());
      if (i >= 0) {
        const UiNode& n = nodes[static_cast<size_t>(i)];
        const float pad = 6.0f * n.scale;
        Shape ring;
        ring.rect = {n.rect.min - pad, n.rect.max + pad};
        ring.radius = (n.image ? n.image->cornerRadius * n.scale : 0.0f) + pad;
        ring.stroke = std::max(3.0f, 4.0f * n.scale);
        ring.color = kCream;
        Add(ring, EffectOf(i, router));
      }
    }
  }
  DrawNotices(world);
  Flush(stats);
  glBindVertexArray(0);
  stats_ = nullptr;
}

}  // namespace sky::device
