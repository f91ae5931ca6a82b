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

constexpr int kAtlasSize = 2048;
constexpr int kMaxPixelSize = 400;
constexpr int kMaxOutline = 24;

uint64_t GlyphKey(int size, int outline, char32_t cp) {
  return (static_cast<uint64_t>(size) << 40) | (static_cast<uint64_t>(outline) << 32) | cp;
}

}  // namespace

TextRenderer::~TextRenderer() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (ttfInit_) TTF_Quit();
}

bool TextRenderer::Open(const std::string& fontPath) {
  if (!ttfInit_) {
    if (TTF_Init() != 0) {
      Log::Error("text: SDL_ttf does not start (", TTF_GetError(), "); texts are not drawn");
      return false;
    }
    ttfInit_ = true;
  }
  std::ifstream in(fontPath, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) data.clear();
  if (data.empty()) {
    Log::Error("text: cannot read the font ", fontPath, "; texts are not drawn");
    return false;
  }
  fontData_ = std::move(data);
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

TTF_Font* TextRenderer::Font(int size, int outline) {
  const uint32_t key = (static_cast<uint32_t>(size) << 8) | static_cast<uint32_t>(outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  SDL_RWops* rw = SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size()));
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  if (!f) {
    Log::Error("text: cannot open the font at ", size, " px: ", TTF_GetError());
  } else {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(f, outline);
  }
  fonts_.emplace(key, f);
  return f;
}

void TextRenderer::BeginFrame() {
  if (!full_) return;
  // Everything is laid out again from scratch; texts drawn this frame bring their glyphs back.
  glyphs_.clear();
  shelf_ = {1, 1};
  shelfHeight_ = 0;
  full_ = false;
}

bool TextRenderer::Place(const uint8_t* alpha, int w, int h, int stride, Glyph& g) {
  if (shelf_.x + w + 1 > kAtlasSize) {
    shelf_ = {1, shelf_.y + shelfHeight_ + 1};
    shelfHeight_ = 0;
  }
  if (shelf_.y + h + 1 > kAtlasSize || w + 2 > kAtlasSize) {
    full_ = true;
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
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

const TextRenderer::Glyph& TextRenderer::GetGlyph(int size, int outline, char32_t cp) {
  const uint64_t key = GlyphKey(size, outline, cp);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph& g = glyphs_[key];
  TTF_Font* f = Font(size, outline);
  if (!f) return g;
  if (!TTF_GlyphIsProvided32(f, cp)) cp = U'?';
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
  g.advance = advance;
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
  g.drawn = Place(alpha.data() + y0 * cellW + x0, w, h, cellW, g);
  return g;
}

int TextRenderer::Kerning(int size, char32_t a, char32_t b) {
  TTF_Font* f = Font(size, 0);
  return f ? TTF_GetFontKerningSizeGlyphs32(f, a, b) : 0;
}

void TextRenderer::Decode(const std::string& text) {
  cps_.clear();
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      cps_.push_back(U'?');  // a stray byte
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (cc & 0x3F);
    }
    cps_.push_back(bad ? U'?' : cp);
    i += bad ? 1 : static_cast<size_t>(extra) + 1;
  }
}

void TextRenderer::BreakLines(int size, float maxWidth) {
  lines_.clear();
  brokeWord_ = false;
  size_t begin = 0, lastSpace = SIZE_MAX;
  int width = 0;
  auto widthOf = [&](size_t from, size_t to) {
    int w = 0;
    for (size_t i = from; i < to; ++i)
      w +=
          GetGlyph(size, 0, cps_[i]).advance + (i > from ? Kerning(size, cps_[i - 1], cps_[i]) : 0);
    return w;
  };
  auto push = [&](size_t end) {
    size_t e = end;
    while (e > begin && cps_[e - 1] == U' ') --e;  // trailing blanks take no room
    lines_.push_back(Line{begin, end, widthOf(begin, e)});
  };
  for (size_t i = 0; i < cps_.size(); ++i) {
    const char32_t cp = cps_[i];
    if (cp == U'\n') {
      push(i);
      begin = i + 1;
      lastSpace = SIZE_MAX;
      width = 0;
      continue;
    }
    const int w = GetGlyph(size, 0, cp).advance + (i > begin ? Kerning(size, cps_[i - 1], cp) : 0);
    if (maxWidth > 0.0f && cp != U' ' && i > begin && float(width + w) > maxWidth) {
      if (lastSpace != SIZE_MAX && lastSpace >= begin) {
        push(lastSpace);
        begin = lastSpace + 1;
      } else {
        push(i);  // one word wider than the box: break inside it
        begin = i;
        brokeWord_ = true;
      }
      lastSpace = SIZE_MAX;
      width = widthOf(begin, i + 1);
      continue;
    }
    if (cp == U' ') lastSpace = i;
    width += w;
  }
  push(cps_.size());
}

