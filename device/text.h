// Text through SDL2_ttf: glyphs are rasterised once per size and outline
// into one atlas texture, then every Text is laid out (wrapping, alignment)
// into glyph quads each frame.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "device/gl.h"
#include "platform/ui_layout.h"

typedef struct _TTF_Font TTF_Font;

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
  bool ok() const { return !fontData_.empty(); }
  GLuint atlas() const { return atlas_; }

  // Starts a frame: an atlas that filled up last frame is cleared here.
  void BeginFrame();
  // Appends the glyph quads of `text` laid out in `rect` (outline glyphs
  // first, so no outline covers a neighbour's fill). `scale` is pixels per
  // canvas unit; `tint` multiplies the colours.
  void Layout(const Text& text, const ScreenRect& rect, float scale, const glm::vec4& tint,
              std::vector<GlyphQuad>& out);
  // The size the text takes when laid out at `pixelSize` (no wrapping when maxWidth <= 0).
  glm::vec2 Measure(const std::string& text, int pixelSize, float maxWidth);

  size_t glyphCount() const { return glyphs_.size(); }

 private:
  struct Glyph {
    glm::ivec2 offset{0};  // ink's top left from the pen and the line's top
    glm::ivec2 size{0};
    glm::vec2 uv0{0.0f}, uv1{0.0f};
    int advance = 0;
    bool drawn = false;  // has ink in the atlas
  };
  struct Line {
    size_t begin, end;  // code points [begin, end)
    int width;
  };
  TTF_Font* Font(int pixelSize, int outline);
  const Glyph& GetGlyph(int pixelSize, int outline, char32_t cp);
  bool Place(const uint8_t* alpha, int w, int h, int stride, Glyph& g);
  void Decode(const std::string& text);
  void BreakLines(int pixelSize, float maxWidth);
  int Kerning(int pixelSize, char32_t a, char32_t b);

  std::vector<uint8_t> fontData_;
  std::unordered_map<uint32_t, TTF_Font*> fonts_;  // key: size << 8 | outline
  std::unordered_map<uint64_t, Glyph> glyphs_;
  GLuint atlas_ = 0;
  glm::ivec2 shelf_{1, 1};  // where the next glyph goes
  int shelfHeight_ = 0;
  bool full_ = false;
  bool ttfInit_ = false;
  std::vector<char32_t> cps_;
  std::vector<Line> lines_;
  bool brokeWord_ = false;  // the last BreakLines had to split a word
};

}  // namespace sky::device
