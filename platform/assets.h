// SPDX-License-Identifier: GPL-3.0-or-later
// Shared assets loaded by path (relative to assets/) and kept for the life of
// the world: materials, audio clips. Scenes name them in fields; a missing or
// bad file is reported once and yields null.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>

#include "platform/class_info.h"

namespace sky {

// A surface: colour, an optional texture name and its offset (scrolling
// roads), and for sky materials a second colour for the horizon.
class Material : public Asset {
 public:
  glm::vec4 color{1.0f};
  glm::vec4 horizonColor{1.0f};  // sky materials: colour at the horizon
  std::string texture;           // sprite or texture name, may be empty
  glm::vec2 textureOffset{0.0f};
  glm::vec2 textureScale{1.0f};
  bool unlit = false;
  bool fog = true;         // false: far backdrops that carry their own haze
  bool vertexFog = false;  // fog worked out per vertex: cheaper, for many small far faces
};

// Mono 32-bit float samples.
class AudioClip : public Asset {
 public:
  int sampleRate = 44100;
  std::vector<float> samples;
  float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

class AssetCache {
 public:
  explicit AssetCache(std::string assetDir);
  const std::string& dir() const { return dir_; }
  // The full path of an asset path (relative to the assets folder).
  std::string FullPath(std::string_view relative) const;

  // Loads (once) and returns the asset, or null with one logged error.
  // Materials come from JSON files (.json); clips from 16-bit PCM or 32-bit float
  // WAV files (.wav), mono or stereo (mixed down to mono), at any sample rate.
  // Asking for a path under the wrong kind is an error.
  Material* LoadMaterial(std::string_view path, std::string* error = nullptr);
  AudioClip* LoadClip(std::string_view path, std::string* error = nullptr);
  Asset* Load(std::string_view path, std::type_index type, std::string* error = nullptr);

  // Registers an asset made in code (generated clips, materials made by tools).
  template <typename T>
  T* Add(std::string path, std::unique_ptr<T> asset) {
    T* raw = asset.get();
    Store(std::move(path), std::move(asset));
    return raw;
  }

 private:
  void Store(std::string path, std::unique_ptr<Asset> asset);
  template <typename T>
  T* LoadAs(std::string_view path, std::string* error, const char* kind, const char* extension,
            bool (*parse)(const std::vector<uint8_t>&, T&, std::string&));
  void Fail(const std::string& key, const std::string& why, std::string* error);

  std::string dir_;
  std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
  // "kind:path" -> reason; each failure is logged the first time only.
  std::map<std::string, std::string, std::less<>> failed_;
  std::vector<std::unique_ptr<Asset>> retired_;  // replaced by Add, still pointed at
};

}  // namespace sky
