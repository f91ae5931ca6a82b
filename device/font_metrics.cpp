// SPDX-License-Identifier: GPL-3.0-or-later
// Font files through SDL2_ttf, measured per pixel size.
#include "device/font_metrics.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <fstream>
#include <iterator>

#include "device/fonts.h"
#include "platform/log.h"

namespace sky::device {

// A font that failed to open is stored as null and skipped. Fonts must be closed before SDL_ttf
// shuts down.
FontMetrics::~FontMetrics() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfInit_) TTF_Quit();
}

namespace {

// An empty result stands for a file that is missing, unreadable or empty; callers treat these
// alike.
std::vector<uint8_t> ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) data.clear();
  return data;
}

}  // namespace

bool FontMetrics::Open(const std::string& fontPath) {
  if (!ttfInit_) {
    if (TTF_Init() != 0) {
      Log::Error("text: SDL_ttf does not start (", TTF_GetError(), "); texts are not drawn");
      return false;
    }
    ttfInit_ = true;
  }
  std::vector<uint8_t> data = ReadFontFile(fontPath);
  if (data.empty()) {
    Log::Error("text: cannot read the font ", fontPath, "; texts are not drawn");
    return false;
  }
  faces_.clear();
  faces_.push_back(std::move(data));
  // Fallbacks follow the main font, which is face 0, and their order decides which one supplies a
  // glyph.
  for (const std::string& path : FallbackFontFiles())
    if (path != fontPath) AddFallback(path);
  return true;
}

bool FontMetrics::AddFallback(const std::string& fontPath) {
  if (faces_.empty()) return false;
  std::vector<uint8_t> data = ReadFontFile(fontPath);
  if (data.empty()) return false;
  Log::Debug("text: glyphs the font lacks come from ", fontPath);
  // Growing the list moves the vectors but not their bytes, so fonts already opened from them stay
  // valid.
  faces_.push_back(std::move(data));
  // Characters found in no face were remembered as face 0, so the choice has to be made again.
  faceOf_.clear();
  return true;
}

TTF_Font* FontMetrics::Font(int size, int outline) { return FaceFont(0, size, outline); }

TTF_Font* FontMetrics::FaceFont(size_t face, int size, int outline) {
  // Face, size and outline each get their own bits: face 1 at 24 px with outline 2 gives 2^32 +
  // 6144 + 2. The outline must stay below 256 to keep out of the size.
  const uint64_t key = (static_cast<uint64_t>(face) << 32) | (static_cast<uint64_t>(size) << 8) |
                       static_cast<uint64_t>(outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (face >= faces_.size()) return nullptr;
  const std::vector<uint8_t>& data = faces_[face];
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  // The 1 makes SDL_ttf close the reader along with the font. The font bytes are not copied and
  // must outlive it.
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  if (!f) {
    Log::Error("text: cannot open the font at ", size, " px: ", TTF_GetError());
  } else {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(f, outline);
  }
  // Failures are stored as null too, so each one is logged once and not retried.
  fonts_.emplace(key, f);
  return f;
}

// The first face that has the glyph wins. When none has it the answer is 0, and Drawn then puts a
// question mark in its place.
size_t FontMetrics::FaceOf(int size, char32_t cp) {
  const uint64_t key = (static_cast<uint64_t>(size) << 32) | cp;
  if (auto it = faceOf_.find(key); it != faceOf_.end()) return it->second;
  size_t face = 0;
  for (size_t i = 0; i < faces_.size(); ++i) {
    TTF_Font* f = FaceFont(i, size, 0);
    if (f && TTF_GlyphIsProvided32(f, cp)) {
      face = i;
      break;
    }
  }
  faceOf_.emplace(key, face);
  return face;
}

TTF_Font* FontMetrics::FontFor(int size, int outline, char32_t cp) {
  return FaceFont(FaceOf(size, cp), size, outline);
}

char32_t FontMetrics::Drawn(int size, char32_t cp) {
  TTF_Font* f = FontFor(size, 0, cp);
  return f && !TTF_GlyphIsProvided32(f, cp) ? U'?' : cp;
}

// Measures the glyph that Drawn picks, so the width matches what is shown. Without a font or
// metrics it is 0.
int FontMetrics::Advance(int size, char32_t cp) {
  const uint64_t key = (static_cast<uint64_t>(size) << 32) | cp;
  if (auto it = advances_.find(key); it != advances_.end()) return it->second;
  int advance = 0;
  if (TTF_Font* f = FontFor(size, 0, cp)) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    if (TTF_GlyphMetrics32(f, Drawn(size, cp), &minx, &maxx, &miny, &maxy, &advance) != 0)
      advance = 0;
  }
  advances_.emplace(key, advance);
  return advance;
}

int FontMetrics::Kerning(int size, char32_t a, char32_t b) {
  // Kerning pairs are a font's own: none across two fonts.
  if (FaceOf(size, a) != 0 || FaceOf(size, b) != 0) return 0;
  TTF_Font* f = Font(size);
  return f ? TTF_GetFontKerningSizeGlyphs32(f, a, b) : 0;
}

// Taken from the main font alone, as LineSkip is, so a fallback glyph does not shift its line.
int FontMetrics::Ascent(int size) {
  TTF_Font* f = Font(size);
  return f ? TTF_FontAscent(f) : 0;
}

// False means there is nothing to draw: a space, no font, or an empty box. `ink` should be read
// only after true.
bool FontMetrics::InkOf(int size, char32_t cp, Ink& ink) {
  TTF_Font* f = FontFor(size, 0, cp);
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
