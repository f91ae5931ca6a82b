// PNG reading and writing through stb.
#include "device/image_io.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstring>

namespace sky::device {

// Moves RGBA pixels between memory and PNG files, with four bytes per pixel and no padding between
// rows. Both directions report failure through `why`. Writing first checks that the buffer covers
// the whole picture, so 2x2 pixels need at least 16 bytes.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, glm::ivec2 size,
              std::string& why) {
  if (size.x <= 0 || size.y <= 0 ||
      rgba.size() < static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4) {
    why = "no pixels to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
    why = "cannot write " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

// The final 4 makes stb expand every PNG to RGBA, whatever its own channel count. On failure
// `rgba` and `size` keep their old contents.
bool ReadPng(const std::string& path, std::vector<uint8_t>& rgba, glm::ivec2& size,
             std::string& why) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    why = "cannot read " + path + " (" + stbi_failure_reason() + ")";
    return false;
  }
  rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  size = {w, h};
  return true;
}

}  // namespace sky::device
