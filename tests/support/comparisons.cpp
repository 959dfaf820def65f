/*
 * Builds googletest results that point at the first place where two texts, byte strings or
 * pictures part. Pictures of each form share one walker over pixel indexes, firstDifferingPixel,
 * which reads the data only through callbacks. Those callbacks index without a bounds check, so a
 * caller settles that both sides have the same size before it starts the walk. PNG files are first
 * decoded to packed RGB and then take the same path.
 */
#include "tests/support/comparisons.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

namespace mg::test {

namespace {

// The views point into the caller's text, which must outlive them. A final newline opens no
// further line: "a\n" and "a" both give one line, while "a\n\nb" gives "a", "" and "b".
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // The last line needs its own case: npos + 1 wraps to 0, so substr would return the same text
    // and the loop would never end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::string hexRgb(std::uint32_t packed) {
  char text[16];
  // The mask keeps the text at six digits whatever the top byte holds.
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(packed & 0xFFFFFF));
  return text;
}

std::uint32_t pack(const std::uint8_t* rgb) {
  // Red lands in the high byte, as hexRgb expects: bytes 0x12, 0x34, 0x56 become 0x123456.
  return std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
}

// Compares two pictures of `count` pixels, `width` a row, through `differs(i)`;
// `describe(i)` says what pixel i is in each ("expected …, got …").
::testing::AssertionResult firstDifferingPixel(
    std::size_t count, int width, const std::function<bool(std::size_t)>& differs,
    const std::function<std::string(std::size_t)>& describe) {
  std::optional<std::size_t> first;
  std::size_t differing = 0;
  // The walk goes on past the first difference, because the message also gives the total.
  for (std::size_t i = 0; i < count; ++i) {
    if (!differs(i)) continue;
    if (!first) first = i;
    ++differing;
  }
  if (!first) return ::testing::AssertionSuccess();
  // Keeps the division and remainder defined for a width of 0 or less. With 320 a row, index 325
  // is reported as (5, 1).
  const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
  return ::testing::AssertionFailure()
         << "pixel (" << *first % w << ", " << *first / w << "): " << describe(*first) << " ("
         << differing << " of " << count << " pixels differ)";
}

::testing::AssertionResult sameSize(std::size_t expected, std::size_t actual, int width) {
  // Equal counts are not enough: the pixels must also fill whole rows, so 100 pixels at 320 a row
  // fail. The width is tested before the remainder, which would otherwise divide by zero.
  if (expected == actual && width > 0 && expected % static_cast<std::size_t>(width) == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "size " << actual << " pixels, expected " << expected << " (" << width << " a row)";
}

}  // namespace

std::optional<RgbPicture> readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set after the header is read, since that call fills in the file's own format, and before
  // PNG_IMAGE_SIZE, which works from this field.
  image.format = PNG_FORMAT_RGB;
  RgbPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // Three bytes a pixel, so a 10 by 4 picture takes 120. The zeros count too: with no background
  // passed below, libpng composes transparent pixels onto what the buffer already holds, here
  // black.
  picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 asks for rows without padding, which is what lets pixel i start at byte 3 *
  // i in SamePicture.
  const bool read = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!read) return std::nullopt;
  return picture;
}

// Pixels and palette are copied into the picture's own vectors, so later drawing or palette
// changes leave it as it was.
ScreenPicture ScreenPicture::of(const Screen& screen) {
  const std::span<const Rgb> palette = screen.palette();
  return {screen.width(), screen.height(), screen.pixels(), {palette.begin(), palette.end()}};
}

int litPixels(const Screen& screen) {
  return static_cast<int>(std::count_if(screen.pixels().begin(), screen.pixels().end(),
                                        [](std::uint8_t p) { return p != 0; }));
}

