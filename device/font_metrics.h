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

  // Reads the font file. False (logged) when SDL_ttf or the file fails.
  bool Open(const std::string& fontPath);
  bool ok() const { return !fontData_.empty(); }
  const std::vector<uint8_t>& fontData() const { return fontData_; }

  // The font at a pixel size and outline width (cached; null when it fails, logged once).
  TTF_Font* Font(int pixelSize, int outline = 0);
  // The code point the font draws for `cp`: '?' for one it lacks.
  char32_t Drawn(int pixelSize, char32_t cp);

  int Advance(int pixelSize, char32_t cp) override;
  int Kerning(int pixelSize, char32_t left, char32_t right) override;
  int LineSkip(int pixelSize) override;
  int Ascent(int pixelSize) override;
  bool InkOf(int pixelSize, char32_t cp, Ink& ink) override;

 private:
  std::vector<uint8_t> fontData_;
  std::unordered_map<uint32_t, TTF_Font*> fonts_;  // key: size << 8 | outline
  std::unordered_map<uint64_t, int> advances_;     // key: size << 32 | code point
  bool ttfInit_ = false;
};

}  // namespace sky::device
