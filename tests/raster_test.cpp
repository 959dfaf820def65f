// The rasteriser on tiny bitmaps: Bresenham lines in every octant and across every
// edge of the canvas, ends rounded ties to even, cuts at the clip box for ends far
// outside, and the world-to-pixel mapping at its halves. Pictures are written as
// text, one string per row: '.' is colour 0, '#' colour 1.
#include "screen/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace mg {
namespace {

using Picture = std::vector<std::string>;

// A picture to draw into, all colour 0, drawn in colour 1.
struct Bitmap {
  // The vector value-initialises its elements, so a new bitmap is colour 0 throughout and a
  // drawing call on it has nothing to clear first. The initialisers read the parameters, which
  // hide the members of the same name. The product is taken in int before the cast, which suits
  // the tiny sizes used here; neither size may be negative.
  Bitmap(int width, int height)
      : width(width), height(height), pixels(static_cast<std::size_t>(width * height)) {}
  // The width comes from the first row alone and the height from the number of rows, so the rows
  // of a picture must be equally long. An empty picture has no first row to measure and gives a 0
  // by 0 bitmap.
  explicit Bitmap(const Picture& sameSizeAs)
      : Bitmap(sameSizeAs.empty() ? 0 : static_cast<int>(sameSizeAs[0].size()),
               static_cast<int>(sameSizeAs.size())) {}

  // The tests draw through the returned Canvas and then read `pixels`, so the bitmap has to
  // outlive the Canvas and its vector must not be resized in between. The last value is the colour
  // that drawing writes, which asText shows as '#'.
  Canvas canvas() { return {pixels, width, height, 1}; }

