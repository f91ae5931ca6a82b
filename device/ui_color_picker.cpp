// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the colour picker: the same layout its pointer handling uses
// (ColorPickerLayout), gradients from corner colours, the hex field with its
// selection and caret.
#include <algorithm>
#include <cmath>

#include "device/ui_renderer.h"
#include "platform/color_picker.h"
#include "platform/ui.h"

namespace sky::device {
namespace {

// Paints one colour picker as shapes handed to UiRenderer::Add, which applies the widget's effect
// and batches them. DrawColorPicker builds a PickerPainter for a single call; it takes the layout
// and the current colour once, then draws the parts in turn. Later shapes cover earlier ones, so a
// part is drawn from back to front, its focus ring first. Label borrows the renderer's scratch
// text and glyph list, which the notices use too.
constexpr glm::vec4 kNavy{0.106f, 0.227f, 0.420f, 1.0f};
constexpr glm::vec4 kDark{0.05f, 0.11f, 0.22f, 1.0f};
constexpr glm::vec4 kGold{1.0f, 0.784f, 0.239f, 1.0f};
constexpr glm::vec4 kCream{1.0f, 0.886f, 0.478f, 1.0f};
constexpr glm::vec4 kRed{0.9f, 0.25f, 0.22f, 1.0f};
constexpr glm::vec4 kWhite{1.0f};

glm::vec4 Hue(float h) {
  return {HsvToRgb(h, 1.0f, 1.0f), 1.0f};
}

ScreenRect Grow(const ScreenRect& r, float by) {
  return {r.min - by, r.max + by};
}

}  // namespace

// Draws one picker, part by part, on the renderer's shape list.
class PickerPainter {
  using Shape = UiRenderer::Shape;
  using Effect = UiRenderer::Effect;

 public:
  PickerPainter(UiRenderer& r, const UiNode& n, const Effect& e)
      : r_(r),
        n_(n),
        e_(e),
        p_(*n.picker),
        s_(n.scale),
        l_(ColorPickerLayout::Of(n.rect, s_, p_.showAlpha, p_.presets.size())),
        now_(p_.color()),
        ring_(std::max(2.0f, 2.5f * s_)),
        corner_(6.0f * s_) {}

  void Draw() {
    Box();
    HueStrip();
    Channels();
    Swatches();
    HexField();
  }

 private:
  // A stroke above zero leaves only a band that wide just inside the edge. A radius of half the
  // side turns a square into a circle, which makes the round handles.
  void Solid(const ScreenRect& r, const glm::vec4& c, float radius = 0.0f, float stroke = 0.0f) {
    Shape sh;
    sh.rect = r;
    sh.color = c;
    sh.radius = radius;
    sh.stroke = stroke;
    r_.Add(sh, e_);
  }
  // Corners run clockwise from the top left, the order in which Add gives them to its vertices.
  void Gradient(const ScreenRect& r, glm::vec4 tl, glm::vec4 tr, glm::vec4 br, glm::vec4 bl,
                float radius = 0.0f) {
    Shape sh;
    sh.rect = r;
    sh.gradient = true;
    sh.corners[0] = tl;
    sh.corners[1] = tr;
    sh.corners[2] = br;
    sh.corners[3] = bl;
    sh.radius = radius;
    r_.Add(sh, e_);
  }
  void Label(const std::string& text, const ScreenRect& r, float size, const glm::vec4& c,
             const char* align) {
    Text& t = r_.noticeText_;
    t.text = text;
    t.fontSize = static_cast<int>(size);
    t.color = c;
    t.wrap = false;
    t.alignment = align;
    r_.glyphs_.clear();
    r_.text_.Layout(t, r, s_, glm::vec4(1.0f), r_.glyphs_);
    // AddText sets the wrap but not the alignment of this shared text, so a left or right kept
    // here would shift the next notice.
    t.alignment = "center";
    t.wrap = true;
    for (const GlyphQuad& g : r_.glyphs_) {
      Shape sh;
      sh.rect = {g.min, g.max};
      sh.color = g.color;
      sh.mode = UiRenderer::kGlyphMode;
      sh.texture = r_.text_.atlas();
      sh.uv0 = g.uv0;
      sh.uv1 = g.uv1;
      r_.Add(sh, e_);
    }
  }
  // The radius grows with the rectangle, so the ring stays parallel to a rounded corner: 6 + 5 =
  // 11 at scale 1.
  void FocusRing(ColorPicker::Part part, const ScreenRect& r) {
    if (p_.focusPart() == part) Solid(Grow(r, 5.0f * s_), kCream, corner_ + 5.0f * s_, ring_);
  }
  // A little checker board under colours that may be see-through.
  void Checker(const ScreenRect& r) {
    const float cell = std::max(4.0f, 8.0f * s_);
    Solid(r, glm::vec4(0.85f, 0.85f, 0.85f, 1.0f));
    int row = 0;
    for (float y = r.min.y; y < r.max.y; y += cell, ++row) {
      // Starting from the row's parity shifts the dark cells by one each row: row 0 fills cells 1
      // and 3, row 1 fills 0 and 2.
      int col = row & 1;
      for (float x = r.min.x; x < r.max.x; x += cell, ++col)
        if (col & 1)
          Solid({{x, y}, {std::min(x + cell, r.max.x), std::min(y + cell, r.max.y)}},
                glm::vec4(0.6f, 0.6f, 0.6f, 1.0f));
    }
  }

