// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files: screenshots out, sprites and textures in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace sky::device {

// RGBA rows, top row first. False (with `why`) when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, glm::ivec2 size,
              std::string& why);
// Any PNG, converted to RGBA. False (with `why`) when it cannot be read.
bool ReadPng(const std::string& path, std::vector<uint8_t>& rgba, glm::ivec2& size,
             std::string& why);

}  // namespace sky::device