  int width;
  int height;
  // One byte per pixel, holding its colour, row after row from the top: the pixel at (column, row)
  // is at row * width + column. In a bitmap 5 wide, column 3 of row 2 is element 13. The loops
  // below that index `pixels` directly rely on this layout.
  std::vector<std::uint8_t> pixels;
};

// Colours from 2 up show as their last decimal digit, so 5 gives '5' and 12 gives '2'. Colours ten
// apart therefore look the same in a picture, except that 0 and 1 have signs of their own: 10
// shows as '0', not '.', and 11 as '1', not '#'.
char pixelChar(std::uint8_t colour) {
  if (colour == 0) return '.';
  if (colour == 1) return '#';
  return static_cast<char>('0' + colour % 10);
}

// Builds the same form the expected pictures are written in, so the two can be compared as plain
// vectors of strings. A bitmap of height 0 gives an empty vector and one of width 0 gives empty
// strings.
Picture asText(const Bitmap& bitmap) {
  Picture rows(static_cast<std::size_t>(bitmap.height), std::string(bitmap.width, '.'));
  for (int row = 0; row < bitmap.height; ++row) {
    for (int column = 0; column < bitmap.width; ++column)
      rows[row][column] = pixelChar(bitmap.pixels[row * bitmap.width + column]);
  }
  return rows;
}

// Lays the two pictures out row by row for a failure message. It must cope with pictures of
// different sizes, since looksLike calls it for those too. The left column starts from the 8
// letters of its heading and widens to the longest expected row, so the bars line up.
std::string sideBySide(const Picture& expected, const Picture& drawn) {
  std::size_t width = std::string_view("expected").size();
  for (const std::string& row : expected) width = std::max(width, row.size());
  // Takes its text by value because it pads the copy in place. The width is at least that of the
  // heading and of each expected row, so the resize adds spaces and never cuts anything off.
  const auto padded = [width](std::string text) {
    text.resize(width, ' ');
    return text;
  };
  std::ostringstream out;
  out << padded("expected") << " | drawn\n";
  // Runs to the taller picture's last row. The shorter one gives empty text from its end on, where
  // reading expected[row] or drawn[row] would go past the vector.
  for (std::size_t row = 0; row < std::max(expected.size(), drawn.size()); ++row) {
    out << padded(row < expected.size() ? expected[row] : "") << " | "
        << (row < drawn.size() ? drawn[row] : "") << "\n";
  }
  return out.str();
}

// Passes when the bitmap shows exactly `expected`; else names the first differing
// pixel (column and row from 0) and shows both pictures.
::testing::AssertionResult looksLike(const Bitmap& bitmap, const Picture& expected) {
  // The comparison is made on the text, not on the colours, so two colours that pixelChar shows
  // alike, such as 5 and 15, count as equal. Pictures therefore can only tell apart colours with
  // different signs.
  const Picture drawn = asText(bitmap);
  if (drawn == expected) return ::testing::AssertionSuccess();
  // Sizes are settled before the loops below, which index `expected` with the bounds of `drawn`.
  // When `expected` has rows, the equal row counts checked first mean that drawn[0] exists as
  // well; when it has none, the second test stops before touching either first row.
  if (expected.size() != drawn.size() ||
      (!expected.empty() && expected[0].size() != drawn[0].size()))
    return ::testing::AssertionFailure() << "the pictures differ in size\n"
                                         << sideBySide(expected, drawn);
  // Goes along each row from the top, so the pixel named is the first in reading order, not the
  // first that was drawn.
  for (std::size_t row = 0; row < drawn.size(); ++row) {
    for (std::size_t column = 0; column < drawn[row].size(); ++column) {
      if (drawn[row][column] == expected[row][column]) continue;
      return ::testing::AssertionFailure()
             << "first differing pixel at column " << column << ", row " << row << ": expected '"
             << expected[row][column] << "', drawn '" << drawn[row][column] << "'\n"
             << sideBySide(expected, drawn);
    }
  }
  // Reached when the pictures are unequal although no drawn pixel differs from the one expected
  // there. That takes an expected row, after the first, with extra characters at its end; the
  // function still has to report failure then.
  return ::testing::AssertionFailure() << sideBySide(expected, drawn);
}

// ---- Lines between pixels ----

struct PixelLineCase {
  // Becomes the last part of the test's name through caseName, so it must be unique within its
  // suite and made of letters, digits or underscores, as GoogleTest requires of parameter names.
  const char* name;
  // Column before row for each end, with rows counted downward as in the picture. The first end is
  // the start, and the order matters: at an exact half the line keeps to the start's side. Ends
  // may be negative or past the canvas size.
  std::int64_t x0, y0, x1, y1;
  Picture picture;  // also gives the canvas its size
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const PixelLineCase& c, std::ostream* os) { *os << c.name; }

// Gives tests readable names in place of running numbers, for example
// Octants/PixelLine.LightsTheExpectedPixels/RightThenDown, so that a single case can be picked
// with a filter.
std::string caseName(const ::testing::TestParamInfo<PixelLineCase>& info) {
  return info.param.name;
}

// Holds no state of its own: it ties the test body below to the suites of cases, each of which
// runs that same body with its own values. A new line case needs just another entry in a suite.
class PixelLine : public ::testing::TestWithParam<PixelLineCase> {};

// The picture serves twice, for the size of a blank canvas and as the expected result. The whole
// bitmap is compared, so a stray pixel fails a case just as a missing one does.
TEST_P(PixelLine, LightsTheExpectedPixels) {
  const PixelLineCase& c = GetParam();
  Bitmap bitmap(c.picture);
  Canvas canvas = bitmap.canvas();
  // The ends go in unclipped, even those off the canvas. InFromTheLeft runs from (-3, 0) to (4,
  // 3): at column 0 the row is 9/7, so 1, and at column 1 it is 12/7, so 2. Restarted at the edge
  // from (0, 1), the line would reach exactly 1.5 at column 1, stay on the start's side and light
  // row 1 instead.
  drawPixelLine(canvas, c.x0, c.y0, c.x1, c.y1);
  EXPECT_TRUE(looksLike(bitmap, c.picture));
}

// From the centre, three steps along the major axis and one along the minor one:
// the minor step comes at the second step (1/3 and 2/3 round to 0 and 1).
INSTANTIATE_TEST_SUITE_P(Octants, PixelLine,
                         ::testing::Values(PixelLineCase{"RightThenDown",
                                                         3,
                                                         3,
                                                         6,
                                                         4,
                                                         {".......",  //
                                                          ".......",  //
                                                          ".......",  //
                                                          "...##..",  //
                                                          ".....##",  //
                                                          ".......",  //
                                                          "......."}},
                                           PixelLineCase{"DownThenRight",
                                                         3,
                                                         3,
                                                         4,
                                                         6,
                                                         {".......",  //
                                                          ".......",  //
                                                          ".......",  //
                                                          "...#...",  //
                                                          "...#...",  //
                                                          "....#..",  //
                                                          "....#.."}},
                                           PixelLineCase{"DownThenLeft",
                                                         3,
                                                         3,
                                                         2,
                                                         6,
                                                         {".......",  //
                                                          ".......",  //
                                                          ".......",  //
                                                          "...#...",  //
                                                          "...#...",  //
                                                          "..#....",  //
                                                          "..#...."}},
                                           PixelLineCase{"LeftThenDown",
                                                         3,
                                                         3,
                                                         0,
                                                         4,
                                                         {".......",  //
                                                          ".......",  //
                                                          ".......",  //
                                                          "..##...",  //
                                                          "##.....",  //
                                                          ".......",  //
                                                          "......."}},
                                           PixelLineCase{"LeftThenUp",
                                                         3,
                                                         3,
                                                         0,
                                                         2,
                                                         {".......",  //
                                                          ".......",  //
                                                          "##.....",  //
                                                          "..##...",  //
                                                          ".......",  //
                                                          ".......",  //
                                                          "......."}},
                                           PixelLineCase{"UpThenLeft",
                                                         3,
                                                         3,
                                                         2,
                                                         0,
                                                         {"..#....",  //
                                                          "..#....",  //
                                                          "...#...",  //
                                                          "...#...",  //
                                                          ".......",  //
                                                          ".......",  //
                                                          "......."}},
                                           PixelLineCase{"UpThenRight",
                                                         3,
                                                         3,
                                                         4,
                                                         0,
                                                         {"....#..",  //
                                                          "....#..",  //
                                                          "...#...",  //
                                                          "...#...",  //
                                                          ".......",  //
                                                          ".......",  //
                                                          "......."}},
                                           PixelLineCase{"RightThenUp",
                                                         3,
                                                         3,
                                                         6,
                                                         2,
                                                         {".......",  //
                                                          ".......",  //
                                                          ".....##",  //
                                                          "...##..",  //
                                                          ".......",  //
                                                          ".......",  //
                                                          "......."}}),
                         caseName);

// Lines on which the minor coordinate either stays put or moves one pixel at each step, so no
// rounding is involved and the pictures test the counting alone. Both ends belong to the line:
// columns 4 to 1 light four pixels. With equal ends there are no steps to take, and still the one
// pixel must be lit.
INSTANTIATE_TEST_SUITE_P(StraightAndSingle, PixelLine,
                         ::testing::Values(PixelLineCase{"Horizontal",
                                                         0,
                                                         2,
                                                         4,
                                                         2,
                                                         {".....",  //
                                                          ".....",  //
                                                          "#####",  //
                                                          "....."}},
                                           PixelLineCase{"HorizontalLeftwards",
                                                         4,
                                                         1,
                                                         1,
                                                         1,
                                                         {".....",  //
                                                          ".####",  //
                                                          ".....",  //
                                                          "....."}},
                                           PixelLineCase{"Vertical",
                                                         1,
                                                         0,
                                                         1,
                                                         3,
                                                         {".#...",  //
                                                          ".#...",  //
                                                          ".#...",  //
                                                          ".#..."}},
                                           PixelLineCase{"VerticalUpwards",
                                                         3,
                                                         3,
                                                         3,
                                                         1,
                                                         {".....",  //
                                                          "...#.",  //
                                                          "...#.",  //
                                                          "...#."}},
                                           PixelLineCase{"Diagonal",
                                                         0,
                                                         0,
                                                         3,
                                                         3,
                                                         {"#....",  //
                                                          ".#...",  //
                                                          "..#..",  //
                                                          "...#."}},
                                           PixelLineCase{"AntiDiagonal",
                                                         4,
                                                         0,
                                                         1,
                                                         3,
                                                         {"....#",  //
                                                          "...#.",  //
                                                          "..#..",  //
                                                          ".#..."}},
                                           PixelLineCase{"SinglePoint",
                                                         2,
                                                         1,
                                                         2,
                                                         1,
                                                         {".....",  //
                                                          "..#..",  //
                                                          ".....",  //
                                                          "....."}}),
                         caseName);

// Where the minor coordinate is exactly halfway, the pixel stays on the side of the
// line's start: the same line drawn the other way lights other pixels.
INSTANTIATE_TEST_SUITE_P(Halves, PixelLine,
                         ::testing::Values(PixelLineCase{"TowardTheStartRightwards",
                                                         0,
                                                         0,
                                                         4,
                                                         1,
                                                         {"###..",  //
                                                          "...##"}},
                                           PixelLineCase{"TowardTheStartLeftwards",
                                                         4,
                                                         1,
                                                         0,
                                                         0,
                                                         {"##...",  //
                                                          "..###"}},
                                           PixelLineCase{"TowardTheStartDownwards",
                                                         0,
                                                         0,
                                                         1,
                                                         4,
                                                         {"#.",  //
                                                          "#.",  //
                                                          "#.",  //
                                                          ".#",  //
                                                          ".#"}}),
                         caseName);

// A line running off the canvas keeps the pixels it has there: it is not restarted
// at the edge. The ends outside lie two to four pixels out.
INSTANTIATE_TEST_SUITE_P(CanvasEdges, PixelLine,
                         ::testing::Values(PixelLineCase{"InFromTheLeft",
                                                         -3,
                                                         0,
                                                         4,
                                                         3,
                                                         {".....",  //
                                                          "#....",  //
                                                          ".##..",  //
                                                          "...##"}},
                                           PixelLineCase{"InFromTheRight",
                                                         7,
                                                         0,
                                                         0,
                                                         3,
                                                         {".....",  //
                                                          "....#",  //
                                                          "..##.",  //
                                                          "##..."}},
                                           PixelLineCase{"InFromTheTopOutAtTheBottom",
                                                         1,
                                                         -3,
                                                         3,
                                                         4,
                                                         {"..#..",  //
                                                          "..#..",  //
                                                          "..#..",  //
                                                          "...#."}},
                                           PixelLineCase{"UpFromBelowOutAtTheTop",
                                                         3,
                                                         6,
                                                         0,
                                                         -1,
                                                         {"#....",  //
                                                          ".#...",  //
                                                          ".#...",  //
                                                          "..#.."}},
                                           PixelLineCase{"ShallowAcrossTheTop",
                                                         0,
                                                         -1,
                                                         4,
                                                         1,
                                                         {"..##.",  //
                                                          "....#",  //
                                                          ".....",  //
                                                          "....."}},
                                           PixelLineCase{"PastTheRightEdge",
                                                         6,
                                                         -2,
                                                         9,
                                                         5,
                                                         {".....",  //
                                                          ".....",  //
                                                          ".....",  //
                                                          "....."}},
                                           PixelLineCase{"AboveTheCanvas",
                                                         0,
                                                         -5,
                                                         4,
                                                         -1,
                                                         {".....",  //
                                                          ".....",  //
                                                          ".....",  //
                                                          "....."}}),
                         caseName);

// Uses colours other than 0 and 1 to show that the colour written is the Canvas's own. The line
// covers columns 0 and 1 of row 1; the 5s above it and the 0 at column 2 have to survive, which
// gives "77." under "555".
TEST(Canvas, DrawsInItsColourAndLeavesTheRest) {
  Bitmap bitmap(3, 2);
  // Keeps the 3 * 2 elements that the sizes call for, and comes before the Canvas is made, so that
  // the Canvas is built on the same contents that looksLike reads afterwards.
  bitmap.pixels = {5, 5, 5, 0, 0, 0};
  Canvas canvas{bitmap.pixels, 3, 2, 7};
  drawPixelLine(canvas, 0, 1, 1, 1);
  EXPECT_TRUE(looksLike(bitmap, {"555",  //
                                 "77."}));
}

// ---- Segments between places: rounding and the clip box ----

constexpr Single kNaN = std::numeric_limits<Single>::quiet_NaN();
// The most negative finite value is written -kLargest below, because numeric_limits::min() is the
// smallest positive normal number for a floating-point type. The distance from -kLargest to
// kLargest is already infinite in Single, so work on such ends needs a wider type.
constexpr Single kLargest = std::numeric_limits<Single>::max();

// Rows grow downward here too, unlike world y, which grows upward once a window is set. The values
// may be fractions, lie far outside the canvas or be no number at all.
struct SegmentEnds {
  Single x0, y0, x1, y1;  // in pixels
};

// The counterpart of PixelLineCase for ends that are not yet whole pixels. The picture again sets
// the canvas size as well as the result.
struct SegmentCase {
  const char* name;
  SegmentEnds ends;
  Picture picture;
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class Segment : public ::testing::TestWithParam<SegmentCase> {};

// Hands the ends to drawSegment as they are, so the rounding and the cut at the clip box are
// tested together with the line drawn from their results. The PixelLine tests start one stage
// later, from whole pixels.
TEST_P(Segment, LightsTheExpectedPixels) {
  const SegmentCase& c = GetParam();
  Bitmap bitmap(c.picture);
  Canvas canvas = bitmap.canvas();
  drawSegment(canvas, {{c.ends.x0, c.ends.y0}, {c.ends.x1, c.ends.y1}});
  EXPECT_TRUE(looksLike(bitmap, c.picture));
}

// The rule for halves inside a line shows up here as well: in RoundedTiesToEven the line from (0,
// 0) to (4, 2) is at row 0.5 in column 1 and at 1.5 in column 3, and keeps to rows 0 and 1, the
// start's side. An end that is not a number suppresses the whole segment, including its good end
// at (0, 0), which is on the canvas.
INSTANTIATE_TEST_SUITE_P(
    Ends, Segment,
    ::testing::Values(
        // 0.5 and 2.5 round down to even, 3.5 up: the line from (0, 0) to (4, 2).
        SegmentCase{"RoundedTiesToEven",
                    {0.5f, 0.5f, 3.5f, 2.5f},
                    {"##...",  //
                     "..##.",  //
                     "....#",  //
                     "....."}},
        SegmentCase{"HorizontalFarBothWays",
                    {-1e30f, 2, 1e30f, 2},
                    {".....",  //
                     ".....",  //
                     "#####",  //
                     "....."}},
        // Cut at the clip box, the ends keep their column exactly.
        SegmentCase{"VerticalFarBothWays",
                    {2.4f, -1e30f, 2.4f, 1e30f},
                    {"..#..",  //
                     "..#..",  //
                     "..#..",  //
                     "..#.."}},
        SegmentCase{"DiagonalFarBothWays",
                    {-1e12f, -1e12f, 1e12f, 1e12f},
                    {"#....",  //
                     ".#...",  //
                     "..#..",  //
                     "...#."}},
        SegmentCase{"OneEndFarOut",
                    {2, 1, 1e20f, 1e20f},
                    {".....",  //
                     "..#..",  //
                     "...#.",  //
                     "....#"}},
        // Ends some 10^20 times apart, both beyond the box: the row still shows.
        SegmentCase{"OneEndFarBeyondTheOther",
                    {-kLargest, 1, 2e18f, 1},
                    {".....",  //
                     "#####",  //
                     ".....",  //
                     "....."}},
        SegmentCase{"MissingTheClipBox",
                    {1e30f, 1e30f, 2e30f, -5e30f},
                    {".....",  //
                     ".....",  //
                     ".....",  //
                     "....."}},
        SegmentCase{"FarButBelowTheCanvas",
                    {-1e30f, 10, 1e30f, 10},
                    {".....",  //
                     ".....",  //
                     ".....",  //
                     "....."}},
        SegmentCase{"AnEndNotANumber",
                    {0, 0, kNaN, 3},
                    {".....",  //
                     ".....",  //
                     ".....",  //
                     "....."}}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

// Sends one segment along each diagonal between the extreme corners of the Single range. It asks
// for no exact picture, just for an upper bound: a line at 45 degrees lights at most one pixel per
// column, so two of them light at most 10 of the 20. Ends spoilt by overflow could instead give a
// line that fills a row or column it should not touch.
TEST(SegmentsFarOut, TheLargestEndsDrawAtMostOnePixelPerColumn) {
  Bitmap bitmap(5, 4);
  Canvas canvas = bitmap.canvas();
  drawSegment(canvas, {{kLargest, kLargest}, {-kLargest, -kLargest}});
  drawSegment(canvas, {{-kLargest, kLargest}, {kLargest, -kLargest}});
  int lit = 0;
  // The comparison adds 0 or 1 per pixel whatever its colour. A pixel that both segments cross is
  // counted once, which keeps the bound valid.
  for (std::uint8_t p : bitmap.pixels) lit += p != 0;
  EXPECT_LE(lit, 2 * bitmap.width);
}

// Both ends beyond the box, one some 10^20 times further out than the other: both
// crossing parameters round to 1, and the near end, left where it was, must still
// be put on the box (its products with the far one would not fit in 64 bits).
// What is drawn then, if anything, lies on the line's own diagonal.
TEST(SegmentsFarOut, EndsAtAVastRatioDrawNoStrayPixels) {
  Bitmap bitmap(5, 4);
  Canvas canvas = bitmap.canvas();
  drawSegment(canvas, {{-kLargest, -kLargest}, {2e18f, 2e18f}});
  for (int row = 0; row < bitmap.height; ++row) {
    for (int column = 0; column < bitmap.width; ++column) {
      // Leaves the diagonal from (0, 0) to (3, 3) unjudged, lit or not. Column 4 never equals a
      // row on a canvas 4 high, so it has to stay empty from top to bottom.
      if (column == row) continue;
      // EXPECT rather than ASSERT, so that one run lists each stray pixel; their pattern tells
      // more about a wrongly cut end than the first of them would.
      EXPECT_EQ(bitmap.pixels[row * bitmap.width + column], 0)
          << "stray pixel at column " << column << ", row " << row;
    }
  }
}

// ---- The clip box ----

constexpr Ext kBox = kClipBox;
// With the box edges at 2^28 either side of 0, a line from -2^29 to 2^29 crosses them at (2^29 -
// 2^28) / 2^30 = 1/4 and at 3/4 of its length. These fractions and the products with them are
// exact in binary, so the tests below can compare with EXPECT_EQ and need no tolerance.
constexpr Ext kTwiceTheBox = 536870912.0;  // 2^29

// The ends are put on the very edge, one of them in a corner, so the test also fixes that the box
// includes its border. An end that lies there must come back with the same value, not one
// recomputed from a crossing.
TEST(ClipBox, SegmentsInsideAreLeftAsTheyAre) {
  const PixelSegment s{{-kBox, 3}, {kBox, -kBox}};
  // Checks the premise first: if either end counted as outside, the comparisons below would be
  // testing a cut rather than a segment left alone.
  ASSERT_TRUE(insideClipBox(s.a));
  ASSERT_TRUE(insideClipBox(s.b));
  const std::optional<PixelSegment> clipped = clipToBox(s);
  // An empty result stands for a segment with nothing inside the box. The check has to stop the
  // test before `clipped` is dereferenced.
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->a.column, s.a.column);
  EXPECT_EQ(clipped->a.row, s.a.row);
  EXPECT_EQ(clipped->b.column, s.b.column);
  EXPECT_EQ(clipped->b.row, s.b.row);
}

// Each cut end lies exactly on the edge it crossed; the other coordinate is
// interpolated, here exactly: the crossings are at a quarter and three quarters.
TEST(ClipBox, CutEndsLieExactlyOnTheEdgeTheyCross) {
  // The uncut coordinate runs from 0 to 1048576, which is 2^20. A quarter of the way along it is
  // 1048576 / 4 = 262144, and at three quarters 786432.
  const Ext quarter = 262144.0, threeQuarters = 786432.0;  // of 2^20
  // The expected segment keeps the direction of the given one: `a` is the cut end on the side
  // where the segment starts. Swapping the ends would change the pixels drawn, since halves go to
  // the start's side.
  struct Case {
    const char* name;
    PixelSegment segment;
    PixelSegment expected;
  };
  // Between them the four directions cross each edge of the box once on the way in and once on the
  // way out, so a mix-up of entering and leaving, or of columns and rows, fails at least one case.
  for (const Case& c : {
           Case{"LeftToRight",
                {{-kTwiceTheBox, 0}, {kTwiceTheBox, 1048576.0}},
                {{-kBox, quarter}, {kBox, threeQuarters}}},
           Case{"RightToLeft",
                {{kTwiceTheBox, 0}, {-kTwiceTheBox, 1048576.0}},
                {{kBox, quarter}, {-kBox, threeQuarters}}},
           Case{"TopToBottom",
                {{0, -kTwiceTheBox}, {1048576.0, kTwiceTheBox}},
                {{quarter, -kBox}, {threeQuarters, kBox}}},
           Case{"BottomToTop",
                {{0, kTwiceTheBox}, {1048576.0, -kTwiceTheBox}},
                {{quarter, kBox}, {threeQuarters, -kBox}}},
       }) {
    // The cases share the lines that check them, so a failure's line number alone would not say
    // which one it was; the trace adds the name.
    SCOPED_TRACE(c.name);
    const std::optional<PixelSegment> clipped = clipToBox(c.segment);
    // A failed ASSERT leaves the whole test, not just this round of the loop, so the cases after a
    // dropped segment are not run.
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->a.column, c.expected.a.column);
    EXPECT_EQ(clipped->a.row, c.expected.a.row);
    EXPECT_EQ(clipped->b.column, c.expected.b.column);
    EXPECT_EQ(clipped->b.row, c.expected.b.row);
  }
}

// The first two segments run parallel to an edge, so one of their coordinates never changes and
// there is no crossing with that pair of edges to compute: the constant value alone decides. The
// last two do cross the lines that the edges lie on, but outside the box.
TEST(ClipBox, SegmentsThatMissTheBoxAreDropped) {
  // Along the line from (3B, 0) to (0, -3B), with B = 2^28, column minus row stays 3B, while
  // inside the box it is at most 2B, at the corner (B, -B). The line comes left of the right edge
  // at 2/3 of its length but has passed above the top edge at 1/3. With twice B it would touch the
  // corner and no longer miss.
  const Ext thrice = 805306368.0;  // 3 * 2^28
  // Beside the box, parallel to its edge.
  EXPECT_FALSE(clipToBox({{kTwiceTheBox, 0}, {kTwiceTheBox, 5}}));
  // The same for rows: the columns 0 to 5 are well inside the box, but the row stays above the top
  // edge from end to end.
  EXPECT_FALSE(clipToBox({{0, -kTwiceTheBox}, {5, -kTwiceTheBox}}));
  // Across the corner region: beyond the right edge at one end, beyond the top at
  // the other, passing outside the corner between them.
  EXPECT_FALSE(clipToBox({{thrice, 0}, {0, -thrice}}));
  // The same the other way round: out through the right edge's line before in
  // through the top edge's.
  EXPECT_FALSE(clipToBox({{0, -thrice}, {thrice, 0}}));
}

// ---- World to pixel ----

struct NearestCase {
  Single v;
  // The number of pixels along the axis, so the valid results are 0 to size - 1. With size 5 a
  // value of 4.5 still has a pixel; with size 4 a value of 3.5 has none.
  int size;
  // Empty where the value has no pixel on the axis: it is not moved to the nearest edge pixel.
  std::optional<int> pixel;
};

// The value is judged after rounding, not before: -0.5 lies below 0 and 4.5 above the last pixel,
// yet both land on a pixel. 4.4999995f and -0.50000006f are the Singles next to such a tie, where
// the tie rule no longer applies. The huge values and NaN must be turned away before any
// conversion to int, which is undefined for them.
TEST(NearestPixel, RoundsTiesToEvenAndStopsAtTheEdges) {
  for (const NearestCase& c : {
           NearestCase{0.5f, 5, 0},
           NearestCase{1.5f, 5, 2},
           NearestCase{2.5f, 5, 2},
           NearestCase{4.5f, 5, 4},             // the last pixel, by the tie rule
           NearestCase{3.5f, 4, std::nullopt},  // rounds to 4, past the last pixel
           NearestCase{4.4999995f, 5, 4},
           NearestCase{5, 5, std::nullopt},
           NearestCase{-0.5f, 5, 0},  // rounds to -0
           NearestCase{-0.0f, 5, 0},
           NearestCase{-0.50000006f, 5, std::nullopt},  // rounds to -1
           NearestCase{-1, 5, std::nullopt},
           NearestCase{1e30f, 5, std::nullopt},
           NearestCase{-kLargest, 5, std::nullopt},
           NearestCase{kNaN, 5, std::nullopt},
       }) {
    // Comparing the optionals covers both kinds of mistake at once: an empty one equals nothing
    // but another empty one, so a pixel where none belongs fails, and so does a wrong or absent
    // pixel.
    EXPECT_EQ(nearestPixel(c.v, c.size), c.pixel) << c.v << " of " << c.size;
  }
}

// A default mapping passes both coordinates through, with y not turned over. The expected values
// are converted from the same Single literals because -1e30f is not exactly -1e30; comparing with
// the wider constant would fail. Going from Single to Ext loses nothing, so equality is exact.
TEST(WorldMapping, WithoutAWindowCoordinatesArePixels) {
  const PixelPlace p = WorldMapping{}.place(2.75f, -1e30f);
  EXPECT_EQ(p.column, Ext(2.75f));
  EXPECT_EQ(p.row, Ext(-1e30f));
}

// The window (0, 0)-(3, 5) spread over 5 x 4 pixels: x grows to the right, y upward,
// whichever way round the corners are given.
TEST(WorldMapping, TheWindowsCornersFallOnTheCornerPixels) {
  // Each way of naming the same two opposite corners must lead to the same picture, drawn into a
  // fresh bitmap. Five pixels have four steps between them and four have three, so the scales are
  // 4/3 and 3/5: (0, 5) goes to column 0, row 0 and (3, 0) to column 4, row 3.
  for (const WorldMapping& m :
       {WorldMapping::forWindow(0, 0, 3, 5, 5, 4), WorldMapping::forWindow(3, 5, 0, 0, 5, 4),
        WorldMapping::forWindow(0, 5, 3, 0, 5, 4)}) {
    Bitmap bitmap(5, 4);
    // The corner (3, 5) is left out on purpose of the check: with three corners lit, a picture
    // mirrored left to right or top to bottom differs from the expected one, while four would look
    // the same either way.
    for (const auto& [x, y] : {std::pair<Single, Single>{0, 5}, {3, 0}, {0, 0}}) {
      const PixelPlace p = m.place(x, y);
      // The places have to be rounded before they are compared: with 4/3 stored a little low, x =
      // 3 lands a hair short of column 4, and nearestPixel still gives 4.
      const std::optional<int> column = nearestPixel(p.column, 5);
      const std::optional<int> row = nearestPixel(p.row, 4);
      // Must come before the optionals are dereferenced in the next line, where an empty one would
      // be undefined behaviour.
      ASSERT_TRUE(column && row) << x << "," << y;
      bitmap.pixels[*row * 5 + *column] = 1;
    }
    EXPECT_TRUE(looksLike(bitmap, {"#....",  //
                                   ".....",  //
                                   ".....",  //
                                   "#...#"}));
  }
}

// The scale factors are stored as Doubles and multiplied in extended precision:
// where the exact place is a half, the Double's rounding decides. The window
// (0, 0)-(3, 5) over 5 x 4 pixels has the scales 4/3 and 3/5, both stored a little
// low, so the point (9/8, 5/2), exactly at column 1.5 and row 1.5, lands just short
// of both halves. Computed exactly, with the scales in extended precision, or with
// the products rounded to Doubles, it would fall on the halves and go to 2.
TEST(WorldMapping, TheDoubleScaleFactorsDecideTheHalves) {
  // The Double nearest 4/3 is about 7.4e-17 too low; times 9/8 that puts the column about 8.3e-17
  // below 1.5. Doubles just below 1.5 are 2.2e-16 apart, so a product rounded to Double would
  // return to exactly 1.5, while the finer steps of Ext keep the shortfall.
  const WorldMapping m = WorldMapping::forWindow(0, 0, 3, 5, 5, 4);
  // Both 1.125 and 2.5 are exact in Single, so the inputs add no error and the shortfall comes
  // from the stored scales alone.
  const PixelPlace p = m.place(1.125f, 2.5f);
  EXPECT_LT(p.column, Ext(1.5));
  // Holds because the row is measured down from the window's top: (5 - 2.5) times the low 3/5
  // falls just short of 1.5. Measured up from the bottom and taken from the last row, 3 minus that
  // same product would land just above 1.5 and round to 2, so the two forms are not
  // interchangeable.
  EXPECT_LT(p.row, Ext(1.5));
  EXPECT_EQ(nearestPixel(p.column, 5), 1);
  EXPECT_EQ(nearestPixel(p.row, 4), 1);

  // 5 wide over 5 pixels, the scale 4/5 is stored a little high: x = 5/8, exactly
  // column 0.5, lands just past it, on column 1 rather than the even 0.
  const WorldMapping wide = WorldMapping::forWindow(0, 0, 5, 1, 5, 4);
  // Looks at the column alone; the y passed in plays no part in the check. It is the opposite case
  // to the one above, a scale error that carries a place over the half instead of holding it back.
  EXPECT_EQ(nearestPixel(wide.place(0.625f, 0).column, 5), 1);
}

}  // namespace
}  // namespace mg
