// SPDX-License-Identifier: GPL-3.0-or-later
// The asset cache: materials from small JSON files and clips from WAV files,
// each loaded once per world. Failures are logged once and remembered.
#include "platform/assets.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/color_text.h"
#include "platform/json_text.h"
#include "platform/log.h"

#ifndef SKYRAMP_ASSET_DIR
// Fallback used when the build does not define its own directory. It is relative, so files are
// looked up from the process's working directory.
#define SKYRAMP_ASSET_DIR "assets"
#endif

namespace sky {
namespace {

// The size check comes first because `s.size() - suffix.size()` is unsigned and would wrap for a
// path shorter than the suffix. The match is case-sensitive, so "a.WAV" does not end in ".wav".
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot open " + path;
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = "cannot read " + path;
    return false;
  }
  return true;
}

// --- materials ---------------------------------------------------------------

bool ReadColor(const nlohmann::json& j, glm::vec4& out, std::string& why) {
  if (j.is_string()) {
    if (auto c = ParseColorText(j.get<std::string>())) {
      out = *c;
      return true;
    }
    why = "not a colour: " + JsonForMessage(j);
    return false;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Starting from all ones gives a three-component colour an alpha of 1: [0.2, 0.4, 0.6] becomes
    // (0.2, 0.4, 0.6, 1). `out` is assigned only after every component has passed.
    glm::vec4 c{1.0f};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        why = "colour components must be numbers";
        return false;
      }
      // The result of JsonToFloat is not tested here. If it leaves `v` unset, the -1 falls outside
      // 0..1 and is refused below; the negated comparison refuses NaN too.
      float v = -1.0f;
      JsonToFloat(j[i], v);
      // Catches colours written in 0..255.
      if (!(v >= 0.0f && v <= 1.0f)) {
        why = "colour components must lie in 0..1";
        return false;
      }
      c[static_cast<int>(i)] = v;
    }
    out = c;
    return true;
  }
  why = "expected \"#RRGGBB\" or [r, g, b(, a)]";
  return false;
}

bool ReadVec2(const nlohmann::json& j, glm::vec2& out, std::string& why) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
    why = "expected [x, y]";
    return false;
  }
  glm::vec2 v{0.0f};
  if (!JsonToFloat(j[0], v.x) || !JsonToFloat(j[1], v.y)) {
    why = "expected finite numbers";
    return false;
  }
  out = v;
  return true;
}

// Fills `m` key by key, so absent keys keep the defaults from Material and `{}` is a valid file. A
// failure part way leaves earlier keys already written; LoadAs then discards the whole asset.
bool ParseMaterial(const std::vector<uint8_t>& bytes, Material& m, std::string& why) {
  std::string error;
  std::optional<nlohmann::json> parsed =
      ParseJsonText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "", error);
  if (!parsed) {
    // The caller names the file; keep line and column.
    why = error.starts_with(": ") ? error.substr(2) : error.starts_with(":") ? error.substr(1) : error;
    return false;
  }
  nlohmann::json doc = std::move(*parsed);
  if (!doc.is_object()) {
    why = "a material file holds one JSON object";
    return false;
  }
  for (const auto& [key, value] : doc.items()) {
    std::string fieldWhy;
    bool ok = true;
    if (key == "color") {
      ok = ReadColor(value, m.color, fieldWhy);
    } else if (key == "horizonColor") {
      ok = ReadColor(value, m.horizonColor, fieldWhy);
    } else if (key == "texture") {
      ok = value.is_string();
      if (ok)
        m.texture = value.get<std::string>();
      else
        fieldWhy = "expected a texture name";
    } else if (key == "textureOffset") {
      ok = ReadVec2(value, m.textureOffset, fieldWhy);
    } else if (key == "textureScale") {
      ok = ReadVec2(value, m.textureScale, fieldWhy);
    } else if (key == "unlit" || key == "fog" || key == "vertexFog") {
      ok = value.is_boolean();
      if (ok)
        (key == "fog" ? m.fog : key == "unlit" ? m.unlit : m.vertexFog) = value.get<bool>();
      else
        fieldWhy = "expected true or false";
    } else {
      // Unknown keys are errors, so a misspelt key is reported instead of silently leaving its
      // default in place.
      why = "unknown key \"" + key + "\"";
      return false;
    }
    if (!ok) {
      why = "key \"" + key + "\": " + fieldWhy;
      return false;
    }
  }
  return true;
}

