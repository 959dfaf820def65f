// Reading a PNG picture the program carries (its window icon), as 8-bit RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mg {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, four bytes a pixel
};

// The picture `png` holds, or nothing when it is no PNG.
std::optional<RgbaImage> decodePng(std::span<const unsigned char> png);

}  // namespace mg
