// SPDX-License-Identifier: GPL-3.0-or-later
// Font files through SDL2_ttf, measured per pixel size.
#include "device/font_metrics.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <fstream>
#include <iterator>

#include "platform/log.h"

namespace sky::device {

FontMetrics::~FontMetrics() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfInit_) TTF_Quit();
}

bool FontMetrics::Open(const std::string& fontPath) {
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
  return true;
}

TTF_Font* FontMetrics::Font(int size, int outline) {
  const uint32_t key = (static_cast<uint32_t>(size) << 8) | static_cast<uint32_t>(outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (fontData_.empty()) return nullptr;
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

char32_t FontMetrics::Drawn(int size, char32_t cp) {
  TTF_Font* f = Font(size);
  return f && !TTF_GlyphIsProvided32(f, cp) ? U'?' : cp;
}

int FontMetrics::Advance(int size, char32_t cp) {
  const uint64_t key = (static_cast<uint64_t>(size) << 32) | cp;
  if (auto it = advances_.find(key); it != advances_.end()) return it->second;
  int advance = 0;
  if (TTF_Font* f = Font(size)) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    if (TTF_GlyphMetrics32(f, Drawn(size, cp), &minx, &maxx, &miny, &maxy, &advance) != 0)
      advance = 0;
  }
  advances_.emplace(key, advance);
  return advance;
}

int FontMetrics::Kerning(int size, char32_t a, char32_t b) {
  TTF_Font* f = Font(size);
  return f ? TTF_GetFontKerningSizeGlyphs32(f, a, b) : 0;
}

int FontMetrics::Ascent(int size) {
  TTF_Font* f = Font(size);
  return f ? TTF_FontAscent(f) : 0;
}

bool FontMetrics::InkOf(int size, char32_t cp, Ink& ink) {
  TTF_Font* f = Font(size);
  if (!f || cp == U' ') return false;
  int advance = 0;
  if (TTF_GlyphMetrics32(f, Drawn(size, cp), &ink.minX, &ink.maxX, &ink.minY, &ink.maxY,
                         &advance) != 0)
    return false;
  return ink.maxX > ink.minX && ink.maxY > ink.minY;
}

int FontMetrics::LineSkip(int size) {
  TTF_Font* f = Font(size);
  return f ? TTF_FontLineSkip(f) : 0;
}

}  // namespace sky::device