// --- WAV ---------------------------------------------------------------------

uint16_t U16(const uint8_t* p) {
  // Builds the value from little-endian bytes whatever the host's byte order: 0x34, 0x12 gives
  // 0x1234.
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  // Each byte is widened to unsigned before shifting; a top byte of 0x80 or more shifted by 24
  // would otherwise run into the sign bit of int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Walks the chunks first, noting the format and where the samples lie, and decodes only after the
// loop, so the two chunks may come in either order. Other chunks are skipped, and a repeated one
// replaces the earlier. `data` points into `bytes`, while the clip gets its own converted samples.
bool ParseWav(const std::vector<uint8_t>& bytes, AudioClip& clip, std::string& why) {
  const size_t size = bytes.size();
  const uint8_t* b = bytes.data();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    why = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;

  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = b + at;
    const size_t chunkSize = U32(chunk + 4);
    const size_t body = at + 8;
    // The loop condition guarantees `body <= size`, so the subtraction cannot wrap. Comparing
    // against the remainder also avoids adding an untrusted 32-bit size to an offset, which could
    // overflow a 32-bit size_t.
    if (chunkSize > size - body) {
      why = "chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
            "\" runs past the end of the file";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16) {
        why = "format chunk too short";
        return false;
      }
      const uint8_t* f = b + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      // The extensible form keeps the real format in the first two bytes of its sub-format.
      if (format == kFormatExtensible) {
        if (chunkSize < 26) {
          why = "extensible format chunk too short";
          return false;
        }
        format = U16(f + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b + body;
      dataSize = chunkSize;
    }
    // With a body at 44 and a size of 5, the next chunk starts at 50. If the last pad byte is
    // absent, `at` ends one past `size` and the loop simply stops.
    at = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }

  if (!haveFormat) {
    why = "no format chunk";
    return false;
  }
  if (!data) {
    why = "no data chunk";
    return false;
  }
  const bool pcm16 = format == kFormatPcm && bits == 16;
  const bool float32 = format == kFormatFloat && bits == 32;
  if (!pcm16 && !float32) {
    why = "unsupported sample format (format " + std::to_string(format) + ", " +
          std::to_string(bits) + " bits); expected 16-bit PCM or 32-bit float";
    return false;
  }
  if (channels != 1 && channels != 2) {
    why = std::to_string(channels) + " channels; expected mono or stereo";
    return false;
  }
  if (rate < 1000 || rate > 384000) {
    why = "implausible sample rate " + std::to_string(rate);
    return false;
  }
  const size_t bytesPerSample = bits / 8;
  // Channels and bits are already restricted, so passing this check leaves a block size of 2, 4 or
  // 8, which the division below relies on being non-zero.
  if (blockAlign != channels * bytesPerSample) {
    why = "block size " + std::to_string(blockAlign) + " does not match the format";
    return false;
  }

  // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo hold 2 frames of 4
  // bytes. An empty data chunk yields a clip with no samples, not an error.
  const size_t frames = dataSize / blockAlign;
  clip.sampleRate = static_cast<int>(rate);
  clip.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* p = data + i * blockAlign;
    float sum = 0.0f;
    for (size_t ch = 0; ch < channels; ++ch, p += bytesPerSample) {
      if (pcm16) {
        // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while 0x7FFF
        // gives just under 1.0.
        sum += static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
      } else {
        const uint32_t raw = U32(p);
        float v;
        std::memcpy(&v, &raw, sizeof v);
        sum += std::isfinite(v) ? v : 0.0f;  // one bad sample must not poison the mix
      }
    }
    // Averaging rather than summing keeps the mono result within the range of its channels: 0.5
    // and -0.1 give 0.2.
    clip.samples[i] = sum / static_cast<float>(channels);
  }
  return true;
}

}  // namespace

// Trailing slashes are stripped because FullPath adds its own, so "data//" becomes "data". A lone
// "/" is kept.
AssetCache::AssetCache(std::string assetDir)
    : dir_(assetDir.empty() ? std::string(SKYRAMP_ASSET_DIR) : std::move(assetDir)) {
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
}

