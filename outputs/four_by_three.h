// The screen as the displays show it: at 4:3, 640 x 480. A 320-wide pixel is 2
// wide, a 640-wide one 1 wide, and the 200 rows take 2, 3, 2, 3 and 2 rows in turn,
// 12 rows for every 5, as evenly as whole rows go. The GIF's frames and the
// window's saved pictures are made so; the snapshots keep the screen's own size.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mg {

class Screen;

inline constexpr int kSeenWidth = 640;
inline constexpr int kSeenHeight = 480;

// Shown rows per screen row, for screen rows 5k to 5k + 4 of every k.
using RowPattern = std::array<int, 5>;

inline constexpr RowPattern kFourByThreeRows{2, 3, 2, 3, 2};

// The first shown row of screen row `row` under `rows` (for a row below the last,
// the height of the rows above it).
constexpr int rowTop(const RowPattern& rows, int row) {
  int top = row / 5 * (rows[0] + rows[1] + rows[2] + rows[3] + rows[4]);
  for (int i = 0; i < row % 5; ++i) top += rows[i];
  return top;
}

// The screen row shown in shown row `shown` under `rows` (rowTop's inverse).
constexpr int rowUnder(const RowPattern& rows, int shown) {
  const int period = rows[0] + rows[1] + rows[2] + rows[3] + rows[4];
  int row = shown / period * 5;
  for (int rest = shown % period; rest >= rows[row % 5]; ++row) rest -= rows[row % 5];
  return row;
}

// The screen's palette indices at 640 x 480, row by row.
std::vector<std::uint8_t> fourByThreePixels(const Screen& screen);

}  // namespace mg
