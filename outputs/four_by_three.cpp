/*
 * Fills the picture through one running output position, widening each screen row once and copying
 * the result for its repeats.
 */
#include "outputs/four_by_three.h"

#include <algorithm>

#include "screen/screen.h"

namespace mg {

std::vector<std::uint8_t> fourByThreePixels(const Screen& screen) {
  const int width = screen.width();
  const int scaleX = kSeenWidth / width;
  const std::vector<std::uint8_t>& pixels = screen.pixels();
  // Sized for exactly 200 screen rows (40 groups of 5, each 12 shown rows, make 480); nothing
  // below checks the end.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(kSeenWidth) * kSeenHeight);
  auto out = seen.begin();
  for (int row = 0; row < screen.height(); ++row) {
    const auto wide = out;
    for (int x = 0; x < width; ++x) out = std::fill_n(out, scaleX, pixels[row * width + x]);
    // The row's repeats are copies of its first.
    for (int again = 1; again < kFourByThreeRows[row % 5]; ++again)
      out = std::copy(wide, wide + kSeenWidth, out);
  }
  return seen;
}

}  // namespace mg