  // The saturation-value box: white to the pure hue across, then black rising from below.
  void Box() {
    FocusRing(ColorPicker::Part::Box, l_.box);
    const glm::vec4 hue = Hue(p_.hue());
    // Two layers, because each varies along one axis only and so blends evenly across the quad's
    // two triangles. For red at saturation 0.5 and value 0.5 the first gives (1, 0.5, 0.5), and
    // half-opaque black over it gives (0.5, 0.25, 0.25), the colour wanted.
    Gradient(l_.box, kWhite, hue, hue, kWhite);
    Gradient(l_.box, glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0, 0, 0, 1),
             glm::vec4(0, 0, 0, 1));
    const glm::vec2 at{l_.box.min.x + p_.saturation() * l_.box.size().x,
                       l_.box.min.y + (1.0f - p_.value()) * l_.box.size().y};
    const float r = 9.0f * s_;
    // Two rings keep the marker visible on light and dark colours; the white one leaves a single
    // dark pixel outside it.
    Solid({at - r, at + r}, glm::vec4(0, 0, 0, 0.7f), r, ring_ + 1.0f);
    Solid({at - (r - 1.0f), at + (r - 1.0f)}, kWhite, r - 1.0f, ring_);
  }

  // The hue strip, red at the top round to red at the bottom.
  void HueStrip() {
    FocusRing(ColorPicker::Part::Hue, l_.hue);
    // Within each sixth of the circle only one RGB channel changes, and linearly, so blending the
    // two end colours gives the exact hues between them.
    for (int i = 0; i < 6; ++i) {
      const float y0 = l_.hue.min.y + l_.hue.size().y * float(i) / 6.0f;
      const float y1 = l_.hue.min.y + l_.hue.size().y * float(i + 1) / 6.0f;
      const glm::vec4 a = Hue(float(i) / 6.0f), b = Hue(float(i + 1) / 6.0f);
      Gradient({{l_.hue.min.x, y0}, {l_.hue.max.x, y1}}, a, a, b, b);
    }
    const float y = l_.hue.min.y + p_.hue() * l_.hue.size().y;
    const float h = 4.0f * s_;
    Solid({{l_.hue.min.x - 3.0f * s_, y - h}, {l_.hue.max.x + 3.0f * s_, y + h}}, kWhite, h, ring_);
  }