std::string AssetCache::FullPath(std::string_view relative) const {
  std::string out = dir_;
  out += '/';
  out += relative;
  return out;
}

void AssetCache::Store(std::string path, std::unique_ptr<Asset> asset) {
  asset->path_ = path;
  // Forgets failures remembered for this path under every kind, so a later failure there is logged
  // afresh.
  for (const char* kind : {"material:", "clip:", "other:"}) failed_.erase(kind + path);
  auto it = assets_.find(path);
  if (it != assets_.end()) {
    // Fields may still point at the old one, so it stays alive.
    Log::Warn("asset ", path, ": replaced by a newer one of the same path");
    // Callers hold raw pointers, so the replaced asset moves here and lives as long as the cache.
    // Lookups by path now find only the new one.
    retired_.push_back(std::move(it->second));
    it->second = std::move(asset);
    return;
  }
  assets_.emplace(std::move(path), std::move(asset));
}

// Shared path of LoadMaterial and LoadClip: a cached asset wins, then a remembered failure, and
// only then is the file read and parsed. Checking `assets_` first lets an asset registered through
// Add be found whatever its extension.
template <typename T>
T* AssetCache::LoadAs(std::string_view path, std::string* error, const char* kind,
                      const char* extension,
                      bool (*parse)(const std::vector<uint8_t>&, T&, std::string&)) {
  if (auto it = assets_.find(path); it != assets_.end()) {
    if (T* t = dynamic_cast<T*>(it->second.get())) return t;
    const std::string why = std::string(path) + ": is not a " + kind;
    Fail(std::string(kind) + ":" + std::string(path), why, error);
    return nullptr;
  }
  const std::string failKey = std::string(kind) + ":" + std::string(path);
  // A failed file is not read again, so correcting it on disk has no effect until something is
  // stored under the path. The caller still receives the original reason.
  if (auto it = failed_.find(failKey); it != failed_.end()) {
    if (error) *error = it->second;
    return nullptr;
  }

  std::string why;
  auto asset = std::make_unique<T>();
  std::vector<uint8_t> bytes;
  if (!EndsWith(path, extension)) {
    why = std::string("a ") + kind + " file ends in " + extension;
  } else if (ReadFile(FullPath(path), bytes, why)) {
    // The parser's return value is ignored; a non-empty `why` is what marks failure below. Any
    // parser passed in must therefore set `why` whenever it fails and leave it empty on success.
    parse(bytes, *asset, why);
  }
  if (!why.empty()) {
    Fail(failKey, std::string(path) + ": " + why, error);
    return nullptr;
  }
  return Add(std::string(path), std::move(asset));
}

void AssetCache::Fail(const std::string& key, const std::string& why, std::string* error) {
  if (error) *error = why;
  // `emplace` inserts only when the key is new, so the first reason is kept and logged once, while
  // `error` is filled on every call.
  if (failed_.emplace(key, why).second) Log::Error("asset ", why);
}

Material* AssetCache::LoadMaterial(std::string_view path, std::string* error) {
  return LoadAs<Material>(path, error, "material", ".json", &ParseMaterial);
}

AudioClip* AssetCache::LoadClip(std::string_view path, std::string* error) {
  return LoadAs<AudioClip>(path, error, "clip", ".wav", &ParseWav);
}

Asset* AssetCache::Load(std::string_view path, std::type_index type, std::string* error) {
  if (type == std::type_index(typeid(Material))) return LoadMaterial(path, error);
  if (type == std::type_index(typeid(AudioClip))) return LoadClip(path, error);
  // Other asset kinds (meshes) are made in code and registered with Add.
  if (auto it = assets_.find(path); it != assets_.end()) {
    Asset* a = it->second.get();
    // Compares the exact dynamic type, so an asset of a class derived from `type` does not match,
    // unlike the dynamic_cast in LoadAs.
    if (std::type_index(typeid(*a)) == type) return a;
  }
  // This branch never consults `failed_` before searching, so a request that fails now succeeds
  // once a matching asset is added.
  Fail(std::string("other:") + std::string(path),
       std::string(path) + ": no asset of the wanted kind is loaded under this path", error);
  return nullptr;
}

}  // namespace sky
