// Comparisons whose failures say where: the first differing line of two texts, the
// first differing byte, the first differing pixel of two pictures (x, y, expected,
// got) and how many differ in all.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace mg::test {

// A picture in 8-bit RGB, row by row, three bytes a pixel.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// The picture a PNG file holds, or nothing when it cannot be read.
std::optional<RgbPicture> readPng(const std::filesystem::path& path);

// The screen's picture at one moment: its colour numbers and the palette they
// stood for then.
struct ScreenPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb> palette;

  static ScreenPicture of(const Screen& screen);
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The number of pixels that are not black (colour 0).
int litPixels(const Screen& screen);

// The first line (from 1) where two texts differ, one of them ending first counting
// as a difference; nothing when every line is the same.
std::optional<int> firstDifferingLine(std::string_view expected, std::string_view actual);
::testing::AssertionResult SameText(std::string_view expected, std::string_view actual);
::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual);

::testing::AssertionResult SamePicture(const RgbPicture& expected, const RgbPicture& actual);
// Colour numbers, `width` a row, as the screen holds them.
::testing::AssertionResult SamePicture(std::span<const std::uint8_t> expected,
                                       std::span<const std::uint8_t> actual, int width);
// Packed 0xRRGGBB values, `width` a row.
::testing::AssertionResult SamePicture(std::span<const std::uint32_t> expected,
                                       std::span<const std::uint32_t> actual, int width);
// The pictures of two PNG files.
::testing::AssertionResult SamePngFiles(const std::filesystem::path& expected,
                                        const std::filesystem::path& actual);

}  // namespace mg::test
