// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph atlas, line breaking and alignment.
#include "device/text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/log.h"
#include "platform/ui.h"

namespace sky::device {
namespace {

// Turns strings into textured quads. Layout gets size and lines from the text fit, walks a pen
// along each line and asks GetGlyph for every code point; on a miss GetGlyph rasterises it, crops
// it to the ink and has Place pack it into the one-channel atlas. Once the atlas overflows, the
// next BeginFrame forgets all glyphs. It must run before a frame's first Layout, since quads
// already handed out keep pointing at their old atlas places.
constexpr int kAtlasSize = 2048;

// The outline gets bits 32 to 39, so keys stay distinct while it is between 0 and 255; a larger
// one would spill into the size.
uint64_t GlyphKey(int size, int outline, char32_t cp) {
  return (static_cast<uint64_t>(size) << 40) | (static_cast<uint64_t>(outline) << 32) | cp;
}

}  // namespace

TextRenderer::~TextRenderer() {
  if (atlas_) glDeleteTextures(1, &atlas_);
}

bool TextRenderer::Open(const std::string& fontPath) {
  if (!metrics_.Open(fontPath)) return false;
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  std::vector<uint8_t> zero(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               zero.data());
  // Glyphs are drawn pixel for pixel, so the nearest texel is exact (and cheaper to sample).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void TextRenderer::BeginFrame() {
  if (!full_) return;
  // Everything is laid out again from scratch; texts drawn this frame bring their glyphs back.
  glyphs_.clear();
  // The old texels are not wiped: a glyph's coordinates span only texels its own upload wrote.
  shelf_ = {1, 1};
  shelfHeight_ = 0;
  full_ = false;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph, with a texel between
// neighbours. A 20 wide glyph at x = 2030 would need 2051 texels, so it starts a new shelf at x =
// 1.
bool TextRenderer::Place(const uint8_t* alpha, int w, int h, int stride, Glyph& g) {
  if (shelf_.x + w + 1 > kAtlasSize) {
    shelf_ = {1, shelf_.y + shelfHeight_ + 1};
    shelfHeight_ = 0;
  }
  // The width test catches a glyph too wide even for an empty shelf: 1 + 2047 + 1 is over 2048.
  if (shelf_.y + h + 1 > kAtlasSize || w + 2 > kAtlasSize) {
    full_ = true;
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows of the crop lie `stride` pixels apart in the full cell, so no packed copy is needed. The
  // reset to 0 below matters, as other uploads set only the alignment and expect tight rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
  glTexSubImage2D(GL_TEXTURE_2D, 0, shelf_.x, shelf_.y, w, h, GL_RED, GL_UNSIGNED_BYTE, alpha);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  const float inv = 1.0f / kAtlasSize;
  g.uv0 = glm::vec2(shelf_) * inv;
  g.uv1 = glm::vec2(shelf_ + glm::ivec2(w, h)) * inv;
  shelf_.x += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

// The entry is inserted before rasterising, so a glyph that fails or has no ink is cached as
// undrawn and not tried again until the cache is cleared. The returned reference survives later
// insertions, but not that clear.
const TextRenderer::Glyph& TextRenderer::GetGlyph(int size, int outline, char32_t cp) {
  const uint64_t key = GlyphKey(size, outline, cp);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph& g = glyphs_[key];
  TTF_Font* f = metrics_.FontFor(size, outline, cp);
  if (!f) return g;
  // The key was made from the requested code point, so later lookups still hit when another is
  // drawn in its place.
  cp = metrics_.Drawn(size, cp);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
  if (!s) return g;
  // Crop the line-high cell to the ink, kept as one alpha byte per pixel.
  SDL_LockSurface(s);
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  std::vector<uint8_t> alpha(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                        static_cast<ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const uint8_t a = static_cast<uint8_t>(row[x] >> 24);  // ARGB8888
      alpha[static_cast<size_t>(y * s->w + x)] = a;
      if (a) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  SDL_UnlockSurface(s);
  const int cellW = s->w;
  SDL_FreeSurface(s);
  if (x1 < 0) return g;  // blank, like a space
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  // An outlined cell starts `outline` pixels up and left of the plain one.
  g.offset = {std::min(0, minx) + x0 - outline, y0 - outline};
  g.size = {w, h};
  // With x0 = 2, y0 = 3 and a 10 wide cell the crop starts at byte 32.
  g.drawn = Place(alpha.data() + y0 * cellW + x0, w, h, cellW, g);
  return g;
}

// Overwrites the same fit_ that Layout reads, so it must not be called in the middle of a layout.
glm::vec2 TextRenderer::Measure(const std::string& text, int size, float maxWidth) {
  if (!ok()) return glm::vec2(0.0f);
  return MeasureText(text, size, maxWidth, metrics_, fit_);
}

void TextRenderer::Layout(const Text& text, const ScreenRect& rect, float scale,
                          const glm::vec4& tint, std::vector<GlyphQuad>& out, float grow) {
  if (!ok() || text.text.empty()) return;
  FitText(text, rect, scale, metrics_, fit_, grow);
  const int size = fit_.pixelSize;
  if (size == 0 || !metrics_.Font(size)) return;
  const int outline = fit_.outline;
  const std::vector<char32_t>& cps = fit_.codePoints;

  const int lineSkip = fit_.lineSkip;
  const float total = fit_.height();
  // A whole-pixel top keeps texels on pixels: a centre at 100 and a height of 33 give 83.5,
  // rounded to 84.
  const float top = std::round(rect.center().y - total * 0.5f);
  const TextAlign align = text.align();
  const glm::vec4 fill = text.color * tint;
  const glm::vec4 edge = text.outlineColor * glm::vec4(1, 1, 1, fill.a) * tint;

  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    const int o = pass == 0 ? outline : 0;
    for (size_t li = 0; li < fit_.lines.size(); ++li) {
      const TextFit::Line& line = fit_.lines[li];
      float x = rect.min.x;
      if (align == TextAlign::Center)
        x = rect.center().x - float(line.width) * 0.5f;
      else if (align == TextAlign::Right)
        x = rect.max.x - float(line.width);
      int pen = static_cast<int>(std::lround(x));
      const int lineTop = static_cast<int>(top) + lineSkip * static_cast<int>(li);
      for (size_t i = line.begin; i < line.end; ++i) {
        const char32_t cp = cps[i];
        if (i > line.begin) pen += metrics_.Kerning(size, cps[i - 1], cp);
        const Glyph& g = GetGlyph(size, o, cp);
        if (g.drawn) {
          const glm::vec2 at(float(pen + g.offset.x), float(lineTop + g.offset.y));
          out.push_back(GlyphQuad{at, at + glm::vec2(g.size), g.uv0, g.uv1, o ? edge : fill});
        }
        // Runs for undrawn glyphs too, so a space keeps its width. It takes no outline, which
        // keeps the pens of both passes in step.
        pen += metrics_.Advance(size, cp);
      }
    }
  }
}

}  // namespace sky::device
