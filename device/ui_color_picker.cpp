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

// Draws one colour picker node as layered shapes, reading the picker's state and placing its parts
// by ColorPickerLayout. Small local helpers build filled boxes, gradients, checkers, focus rings
// and text, and pass them to Add in back-to-front order: a part's focus ring comes first, then its
// body, then its marker. Text borrows the renderer's noticeText_ and glyphs_, which the notices
// use as well.
constexpr glm::vec4 kNavy{0.106f, 0.227f, 0.420f, 1.0f};
constexpr glm::vec4 kDark{0.05f, 0.11f, 0.22f, 1.0f};
constexpr glm::vec4 kGold{1.0f, 0.784f, 0.239f, 1.0f};
constexpr glm::vec4 kCream{1.0f, 0.886f, 0.478f, 1.0f};
constexpr glm::vec4 kRed{0.9f, 0.25f, 0.22f, 1.0f};
constexpr glm::vec4 kWhite{1.0f};

glm::vec4 Hue(float h) {
  return {HsvToRgb(h, 1.0f, 1.0f), 1.0f};
}

// Each side moves outward, so the width and height grow by twice the amount.
ScreenRect Grow(const ScreenRect& r, float by) {
  return {r.min - by, r.max + by};
}

}  // namespace

void UiRenderer::DrawColorPicker(const UiNode& n, const Effect& e) {
  const ColorPicker& p = *n.picker;
  const float s = n.scale;
  const ColorPickerLayout l = ColorPickerLayout::Of(n.rect, s, p.showAlpha, p.presets.size());
  const glm::vec4 now = p.color();
  // Thin lines keep at least two pixels: a scale of 0.5 would give 1.25 and is raised to 2, while
  // a scale of 2 gives 5.
  const float ring = std::max(2.0f, 2.5f * s);
  const float corner = 6.0f * s;

  // A stroke of zero fills the box; a positive one leaves a band of that width just inside its
  // edge.
  auto solid = [&](const ScreenRect& r, const glm::vec4& c, float radius = 0.0f,
                   float stroke = 0.0f) {
    Shape sh;
    sh.rect = r;
    sh.color = c;
    sh.radius = radius;
    sh.stroke = stroke;
    Add(sh, e);
  };
  // Corners go clockwise from the top left, the order in which Add lays out its vertices.
  auto gradient = [&](const ScreenRect& r, glm::vec4 tl, glm::vec4 tr, glm::vec4 br, glm::vec4 bl,
                      float radius = 0.0f) {
    Shape sh;
    sh.rect = r;
    sh.gradient = true;
    sh.corners[0] = tl;
    sh.corners[1] = tr;
    sh.corners[2] = br;
    sh.corners[3] = bl;
    sh.radius = radius;
    Add(sh, e);
  };
  // The size is in canvas units; Layout applies the scale s.
  auto label = [&](const std::string& text, const ScreenRect& r, float size, const glm::vec4& c,
                   const char* align) {
    noticeText_.text = text;
    noticeText_.fontSize = static_cast<int>(size);
    noticeText_.color = c;
    noticeText_.wrap = false;
    noticeText_.alignment = align;
    glyphs_.clear();
    text_.Layout(noticeText_, r, s, glm::vec4(1.0f), glyphs_);
    // AddText sets wrap itself but not the alignment, so a leftover "left" or "right" would shift
    // the notices drawn later in the frame.
    noticeText_.alignment = "center";
    noticeText_.wrap = true;
    for (const GlyphQuad& g : glyphs_) {
      Shape sh;
      sh.rect = {g.min, g.max};
      sh.color = g.color;
      sh.mode = kGlyphMode;
      sh.texture = text_.atlas();
      sh.uv0 = g.uv0;
      sh.uv1 = g.uv1;
      Add(sh, e);
    }
  };
  auto focusRing = [&](ColorPicker::Part part, const ScreenRect& r) {
    if (p.focusPart() == part) solid(Grow(r, 5.0f * s), kCream, corner + 5.0f * s, ring);
  };
  // A little checker board under colours that may be see-through.
  auto checker = [&](const ScreenRect& r) {
    const float cell = std::max(4.0f, 8.0f * s);
    solid(r, glm::vec4(0.85f, 0.85f, 0.85f, 1.0f));
    int row = 0;
    for (float y = r.min.y; y < r.max.y; y += cell, ++row) {
      // Starting the column count at the row's parity shifts alternate rows by one cell, which
      // makes the board.
      int col = row & 1;
      for (float x = r.min.x; x < r.max.x; x += cell, ++col)
        if (col & 1)
          solid({{x, y}, {std::min(x + cell, r.max.x), std::min(y + cell, r.max.y)}},
                glm::vec4(0.6f, 0.6f, 0.6f, 1.0f));
    }
  };

  // The saturation-value box: white to the pure hue across, then black rising from below.
  focusRing(ColorPicker::Part::Box, l.box);
  const glm::vec4 hue = Hue(p.hue());
  // The two layers together give the HSV colour: halfway down, black covers half and leaves value
  // 0.5. Each gradient runs along one axis, so the quad's two triangles meet without a crease.
  gradient(l.box, kWhite, hue, hue, kWhite);
  gradient(l.box, glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1));
  {
    // Value is 1 at the top while y points down: saturation 0.25 and value 0.75 put the marker a
    // quarter across and a quarter down.
    const glm::vec2 at{l.box.min.x + p.saturation() * l.box.size().x,
                       l.box.min.y + (1.0f - p.value()) * l.box.size().y};
    const float r = 9.0f * s;
    // The dark ring lies under a white one a pixel smaller, so the marker shows on both light and
    // dark colours.
    solid({at - r, at + r}, glm::vec4(0, 0, 0, 0.7f), r, ring + 1.0f);
    solid({at - (r - 1.0f), at + (r - 1.0f)}, kWhite, r - 1.0f, ring);
  }

  // The hue strip, red at the top round to red at the bottom.
  focusRing(ColorPicker::Part::Hue, l.hue);
  // Between sixths of the circle RGB changes linearly with hue, so six bands with blended corners
  // match the true colours. Band 1 runs from yellow at 1/6 to green at 2/6.
  for (int i = 0; i < 6; ++i) {
    const float y0 = l.hue.min.y + l.hue.size().y * float(i) / 6.0f;
    const float y1 = l.hue.min.y + l.hue.size().y * float(i + 1) / 6.0f;
    const glm::vec4 a = Hue(float(i) / 6.0f), b = Hue(float(i + 1) / 6.0f);
    gradient({{l.hue.min.x, y0}, {l.hue.max.x, y1}}, a, a, b, b);
  }
  {
    const float y = l.hue.min.y + p.hue() * l.hue.size().y;
    const float h = 4.0f * s;
    solid({{l.hue.min.x - 3.0f * s, y - h}, {l.hue.max.x + 3.0f * s, y + h}}, kWhite, h, ring);
  }

  // A slider per channel, shaded from none of the channel to all of it.
  static const char* kLetters[4] = {"R", "G", "B", "A"};
  for (int c = 0; c < (p.showAlpha ? 4 : 3); ++c) {
    const ScreenRect& r = l.channels[c];
    // Relies on the parts for red, green, blue and alpha being consecutive in the enum, in the
    // order of kLetters.
    const auto part = static_cast<ColorPicker::Part>(static_cast<int>(ColorPicker::Part::Red) + c);
    focusRing(part, r);
    const ScreenRect letter{{n.rect.min.x, r.min.y}, {r.min.x - 4.0f * s, r.max.y}};
    label(kLetters[c], letter, 24.0f, kWhite, "right");
    glm::vec4 lo = now, hi = now;
    lo[c] = 0.0f;
    hi[c] = 1.0f;
    if (c < 3) {
      // Colour sliders are shown opaque; otherwise they would fade out along with a low alpha.
      lo.a = hi.a = 1.0f;
    } else {
      checker(r);
    }
    const float radius = r.size().y * 0.5f;
    gradient(r, lo, hi, hi, lo, radius);
    solid(r, glm::vec4(0, 0, 0, 0.5f), radius, std::max(1.0f, 1.5f * s));
    const glm::vec2 at{r.min.x + now[c] * r.size().x, r.center().y};
    // A radius above half the bar's height lets the knob stand out: a bar 20 high gets one 24.8
    // across.
    const float k = r.size().y * 0.62f;
    solid({at - k, at + k}, kWhite, k);
    solid({at - k, at + k}, kNavy, k, ring);
  }

  // The swatches.
  for (size_t i = 0; i < l.presets.size(); ++i) {
    const ScreenRect& r = l.presets[i];
    if (p.focusPart() == ColorPicker::Part::Presets && static_cast<int>(i) == p.presetCursor())
      solid(Grow(r, 4.0f * s), kCream, corner + 4.0f * s, ring);
    // Swatches drop the preset's alpha.
    solid(r, glm::vec4(glm::vec3(p.presets[i]), 1.0f), corner);
    solid(r, glm::vec4(0, 0, 0, 0.35f), corner, std::max(1.0f, 1.5f * s));
  }

  // The current colour, and the hex field beside it.
  if (p.showAlpha) checker(l.current);
  solid(l.current, now, corner);
  solid(l.current, kWhite, corner, ring);
  focusRing(ColorPicker::Part::Hex, l.hex);
  solid(l.hex, kDark, corner);
  // A rejected entry shows red even while the field is being edited.
  const glm::vec4 edge = p.hexRejected() ? kRed : p.editingHex() ? kGold : glm::vec4(1, 1, 1, 0.5f);
  solid(l.hex, edge, corner, p.editingHex() ? ring : std::max(1.0f, 1.5f * s));
  const float padX = 12.0f * s;
  const ScreenRect textRect{{l.hex.min.x + padX, l.hex.min.y}, {l.hex.max.x - padX, l.hex.max.y}};
  const float fontSize = 30.0f;
  // Measure takes pixels where label takes canvas units, so the scale is applied here: 30 at scale
  // 1.5 is 45.
  const int px = static_cast<int>(std::lround(fontSize * s));
  if (p.editingHex() && text_.ok()) {
    const std::string& t = p.hexText();
    // The x of a caret position is the width of the text before it; position 0 is the left edge.
    // The huge width limit keeps the text on one line.
    auto xAt = [&](int i) {
      return textRect.min.x + (i > 0 ? text_.Measure(t.substr(0, size_t(i)), px, 1e6f).x : 0.0f);
    };
    const float mid = l.hex.center().y, half = float(px) * 0.62f;
    // Selection and caret go in before the text, so the characters are drawn on top of them.
    if (p.selectionEnd() > p.selectionStart())
      solid({{xAt(p.selectionStart()), mid - half}, {xAt(p.selectionEnd()), mid + half}},
            glm::vec4(0.12f, 0.39f, 0.84f, 1.0f));
    const float x = xAt(p.caret());
    solid({{x, mid - half}, {x + std::max(2.0f, 2.0f * s), mid + half}}, kGold);
  }
  label(p.hexText(), textRect, fontSize, p.hexRejected() ? kRed : kWhite, "left");
}

}  // namespace sky::device
