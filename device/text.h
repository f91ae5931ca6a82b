// SPDX-License-Identifier: GPL-3.0-or-later
// Text through SDL2_ttf: glyphs are rasterised once per size and outline
// into one atlas texture, then every Text is laid out (wrapping, alignment)
// into glyph quads each frame.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "device/font_metrics.h"
#include "device/gl.h"
#include "platform/ui_layout.h"

namespace sky {
class Text;
}

namespace sky::device {

struct GlyphQuad {
  glm::vec2 min, max;  // screen pixels, y down
  glm::vec2 uv0, uv1;
  glm::vec4 color;
};

class TextRenderer {
 public:
  TextRenderer() = default;
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;
  ~TextRenderer();

  // Loads the font file. False (logged) when SDL_ttf or the file fails;
  // texts are then not drawn.
  bool Open(const std::string& fontPath);
  bool ok() const { return metrics_.ok(); }
  GLuint atlas() const { return atlas_; }
  FontMetrics& metrics() { return metrics_; }

  // Starts a frame: an atlas that filled up last frame is cleared here.
  void BeginFrame();
  // Appends the glyph quads of `text` laid out in `rect` (outline glyphs
  // first, so no outline covers a neighbour's fill). `scale` is pixels per
  // canvas unit; `tint` multiplies the colours. The size and lines come from
  // the shared text fit (platform/ui_layout.h), as the layout check sees them.
  // `grow` is the player's text size (FitText).
  void Layout(const Text& text, const ScreenRect& rect, float scale, const glm::vec4& tint,
              std::vector<GlyphQuad>& out, float grow = 1.0f);
  // The size the text takes when laid out at `pixelSize` (no wrapping when maxWidth <= 0).
  glm::vec2 Measure(const std::string& text, int pixelSize, float maxWidth);

  size_t glyphCount() const { return glyphs_.size(); }

 private:
  struct Glyph {
    glm::ivec2 offset{0};  // ink's top left from the pen and the line's top
    glm::ivec2 size{0};
    glm::vec2 uv0{0.0f}, uv1{0.0f};
    bool drawn = false;  // has ink in the atlas
  };
  const Glyph& GetGlyph(int pixelSize, int outline, char32_t cp);
  bool Place(const uint8_t* alpha, int w, int h, int stride, Glyph& g);

  FontMetrics metrics_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  GLuint atlas_ = 0;
  glm::ivec2 shelf_{1, 1};  // where the next glyph goes
  int shelfHeight_ = 0;
  bool full_ = false;
  TextFit fit_;
};

}  // namespace sky::device