std::optional<int> firstDifferingLine(std::string_view expected, std::string_view actual) {
  const std::vector<std::string_view> e = linesOf(expected), a = linesOf(actual);
  for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    if (i >= e.size() || i >= a.size() || e[i] != a[i]) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

::testing::AssertionResult SameText(std::string_view expected, std::string_view actual) {
  if (const std::optional<int> line = firstDifferingLine(expected, actual)) {
    const std::vector<std::string_view> e = linesOf(expected), a = linesOf(actual);
    // Line numbers start at 1 and vector indexes at 0; the text that ran out first shows as (end).
    const std::size_t i = static_cast<std::size_t>(*line - 1);
    return ::testing::AssertionFailure()
           << "line " << *line << ": expected [" << (i < e.size() ? e[i] : "(end)") << "], got ["
           << (i < a.size() ? a[i] : "(end)") << "]";
  }
  // linesOf drops a final newline, so "a\n" and "a" have equal lines and are told apart only here.
  if (expected != actual) {
    return ::testing::AssertionFailure() << "the texts differ in their last line's ending";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
  // Passing both ends makes mismatch stop where the shorter string does. "abc" against "ab" stops
  // at byte 2, with 0x63 expected and (end) got.
  const auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  if (e == expected.end() && a == actual.end()) return ::testing::AssertionSuccess();
  const std::size_t at = static_cast<std::size_t>(e - expected.begin());
  const auto byte = [](auto it, auto end) {
    if (it == end) return std::string("(end)");
    char text[8];
    // Going through unsigned char keeps a byte of 0x80 or more at two digits; a negative char
    // would widen to eight.
    std::snprintf(text, sizeof text, "0x%02x",
                  static_cast<unsigned>(static_cast<unsigned char>(*it)));
    return std::string(text);
  };
  return ::testing::AssertionFailure() << "byte " << at << ": expected " << byte(e, expected.end())
                                       << ", got " << byte(a, actual.end()) << " (sizes "
                                       << expected.size() << " and " << actual.size() << ")";
}

::testing::AssertionResult SamePicture(const RgbPicture& expected, const RgbPicture& actual) {
  // Both sides are compared, not just the area: 2x3 and 3x2 pictures hold equally many bytes.
  if (expected.width != actual.width || expected.height != actual.height) {
    return ::testing::AssertionFailure()
           << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
           << "x" << expected.height;
  }
  const std::size_t count = static_cast<std::size_t>(expected.width) * expected.height;
  return firstDifferingPixel(
      count, expected.width,
      [&](std::size_t i) {
        // Needs three bytes for each pixel in both vectors, as readPng allocates them.
        return !std::equal(&expected.rgb[3 * i], &expected.rgb[3 * i] + 3, &actual.rgb[3 * i]);
      },
      [&](std::size_t i) {
        return "expected " + hexRgb(pack(&expected.rgb[3 * i])) + ", got " +
               hexRgb(pack(&actual.rgb[3 * i]));
      });
}

::testing::AssertionResult SamePicture(std::span<const std::uint8_t> expected,
                                       std::span<const std::uint8_t> actual, int width) {
  // A failed size check is returned as it is, with its own message, before the walk can index the
  // shorter span.
  if (auto size = sameSize(expected.size(), actual.size(), width); !size) return size;
  return firstDifferingPixel(
      expected.size(), width, [&](std::size_t i) { return expected[i] != actual[i]; },
      [&](std::size_t i) {
        return "expected colour " + std::to_string(expected[i]) + ", got " +
               std::to_string(actual[i]);
      });
}

::testing::AssertionResult SamePicture(std::span<const std::uint32_t> expected,
                                       std::span<const std::uint32_t> actual, int width) {
  if (auto size = sameSize(expected.size(), actual.size(), width); !size) return size;
  return firstDifferingPixel(
      expected.size(), width, [&](std::size_t i) { return expected[i] != actual[i]; },
      [&](std::size_t i) {
        return "expected " + hexRgb(expected[i]) + ", got " + hexRgb(actual[i]);
      });
}

::testing::AssertionResult SamePngFiles(const std::filesystem::path& expected,
                                        const std::filesystem::path& actual) {
  const std::optional<RgbPicture> e = readPng(expected);
  // An unreadable file fails the comparison, even when neither can be read.
  if (!e) return ::testing::AssertionFailure() << "cannot read " << expected;
  const std::optional<RgbPicture> a = readPng(actual);
  if (!a) return ::testing::AssertionFailure() << "cannot read " << actual;
  return SamePicture(*e, *a);
}

}  // namespace mg::test
