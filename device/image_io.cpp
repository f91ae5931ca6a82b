// SPDX-License-Identifier: GPL-3.0-or-later
// PNG reading and writing through stb.
#include "device/image_io.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace sky::device {

// Moves images between arrays of RGBA bytes and PNG files, with a false return and a reason in
// `why` on failure. Writing encodes the whole image in memory before it opens the file, so an
// encoding failure leaves an existing file as it was. Reading asks for four channels whatever the
// PNG holds and sets its outputs only on success.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, glm::ivec2 size,
              std::string& why) {
  // Multiplied in size_t, so a large image does not overflow int; 1280 x 720 needs 3,686,400
  // bytes.
  if (size.x <= 0 || size.y <= 0 ||
      rgba.size() < static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4) {
    why = "no pixels to write";
    return false;
  }
  std::vector<unsigned char> png;
  const auto collect = [](void* to, void* data, int n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    static_cast<std::vector<unsigned char>*>(to)->insert(
        static_cast<std::vector<unsigned char>*>(to)->end(), bytes, bytes + n);
  };
  if (!stbi_write_png_to_func(collect, &png, size.x, size.y, 4, rgba.data(), size.x * 4)) {
    why = "cannot encode " + path + " as PNG";
    return false;
  }
  // Every step is checked: a full disk shows only in a short write or at the close.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    why = "cannot write " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  errno = 0;
  int error = 0;
  // The C library may leave errno at 0 on a short write, so EIO stands in and the failure still
  // counts.
  if (std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fflush(f) != 0)
    error = errno ? errno : EIO;
  // Closed even after a failed write, and the first error is the one kept.
  if (std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
  if (error == 0) return true;
  why = "cannot write " + path + " (" + std::strerror(error) + ")";
  // A cut-off PNG would pass for a screenshot; a device path is left alone.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return false;
}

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
