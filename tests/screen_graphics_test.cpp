// The screen's graphics: world coordinates to pixels, and lines, clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "screen/screen.h"
#include "tests/support/comparisons.h"
#include "tests/support/faults.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

using test::FaultsWith;
using test::ShowRig;

// ---- World to pixel ----

TEST(Screen, ExtendedPrecisionDecidesTheRoundingOfHalves) {
  ShowRig rig({.mode = 7});
  // 20 * 7.97499999999999964... is just below 159.5.
  rig.screen.SetWorldWindow(-20, 35, 20, -20);
  rig.screen.PlotPoint(0, 0);
  ASSERT_TRUE(rig.recorder.points.back().pixel.has_value());
  EXPECT_EQ(rig.recorder.points.back().pixel->column, 159);
  // 15 * 6.63333333333333330... is just above 99.5.
  rig.screen.SetWorldWindow(-22, 15, 22, -15);
  rig.screen.PlotPoint(0, 0);
  ASSERT_TRUE(rig.recorder.points.back().pixel.has_value());
  EXPECT_EQ(rig.recorder.points.back().pixel->row, 100);

  // Rounded to Double, both products fall exactly on the half, where only the tie
  // rule decides (and 159.5 goes to 160). The products are exact in extended
  // precision, so rounding them to Double rounds once, as a Double product would;
  // a hardware product could stay at extended precision (x87) and miss the half.
  const Double sx = asDouble(Ext(319) / Ext(40));
  const Double sy = asDouble(Ext(199) / Ext(30));
  const Double x = asDouble(Ext(20) * sx), y = asDouble(Ext(15) * sy);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(159.5));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(99.5));
  EXPECT_EQ(roundToIntegral(Ext(x)).bits(), Ext(160).bits());
}

TEST(Screen, WindowCornersAreReorderedAndReportedAsGiven) {
  ShowRig rig({.mode = 7});
  rig.screen.SetWorldWindow(20, -20, -20, 35);
  ASSERT_EQ(rig.recorder.windows.size(), 1u);
  EXPECT_EQ(rig.recorder.windows[0], (std::array<Single, 4>{20, -20, -20, 35}));
  struct Case {
    Single x, y;
    int column, row;
  };
  for (const Case c : {Case{-20, 35, 0, 0}, Case{20, -20, 319, 199}, Case{0, 0, 159, 127}}) {
    rig.screen.PlotPoint(c.x, c.y);
    ASSERT_TRUE(rig.recorder.points.back().pixel.has_value()) << c.x << "," << c.y;
    EXPECT_EQ(rig.recorder.points.back().pixel->column, c.column);
    EXPECT_EQ(rig.recorder.points.back().pixel->row, c.row);
  }
}

TEST(Screen, EqualWindowCornersAreAnIllegalFunctionCall) {
  Screen screen;
  screen.SetMode(7);
  EXPECT_THAT([&] { screen.SetWorldWindow(1, 0, 1, 5); }, FaultsWith(kIllegalFunctionCall));
  EXPECT_THAT([&] { screen.SetWorldWindow(0, -2, 5, -2); }, FaultsWith(kIllegalFunctionCall));
  EXPECT_THAT([&] { screen.SetWorldWindow(0.0f, 0, -0.0f, 5); }, FaultsWith(kIllegalFunctionCall));
}

TEST(Screen, PixelCoordinatesRoundTiesToEvenAndStopAtTheEdges) {
  ShowRig rig({.mode = 7});  // no window: coordinates are pixels
  struct Case {
    Single x, y;
    bool on;
    int column, row;
  };
  for (const Case c :
       {Case{2.5f, 3.5f, true, 2, 4}, Case{-0.5f, 0, true, 0, 0}, Case{-0.5000001f, 0, false, 0, 0},
        Case{318.5f, 198.5f, true, 318, 198}, Case{319.49998f, 0, true, 319, 0},
        Case{319.5f, 0, false, 0, 0}, Case{0, 199.5f, false, 0, 0}, Case{-1, 5, false, 0, 0}}) {
    rig.screen.PlotPoint(c.x, c.y);
    const auto& pixel = rig.recorder.points.back().pixel;
    ASSERT_EQ(pixel.has_value(), c.on) << c.x << "," << c.y;
    if (c.on) {
      EXPECT_EQ(pixel->column, c.column) << c.x;
      EXPECT_EQ(pixel->row, c.row) << c.y;
    }
  }
}