  // A slider per channel, shaded from none of the channel to all of it.
  void Channels() {
    static const char* kLetters[4] = {"R", "G", "B", "A"};
    for (int c = 0; c < (p_.showAlpha ? 4 : 3); ++c) {
      const ScreenRect& r = l_.channels[c];
      // Needs the channel parts to follow Red in the enum in the order of kLetters.
      const auto part =
          static_cast<ColorPicker::Part>(static_cast<int>(ColorPicker::Part::Red) + c);
      FocusRing(part, r);
      const ScreenRect letter{{n_.rect.min.x, r.min.y}, {r.min.x - 4.0f * s_, r.max.y}};
      Label(kLetters[c], letter, 24.0f, kWhite, "right");
      // The other channels keep their present values: with (0.8, 0.4, 0.2) the red slider runs
      // from (0, 0.4, 0.2) to (1, 0.4, 0.2).
      glm::vec4 lo = now_, hi = now_;
      lo[c] = 0.0f;
      hi[c] = 1.0f;
      // Colour sliders are opaque whatever the current alpha; the alpha slider runs from clear to
      // solid, hence the checker under it.
      if (c < 3) {
        lo.a = hi.a = 1.0f;
      } else {
        Checker(r);
      }
      const float radius = r.size().y * 0.5f;
      Gradient(r, lo, hi, hi, lo, radius);
      Solid(r, glm::vec4(0, 0, 0, 0.5f), radius, std::max(1.0f, 1.5f * s_));
      const glm::vec2 at{r.min.x + now_[c] * r.size().x, r.center().y};
      const float k = r.size().y * 0.62f;
      Solid({at - k, at + k}, kWhite, k);
      Solid({at - k, at + k}, kNavy, k, ring_);
    }
  }

  void Swatches() {
    for (size_t i = 0; i < l_.presets.size(); ++i) {
      const ScreenRect& r = l_.presets[i];
      if (p_.focusPart() == ColorPicker::Part::Presets && static_cast<int>(i) == p_.presetCursor())
        Solid(Grow(r, 4.0f * s_), kCream, corner_ + 4.0f * s_, ring_);
      // The preset's alpha is dropped, so a see-through one shows at full strength.
      Solid(r, glm::vec4(glm::vec3(p_.presets[i]), 1.0f), corner_);
      Solid(r, glm::vec4(0, 0, 0, 0.35f), corner_, std::max(1.0f, 1.5f * s_));
    }
  }

  // The current colour, and the hex field beside it with its selection and caret.
  void HexField() {
    if (p_.showAlpha) Checker(l_.current);
    Solid(l_.current, now_, corner_);
    Solid(l_.current, kWhite, corner_, ring_);
    FocusRing(ColorPicker::Part::Hex, l_.hex);
    Solid(l_.hex, kDark, corner_);
    const glm::vec4 edge = p_.hexRejected()  ? kRed
                           : p_.editingHex() ? kGold
                                             : glm::vec4(1, 1, 1, 0.5f);
    Solid(l_.hex, edge, corner_, p_.editingHex() ? ring_ : std::max(1.0f, 1.5f * s_));
    const float padX = 12.0f * s_;
    const ScreenRect textRect{{l_.hex.min.x + padX, l_.hex.min.y},
                              {l_.hex.max.x - padX, l_.hex.max.y}};
    const float fontSize = 30.0f;
    const int px = static_cast<int>(std::lround(fontSize * s_));
    // Without a font Measure returns zero, which would put caret and selection at the left edge.
    if (p_.editingHex() && r_.text_.ok()) {
      const std::string& t = p_.hexText();
      // The x position in front of character i, from the measured width of the text before it. The
      // index counts bytes, one per hex digit, and the huge width limit prevents wrapping.
      auto xAt = [&](int i) {
        return textRect.min.x +
               (i > 0 ? r_.text_.Measure(t.substr(0, size_t(i)), px, 1e6f).x : 0.0f);
      };
      const float mid = l_.hex.center().y, half = float(px) * 0.62f;
      if (p_.selectionEnd() > p_.selectionStart())
        Solid({{xAt(p_.selectionStart()), mid - half}, {xAt(p_.selectionEnd()), mid + half}},
              glm::vec4(0.12f, 0.39f, 0.84f, 1.0f));
      const float x = xAt(p_.caret());
      Solid({{x, mid - half}, {x + std::max(2.0f, 2.0f * s_), mid + half}}, kGold);
    }
    // Drawn last so the digits lie over the selection.
    Label(p_.hexText(), textRect, fontSize, p_.hexRejected() ? kRed : kWhite, "left");
  }

  // Members initialise in this order: l_ needs p_ and s_, now_ needs p_, and ring_ and corner_
  // need s_, so keep those two ahead.
  UiRenderer& r_;
  const UiNode& n_;
  const Effect& e_;
  const ColorPicker& p_;
  const float s_;
  const ColorPickerLayout l_;
  const glm::vec4 now_;
  const float ring_, corner_;
};

void UiRenderer::DrawColorPicker(const UiNode& n, const Effect& e) {
  PickerPainter(*this, n, e).Draw();
}

}  // namespace sky::device
