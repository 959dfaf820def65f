/*
 * Decodes a PNG from memory in libpng's two simplified steps: the header is read first and gives
 * the size, then the pixels are converted to RGBA.
 */
#include "outputs/png_decoding.h"

#include <png.h>

namespace mg {

std::optional<RgbaImage> decodePng(std::span<const unsigned char> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  RgbaImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  // The size follows from the format set above, four bytes a pixel: 32 x 32 takes 4096.
  result.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return result;
}

}  // namespace mg