TEST(Screen, PointsFarOffTheScreenDrawNothing) {
  ShowRig rig({.mode = 7});
  for (bool window : {false, true}) {
    if (window) rig.screen.SetWorldWindow(-20, 35, 20, -20);
    for (Single far : {1e30f, -1e30f, 3.4e38f, -3.4e38f}) {
      rig.screen.PlotPoint(far, 0);
      EXPECT_FALSE(rig.recorder.points.back().pixel.has_value());
      rig.screen.PlotPoint(0, far);
      EXPECT_FALSE(rig.recorder.points.back().pixel.has_value());
    }
  }
  EXPECT_EQ(test::litPixels(rig.screen), 0);
  EXPECT_TRUE(rig.screen.drawnSinceWipe());
}

// ---- Lines ----

// A plain Bresenham walk over every step, for comparison: the picture of a w x h
// screen with the line lit in colour 15.
std::vector<std::uint8_t> walkedLine(long x0, long y0, long x1, long y1, int w, int h) {
  std::vector<std::uint8_t> lit(static_cast<std::size_t>(w) * h, 0);
  const long dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::labs(dx) >= std::labs(dy);
  const long steps = std::max(std::labs(dx), std::labs(dy));
  long minor = xMajor ? y0 : x0, major = xMajor ? x0 : y0;
  const long minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const long majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const long span = std::labs(xMajor ? dy : dx);
  long error = 0;  // twice the distance ahead of the ideal line, in steps
  for (long i = 0; i <= steps; ++i) {
    const long x = xMajor ? major : minor, y = xMajor ? minor : major;
    if (x >= 0 && x < w && y >= 0 && y < h) lit[y * w + x] = 15;
    error += 2 * span;
    if (error > steps) {
      minor += minorStep;
      error -= 2 * steps;
    }
    major += majorStep;
  }
  return lit;
}

TEST(Screen, LinesMatchABresenhamWalkInEveryDirection) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-700, 1000);
  for (int i = 0; i < 300; ++i) {
    const int x0 = coordinate(random), y0 = coordinate(random) / 3;
    const int x1 = coordinate(random), y1 = coordinate(random) / 3;
    Screen screen;
    screen.SetMode(7);
    screen.DrawLine(x0, y0, x1, y1);
    ASSERT_TRUE(test::SamePicture(walkedLine(x0, y0, x1, y1, 320, 200), screen.pixels(), 320))
        << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
}

TEST(Screen, LinesIncludeBothEnds) {
  Screen screen;
  screen.SetMode(7);
  screen.DrawLine(5, 5, 10, 7);
  EXPECT_EQ(test::litPixels(screen), 6);
  EXPECT_EQ(screen.pixel(5, 5), 15);
  EXPECT_EQ(screen.pixel(10, 7), 15);
  screen.ClearScreen();
  screen.DrawLine(8, 8, 8, 8);
  EXPECT_EQ(test::litPixels(screen), 1);
}

TEST(Screen, LinesWithHugeEndsAreClipped) {
  Screen screen;
  screen.SetMode(7);
  screen.DrawLine(-1e30f, 100, 1e30f, 100);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(screen.pixel(x, 100), 15) << x;
  EXPECT_EQ(test::litPixels(screen), 320);

  // Ends beyond the clip box, on the diagonal.
  screen.ClearScreen();
  screen.DrawLine(-1e9f, -1e9f, 1e9f, 1e9f);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(screen.pixel(i, i), 15) << i;
  EXPECT_EQ(test::litPixels(screen), 200);

  // The largest ends there are: no fault, at most one pixel per column.
  screen.ClearScreen();
  screen.DrawLine(3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f);
  screen.DrawLine(-3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f);
  EXPECT_LE(test::litPixels(screen), 2 * 320);

  screen.ClearScreen();
  screen.DrawLine(1e30f, 1e30f, 2e30f, -5e30f);  // passes nowhere near
  screen.DrawLine(-1e30f, 250, 1e30f, 250);      // below the screen
  EXPECT_EQ(test::litPixels(screen), 0);

  // Through a window too: a steep line from far below to far above crosses x = 0.
  screen.SetWorldWindow(-20, 35, 20, -20);
  screen.DrawLine(0, -1e30f, 0, 1e30f);
  for (int y = 0; y < 200; ++y) ASSERT_EQ(screen.pixel(159, y), 15) << y;
  EXPECT_EQ(test::litPixels(screen), 200);
}

// One end some 10^19 times further out than the other: the clipped line still
// crosses the whole screen.
TEST(ScreenLines, AnEndFarBeyondTheOtherStillDrawsTheVisiblePart) {
  Screen screen;
  screen.SetMode(7);
  screen.SetWorldWindow(-20, 35, 20, -20);
  screen.DrawLine(-3.4028235e38f, 0, 2e18f, 0);
  int lit = 0;
  for (int column = 0; column < screen.width(); ++column) lit += screen.pixel(column, 127) != 0;
  EXPECT_EQ(lit, screen.width());
}

}  // namespace
}  // namespace mg
