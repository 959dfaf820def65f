// Recordings read back with the GIF decoder: every frame composited on the logical
// screen of 640 x 480, with its rectangle, its delay and the picture it leaves; and
// the pictures a recording must show, laid on the same logical screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "tests/support/comparisons.h"

namespace mg::test {

constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 480;
constexpr std::int64_t kNsPerHundredth = 10'000'000;

// A picture of the logical screen, packed 0xRRGGBB, row by row.
using Canvas = std::vector<std::uint32_t>;

// The screen laid on the logical screen: each pixel as a block of 2 x 2 (320 wide)
// or 1 x 2 (640 wide).
Canvas logicalPicture(const Screen& screen);
// A snapshot's picture, scaled to the logical screen.
Canvas logicalPicture(const RgbPicture& snapshot);

// A fingerprint of a whole picture, so that thousands of frames can be compared
// without keeping each one.
std::uint64_t digestOf(const Canvas& canvas);

struct DecodedFrame {
  int left, top, width, height;
  int delay;
  int disposal;
  std::int64_t start;    // hundredths from the start of the recording
  std::uint64_t digest;  // of the logical screen once this frame is drawn
  int colours;           // entries of the colour map it uses
  bool localMap;
};

struct DecodedGif {
  std::string version;
  int width = 0, height = 0;
  std::vector<DecodedFrame> frames;
  Canvas first, last;  // the logical screen after the first and the last frame

  std::int64_t duration() const {
    return frames.empty() ? 0 : frames.back().start + frames.back().delay;
  }
};

// Decodes the whole file and composites every frame over the ones before it; a file
// that cannot be decoded fails the test and gives no frames.
DecodedGif decodeGif(const std::filesystem::path& path);

// The recording's length in hundredths, read without composing its frames, or -1.
std::int64_t totalDelay(const std::filesystem::path& path);

// A picture the recording must show, and when, in hundredths of show time from the
// start of the recording.
struct ShownMoment {
  std::int64_t hundredth;
  Canvas picture;
};

// Every moment's picture is a frame, pixel for pixel, in the order of the show, on
// show at its moment: until then, or from then (a picture that came too soon after
// the one before starts up to two hundredths late).
::testing::AssertionResult ShowsEveryMoment(const DecodedGif& gif,
                                            std::span<const ShownMoment> moments);

}  // namespace mg::test
