// SPDX-License-Identifier: GPL-3.0-or-later
// Texture loading and the built-in patterns.
#include "device/textures.h"

#include <filesystem>
#include <vector>

#include "device/image_io.h"
#include "platform/log.h"

namespace sky::device {
namespace {

// Loads textures by name and keeps them for the cache's lifetime. Get answers from its map or
// calls Load, which generates a pattern or reads the first matching PNG; both go through Make for
// upload, mipmaps and repeat wrapping. Zero stands for no texture and is cached like any other
// result, so a failed name is not looked for again. The cache owns the textures, and its
// destructor needs the GL context still current.
GLuint Make(const std::vector<uint8_t>& rgba, glm::ivec2 size, bool smooth) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

// Patterns in white and light grey, so the material colour tints them.
std::vector<uint8_t> Pattern(std::string_view name, glm::ivec2& size) {
  size = {64, 64};
  std::vector<uint8_t> px(64 * 64 * 4, 255);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool dark = false;
      // A checker pixel is dark when its column and row of cells differ in parity: (40, 10) gives
      // 1 ^ 0, dark; (40, 40) gives 1 ^ 1, light. Both patterns repeat within 64 pixels, so tiling
      // shows no seam.
      if (name == "checker")
        dark = ((x / 32) ^ (y / 32)) & 1;
      else if (name == "stripes")
        dark = (y / 16) & 1;
      if (dark) {
        uint8_t* p = &px[static_cast<size_t>(y * 64 + x) * 4];
        p[0] = p[1] = p[2] = 40;
      }
    }
  return px;
}

}  // namespace

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t) glDeleteTextures(1, &t);
}

GLuint TextureCache::Get(std::string_view name) {
  if (name.empty()) return 0;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  const std::string key(name);
  const GLuint t = Load(key);
  textures_.emplace(key, t);
  return t;
}

GLuint TextureCache::Load(const std::string& name) {
  if (name == "checker" || name == "stripes" || name == "white") {
    glm::ivec2 size;
    return Make(Pattern(name, size), size, false);
  }
  namespace fs = std::filesystem;
  std::vector<std::string> tried;
  // The test is case-sensitive: "x.PNG" counts as a bare name and becomes sprites/x.PNG.png.
  if (name.ends_with(".png")) {
    tried.push_back(name);
  } else {
    tried.push_back("sprites/" + name + ".png");
    tried.push_back("textures/" + name + ".png");
  }
  for (const std::string& rel : tried) {
    const std::string path = (fs::path(dir_) / rel).string();
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    std::vector<uint8_t> rgba;
    glm::ivec2 size;
    std::string why;
    if (!ReadPng(path, rgba, size, why)) {
      Log::Error("render: texture \"", name, "\": ", why, "; drawn without it");
      // A file that exists but cannot be read ends the search; the next folder is not tried.
      return 0;
    }
    return Make(rgba, size, true);
  }
  std::string list;
  for (const std::string& rel : tried) list += (list.empty() ? "" : ", ") + rel;
  Log::Warn("render: no texture \"", name, "\" (looked for ", list, " under ", dir_,
            "); drawn without it");
  return 0;
}

}  // namespace sky::device
