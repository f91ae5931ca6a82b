// SPDX-License-Identifier: GPL-3.0-or-later
// Textures by name for materials and sprites: PNG files under the assets
// folder, or a few patterns made at start (finish-line checks, road stripes).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "device/gl.h"

namespace sky::device {

class TextureCache {
 public:
  explicit TextureCache(std::string assetDir) : dir_(std::move(assetDir)) {}
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();

  // The texture for `name`: "checker", "stripes" and "white" are made here;
  // "x.png" is read from the assets folder; a bare name is looked for as
  // sprites/NAME.png, then textures/NAME.png. Zero, logged once, when missing.
  GLuint Get(std::string_view name);

 private:
  GLuint Load(const std::string& name);
  std::string dir_;
  std::map<std::string, GLuint, std::less<>> textures_;  // zero for names that failed
};

}  // namespace sky::device
