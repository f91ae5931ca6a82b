// SPDX-License-Identifier: GPL-3.0-or-later
// Font measures from SDL2_ttf with no window and no GL: what the text drawing
// lays out by, and what the layout check measures with.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui_layout.h"

typedef struct _TTF_Font TTF_Font;

namespace sky::device {

class FontMetrics : public TextMetrics {
 public:
  FontMetrics() = default;
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;
  ~FontMetrics() override;

  // Reads the font file, and the fallback fonts that exist of FallbackFontFiles().
  // False (logged) when SDL_ttf or the main file fails.
  bool Open(const std::string& fontPath);
  // Adds a font a glyph the main one lacks is drawn from (tried in the order added).
  bool AddFallback(const std::string& fontPath);
  bool ok() const { return !faces_.empty(); }
  const std::vector<uint8_t>& fontData() const { return faces_.front(); }

  // The main font at a pixel size and outline width (cached; null when it fails, logged once).
  TTF_Font* Font(int pixelSize, int outline = 0);
  // The font `cp` is drawn from: the main one, else the first fallback that has
  // it, else the main one (which draws '?').
  TTF_Font* FontFor(int pixelSize, int outline, char32_t cp);
  // The code point drawn for `cp`: '?' for one no font has.
  char32_t Drawn(int pixelSize, char32_t cp);

  int Advance(int pixelSize, char32_t cp) override;
  int Kerning(int pixelSize, char32_t left, char32_t right) override;
  int LineSkip(int pixelSize) override;
  int Ascent(int pixelSize) override;
  bool InkOf(int pixelSize, char32_t cp, Ink& ink) override;

 private:
  TTF_Font* FaceFont(size_t face, int pixelSize, int outline);
  size_t FaceOf(int pixelSize, char32_t cp);

  std::vector<std::vector<uint8_t>> faces_;        // the main font first, then the fallbacks
  std::unordered_map<uint64_t, TTF_Font*> fonts_;  // key: face << 32 | size << 8 | outline
  std::unordered_map<uint64_t, size_t> faceOf_;    // key: size << 32 | code point
  std::unordered_map<uint64_t, int> advances_;     // key: size << 32 | code point
  bool ttfInit_ = false;
};

}  // namespace sky::device
