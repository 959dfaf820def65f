// The frames' LZW against giflib's own compressor, the reference: for every case,
// the image data giflib writes for the pixels (EGifPutLine) is byte for byte the
// sub-blocks the encoder makes, with the empty block that ends them.
#include "outputs/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/comparisons.h"

namespace mg::gif {
namespace {

struct Image {
  int width, height;
  int bitsPerPixel;  // of the colour map
  std::vector<std::uint8_t> pixels;
};

// Pixels from a generator whose sequence the standard fixes, the same everywhere.
std::vector<std::uint8_t> noise(std::size_t count, unsigned bits, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<std::uint8_t> pixels(count);
  for (std::uint8_t& pixel : pixels)
    pixel = static_cast<std::uint8_t>(generator() & ((1u << bits) - 1));
  return pixels;
}

// Runs of values from a generator, each of 1 to `longest` pixels, `count` pixels in
// all: at `bits` bits, in as few as `values` values (two make the same strings end
// in long runs again and again).
std::vector<std::uint8_t> runs(std::size_t count, unsigned bits, unsigned values, unsigned longest,
                               std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<std::uint8_t> pixels;
  while (pixels.size() < count) {
    const auto value = static_cast<std::uint8_t>(generator() % values & ((1u << bits) - 1));
    pixels.insert(pixels.end(), 1 + generator() % longest, value);
  }
  pixels.resize(count);
  return pixels;
}

int append(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
  return length;
}

// The bytes giflib writes for the image's data: its code size, then the sub-blocks
// and the empty block.
std::string giflibImageData(const Image& image) {
  std::string file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, append, &error);
  const std::vector<GifColorType> colours(std::size_t{1} << image.bitsPerPixel);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  EXPECT_EQ(EGifPutScreenDesc(gif, image.width, image.height, image.bitsPerPixel, 0, map), GIF_OK);
  GifFreeMapObject(map);
  EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr), GIF_OK);
  const std::size_t dataStart = file.size();
  std::vector<GifPixelType> pixels = image.pixels;  // giflib wants them writable
  EXPECT_EQ(EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size())), GIF_OK);
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  file.pop_back();  // the trailer
  // The image descriptor takes 10 bytes, before the code size.
  return file.substr(dataStart - 1);
}

std::string encodedImageData(LzwEncoder& encoder, const Image& image) {
  const int codeSize = lzwCodeSize(image.bitsPerPixel);
  std::vector<std::uint8_t> blocks;
  encoder.encode(image.pixels, codeSize, blocks);
  std::string data(1, static_cast<char>(codeSize));
  data.append(blocks.begin(), blocks.end());
  data.push_back(0);
  return data;
}

TEST(GifLzwTest, EveryImageIsCompressedAsGiflibCompressesIt) {
  const std::size_t whole = 640 * 480;
  std::vector<Image> images = {
      {1, 1, 1, {1}},
      {1, 1, 8, {255}},
      {1, 300, 4, noise(300, 4, 1)},
      {640, 1, 4, std::vector<std::uint8_t>(640, 0)},
      // A frame of one colour: one long run, codes of every length up to 12 bits.
      {640, 480, 4, std::vector<std::uint8_t>(whole, 3)},
      // Noise fills the table again and again: clear codes at every code size.
      {640, 480, 4, noise(whole, 4, 2)},
      {640, 480, 8, noise(whole, 8, 3)},
      {640, 480, 1, noise(whole, 1, 4)},
      {640, 480, 2, noise(whole, 2, 5)},
      {320, 200, 5, noise(320 * 200, 5, 6)},
      // Pixels above the colour map count by their low bits, as giflib cuts them.
      {64, 64, 4, noise(64 * 64, 8, 7)},
  };
  for (int bits = 1; bits <= 8; ++bits) images.push_back({2, 2, bits, noise(4, bits, 8)});
  // Strings that end in a run, at every code size: runs longer than the longest
  // string of them so far, shorter ones, runs across a clear code and at the end.
  for (unsigned bits = 1; bits <= 8; ++bits) {
    images.push_back({640, 480, static_cast<int>(bits), runs(whole, bits, 256, 300, 20 + bits)});
    images.push_back({640, 480, static_cast<int>(bits), runs(whole, bits, 2, 90, 30 + bits)});
    images.push_back({640, 480, static_cast<int>(bits), runs(whole, bits, 256, 6, 40 + bits)});
  }
  // The attractors' kind of frame: a few points in a field of one index, each pixel
  // twice across and each row two or three times.
  std::vector<std::uint8_t> sparse(whole, 15);
  const std::vector<std::uint8_t> points = noise(whole / 97, 4, 9);
  for (std::size_t i = 0; i < points.size(); ++i) sparse[i * 97 / 2 * 2 % whole] = points[i];
  images.push_back({640, 480, 4, sparse});
  // Runs of every length up to 40 of one value after another, through many clears.
  std::vector<std::uint8_t> cycled;
  std::mt19937 lengths(11);
  for (std::uint8_t value = 0; cycled.size() < whole; value = (value + 7) % 16)
    cycled.insert(cycled.end(), 1 + lengths() % 40, value);
  cycled.resize(whole);
  images.push_back({640, 480, 4, cycled});
  // A single pixel above the colour map among pixels that fit: first, last, inside
  // a run late in the frame, or where a run gives way to another value.
  const std::vector<std::uint8_t> twoValues = runs(whole, 4, 2, 90, 50);
  std::size_t change = whole / 2;
  while (twoValues[change] == twoValues[change - 1]) ++change;
  for (const std::size_t at : {std::size_t{0}, whole - 1, whole / 2 + 1, change}) {
    images.push_back({640, 480, 4, twoValues});
    images.back().pixels[at] |= 0xf0;
  }
  images.push_back({2, 1, 2, {0x87, 0x87}});
  LzwEncoder encoder;  // one for all, as a recording uses it
  for (const Image& image : images) {
    EXPECT_TRUE(test::SameBytes(giflibImageData(image), encodedImageData(encoder, image)))
        << image.width << " x " << image.height << " at " << image.bitsPerPixel << " bits";
  }
}

// Images of every length in a range, all starts of one frame: the image ends at each
// code size as it grows, and just before, at and after the first clear code (8-bit
// noise makes a code of nearly every pixel: 3837 codes fill the table); in a frame of
// runs, inside a run, at its end or at the start of the next, while the strings that
// end in runs grow, and around a clear code among runs too.
TEST(GifLzwTest, AnImageMayEndAnywhere) {
  struct Starts {
    int bits;
    int from, to;
    std::vector<std::uint8_t> pixels;  // `to` of them
  };
  const Starts startsOf[] = {
      {2, 1, 1200, noise(1200, 2, 10)},           {8, 3700, 4400, noise(4400, 8, 10)},
      {4, 1, 3000, runs(3000, 4, 2, 40, 12)},     {1, 1, 1500, runs(1500, 1, 2, 40, 13)},
      {8, 6300, 7300, runs(7300, 8, 256, 3, 14)},
  };
  for (const Starts& starts : startsOf) {
    LzwEncoder encoder;
    for (int length = starts.from; length <= starts.to; ++length) {
      const Image image{
          length, 1, starts.bits, {starts.pixels.begin(), starts.pixels.begin() + length}};
      ASSERT_EQ(giflibImageData(image), encodedImageData(encoder, image))
          << length << " pixels at " << starts.bits << " bits";
    }
  }
}

}  // namespace
}  // namespace mg::gif