glm::vec2 TextRenderer::Measure(const std::string& text, int size, float maxWidth) {
  if (!ok() || size <= 0) return glm::vec2(0.0f);
  size = std::min(size, kMaxPixelSize);
  TTF_Font* f = Font(size, 0);
  if (!f) return glm::vec2(0.0f);
  Decode(text);
  BreakLines(size, maxWidth);
  int w = 0;
  for (const Line& l : lines_) w = std::max(w, l.width);
  return {float(w), float(TTF_FontLineSkip(f) * static_cast<int>(lines_.size()))};
}

void TextRenderer::Layout(const Text& text, const ScreenRect& rect, float scale,
                          const glm::vec4& tint, std::vector<GlyphQuad>& out) {
  if (!ok() || text.text.empty()) return;
  int size = std::min(static_cast<int>(std::lround(float(text.fontSize) * scale)), kMaxPixelSize);
  if (size < 4) return;
  TTF_Font* f = Font(size, 0);
  if (!f) return;
  Decode(text.text);
  // A label too big for its box is set smaller (to half its size at most)
  // rather than spilling out or breaking inside a word.
  const glm::vec2 box = rect.size();
  const int smallest = std::max(4, size / 2);
  for (;;) {
    BreakLines(size, text.wrap ? box.x : 0.0f);
    int widest = 0;
    for (const Line& l : lines_) widest = std::max(widest, l.width);
    const float height = float(TTF_FontLineSkip(f) * static_cast<int>(lines_.size()));
    const bool fits = !brokeWord_ && float(widest) <= box.x + 1.0f &&
                      (lines_.size() <= 1 || height <= box.y * 1.2f);
    const int smaller = size * 9 / 10;
    if (fits || smaller < smallest) break;
    size = smaller;
    f = Font(size, 0);
    if (!f) return;
  }
  // The outline is given in canvas units and shrinks with the text.
  const int outline =
      std::clamp(static_cast<int>(std::lround(text.outline * float(size) / float(text.fontSize))),
                 0, kMaxOutline);

  const int lineSkip = TTF_FontLineSkip(f);
  const float total = float(lineSkip) * float(lines_.size());
  const float top = std::round(rect.center().y - total * 0.5f);
  const TextAlign align = text.align();
  const glm::vec4 fill = text.color * tint;
  const glm::vec4 edge = text.outlineColor * glm::vec4(1, 1, 1, fill.a) * tint;

  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    const int o = pass == 0 ? outline : 0;
    for (size_t li = 0; li < lines_.size(); ++li) {
      const Line& line = lines_[li];
      float x = rect.min.x;
      if (align == TextAlign::Center)
        x = rect.center().x - float(line.width) * 0.5f;
      else if (align == TextAlign::Right)
        x = rect.max.x - float(line.width);
      int pen = static_cast<int>(std::lround(x));
      const int lineTop = static_cast<int>(top) + lineSkip * static_cast<int>(li);
      for (size_t i = line.begin; i < line.end; ++i) {
        const char32_t cp = cps_[i];
        if (i > line.begin) pen += Kerning(size, cps_[i - 1], cp);
        const Glyph& plain = GetGlyph(size, 0, cp);
        const Glyph& g = o ? GetGlyph(size, o, cp) : plain;
        if (g.drawn) {
          const glm::vec2 at(float(pen + g.offset.x), float(lineTop + g.offset.y));
          out.push_back(GlyphQuad{at, at + glm::vec2(g.size), g.uv0, g.uv1, o ? edge : fill});
        }
        pen += plain.advance;
      }
    }
  }
}

}  // namespace sky::device
