// The recording's frame builder on pictures of 4 x 4 pixels: the rectangle that
// changed, the colour map each frame takes and the pixels it sends.
#include "outputs/gif_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mg::gif {
namespace {

constexpr PackedRgb kBlack = 0x000000;
constexpr PackedRgb kRed = 0xff0000;
constexpr PackedRgb kGreen = 0x00ff00;
constexpr PackedRgb kBlue = 0x0000ff;
constexpr PackedRgb kWhite = 0xffffff;

// A picture of `rows` (one character per pixel, the digit its palette index) over
// `palette`, each pixel `scaleX` x `scaleY` logical pixels (every row the same).
Picture picture(const std::vector<std::string>& rows, const std::vector<PackedRgb>& palette,
                int scaleX = 1, int scaleY = 1) {
  Picture p;
  p.height = static_cast<int>(rows.size());
  p.width = static_cast<int>(rows[0].size());
  p.scaleX = scaleX;
  p.rows.fill(scaleY);
  for (std::size_t i = 0; i < palette.size(); ++i) p.colours[i] = palette[i];
  for (const std::string& row : rows) {
    for (char c : row) p.pixels.push_back(static_cast<std::uint8_t>(c - '0'));
  }
  return p;
}

const std::vector<PackedRgb> kFour = {kBlack, kRed, kGreen, kBlue};
const Picture kBlank = picture({"0000", "0000", "0000", "0000"}, kFour);

TEST(GifFrameTest, ChangedRectBoundsEveryChangedPixel) {
  EXPECT_EQ(changedRect(kBlank, kBlank), Rect{});
  const Picture two = picture({"0000", "0100", "0000", "0020"}, kFour);
  EXPECT_EQ(changedRect(kBlank, two), (Rect{1, 1, 3, 4}));
  const Picture corner = picture({"0000", "0000", "0000", "0003"}, kFour);
  EXPECT_EQ(changedRect(kBlank, corner), (Rect{3, 3, 4, 4}));
}

// Rows are compared several pixels at a time: one changed pixel at every place of a
// row whose width is no multiple of eight, alone and with a second one.
TEST(GifFrameTest, ChangedRectFindsAChangeAtEveryPlaceOfAWideRow) {
  const std::string blankRow(21, '0');
  const Picture blank = picture({blankRow, blankRow}, kFour);
  for (int x = 0; x < 21; ++x) {
    std::string row = blankRow;
    row[x] = '1';
    EXPECT_EQ(changedRect(blank, picture({blankRow, row}, kFour)), (Rect{x, 1, x + 1, 2})) << x;
    for (int other = x + 1; other < 21; ++other) {
      std::string two = row;
      two[other] = '2';
      EXPECT_EQ(changedRect(blank, picture({two, blankRow}, kFour)), (Rect{x, 0, other + 1, 1}))
          << x << ", " << other;
    }
  }
}

TEST(GifFrameTest, ChangedRectAmongCandidatesComparesOnlyThem) {
  // Pixels 2 wide: a change at screen (1, 1) and one at (3, 3) that is no candidate.
  const Picture before = picture({"0000", "0000", "0000", "0000"}, kFour, 2);
  const Picture after = picture({"0000", "0100", "0000", "0002"}, kFour, 2);
  // A candidate that did not change counts for nothing.
  EXPECT_EQ(changedRectAmong(before, after, std::vector<Pixel>{{1, 1}, {0, 2}}),
            (Rect{2, 1, 4, 2}));
  EXPECT_EQ(changedRectAmong(before, after, std::vector<Pixel>{{0, 0}}), Rect{});
  EXPECT_EQ(changedRectAmong(before, after, std::vector<Pixel>{{3, 3}, {1, 1}}),
            (Rect{2, 1, 8, 4}));
  // Another palette: every pixel may differ in colour, so all are compared.
  const Picture other = picture({"0000", "0000", "0000", "0000"}, {kWhite, kRed, kGreen, kBlue}, 2);
  EXPECT_EQ(changedRectAmong(before, other, std::vector<Pixel>{{1, 1}}), (Rect{0, 0, 8, 4}));
}

TEST(GifFrameTest, ChangedRectCountsInLogicalPixels) {
  // 2 x 2 screen pixels, each 2 wide and 1 high: a 4 x 2 logical screen.
  const Picture before = picture({"00", "00"}, kFour, 2, 1);
  const Picture after = picture({"00", "01"}, kFour, 2, 1);
  EXPECT_EQ(changedRect(before, after), (Rect{2, 1, 4, 2}));
}

TEST(GifFrameTest, TheScreensRowsTakeTwoThreeTwoThreeTwoRows) {
  // 200 rows on 480, worked by hand: rows 0, 1 show screen row 0; 2, 3, 4 row 1;
  // 5, 6 row 2; 7, 8, 9 row 3; 10, 11 row 4; then again from row 12 with row 5.
  std::vector<std::string> rows;
  for (int row = 0; row < 200; ++row)
    rows.push_back(std::string(1, static_cast<char>('0' + row % 4)));
  Picture p = picture(rows, kFour, 2);
  p.rows = kFourByThreeRows;
  EXPECT_EQ(p.logicalHeight(), 480);
  EXPECT_EQ(p.logicalTop(7), 17);
  const FrameImage frame = makeFrame(p, Rect{1, 0, 2, 480}, kFour);
  const std::vector<std::uint8_t> first = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 0, 0, 1, 1, 2};
  EXPECT_EQ(std::vector<std::uint8_t>(frame.pixels.begin(), frame.pixels.begin() + 15), first);
  EXPECT_EQ(frame.pixels[479], 199 % 4);
  Picture after = p;
  after.pixels[3] = 0;  // screen row 3: logical rows 7 to 9
  EXPECT_EQ(changedRect(p, after), (Rect{0, 7, 2, 10}));
}

TEST(GifFrameTest, ChangedRectAcrossModesComparesColours) {
  // Another mode (2 x 2 pixels of 2 x 2) and another palette, drawing the same
  // colours except one block: only that block changed.
  const Picture before = picture({"0000", "0000", "1100", "1100"}, kFour);
  const Picture after = picture({"00", "20"}, {kBlack, kWhite, kRed}, 2, 2);
  EXPECT_EQ(changedRect(before, after), Rect{});
  const Picture other = picture({"01", "20"}, {kBlack, kWhite, kRed}, 2, 2);
  EXPECT_EQ(changedRect(before, other), (Rect{2, 0, 4, 2}));
}

TEST(GifFrameTest, FirstFrameSendsEveryPixelInTheGlobalMap) {
  const Picture p = picture({"0123", "3210", "0000", "1111"}, kFour);
  const FrameImage frame = makeFrame(p, Rect{0, 0, 4, 4}, kFour);
  EXPECT_TRUE(frame.localMap.empty());
  EXPECT_EQ(frame.transparent, kNoTransparentColour);
  EXPECT_EQ(frame.pixels,
            (std::vector<std::uint8_t>{0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(GifFrameTest, KeptPixelsTakeAFreeIndexOfTheGlobalMap) {
  // Three colours in a map padded to four: the padding index is free.
  const std::vector<PackedRgb> three = {kBlack, kRed, kGreen};
  const Picture before = picture({"0000", "0000", "0000", "0000"}, three);
  const Picture after = picture({"0000", "0120", "0000", "0000"}, three);
  // Nothing kept within the rectangle: no transparency.
  const FrameImage frame = makeFrame(before, after, Rect{1, 1, 3, 2}, three);
  EXPECT_TRUE(frame.localMap.empty());
  EXPECT_EQ(frame.transparent, kNoTransparentColour);
  EXPECT_EQ(frame.pixels, (std::vector<std::uint8_t>{1, 2}));
  const FrameImage wider = makeFrame(before, after, Rect{0, 1, 4, 2}, three);
  EXPECT_EQ(wider.transparent, 3);
  EXPECT_EQ(wider.pixels, (std::vector<std::uint8_t>{3, 1, 2, 3}));
}

TEST(GifFrameTest, KeptPixelsTakeTheHighestIndexNoChangedPixelNeeds) {
  const Picture before = picture({"0000", "0000", "0000", "0000"}, kFour);
  const Picture after = picture({"1000", "0000", "0000", "0002"}, kFour);
  const FrameImage frame = makeFrame(before, after, Rect{0, 0, 4, 4}, kFour);
  EXPECT_TRUE(frame.localMap.empty());
  EXPECT_EQ(frame.transparent, 3);  // blue is unused
  EXPECT_EQ(frame.pixels[0], 1);
  EXPECT_EQ(frame.pixels[1], 3);
  EXPECT_EQ(frame.pixels[15], 2);
}

TEST(GifFrameTest, EveryIndexNeededSendsKeptPixelsAsTheyAre) {
  // The changed pixels need all four indices of the global map: none is left for
  // transparency, so the kept pixels are sent in their own colours.
  const Picture before = picture({"1111", "0000", "0000", "0000"}, kFour);
  const Picture after = picture({"0320", "1000", "0000", "0000"}, kFour);
  const FrameImage frame = makeFrame(before, after, Rect{0, 0, 4, 2}, kFour);
  EXPECT_TRUE(frame.localMap.empty());
  EXPECT_EQ(frame.transparent, kNoTransparentColour);
  EXPECT_EQ(frame.pixels, (std::vector<std::uint8_t>{0, 3, 2, 0, 1, 0, 0, 0}));
}

TEST(GifFrameTest, ColoursNotInTheGlobalMapGoInALocalMap) {
  const std::vector<PackedRgb> five = {kBlack, kRed, kGreen, kBlue, kWhite};
  const Picture after = picture({"0000", "4340", "0000", "0000"}, five);
  // Only changed pixels: the map holds their colours in the order they come.
  const FrameImage narrow = makeFrame(kBlank, after, Rect{1, 1, 3, 2}, kFour);
  EXPECT_EQ(narrow.localMap, (std::vector<PackedRgb>{kBlue, kWhite}));
  EXPECT_EQ(narrow.transparent, kNoTransparentColour);
  EXPECT_EQ(narrow.pixels, (std::vector<std::uint8_t>{0, 1}));
  // A kept pixel adds the transparent index after them.
  const FrameImage wide = makeFrame(kBlank, after, Rect{0, 1, 4, 2}, kFour);
  EXPECT_EQ(wide.localMap, (std::vector<PackedRgb>{kWhite, kBlue, 0}));
  EXPECT_EQ(wide.transparent, 2);
  EXPECT_EQ(wide.pixels, (std::vector<std::uint8_t>{0, 1, 0, 2}));
}

TEST(GifFrameTest, DuplicateColoursMapToTheirFirstIndex) {
  // Indices 1 and 3 are both red: the frame uses the first.
  const std::vector<PackedRgb> twice = {kBlack, kRed, kGreen, kRed};
  const Picture p = picture({"0123"}, twice);
  const FrameImage frame = makeFrame(p, Rect{0, 0, 4, 1}, twice);
  EXPECT_EQ(frame.pixels, (std::vector<std::uint8_t>{0, 1, 2, 1}));
}

// A recording lends every frame the memory of the frame before: whatever it holds
// does not show in the next one, over a picture of the same mode or of another.
TEST(GifFrameTest, AFrameInTheMemoryOfAnotherSendsOnlyItsOwnPixels) {
  FrameStore store;
  store.pixels.assign(64, 7);
  store.kept.assign(64, 1);
  const Picture after = picture({"0000", "0120", "0000", "0000"}, kFour);
  FrameImage frame = makeFrame(kBlank, after, Rect{0, 1, 4, 2}, kFour, store);
  EXPECT_EQ(frame.transparent, 3);
  EXPECT_EQ(frame.pixels, (std::vector<std::uint8_t>{3, 1, 2, 3}));
  // Across modes: 2 x 1 pixels 2 wide before, 4 x 1 pixels 1 wide now.
  store.pixels = std::move(frame.pixels);
  store.pixels.resize(64, 7);
  const Picture wide = picture({"00"}, kFour, 2);
  const Picture narrow = picture({"0100"}, kFour);
  frame = makeFrame(wide, narrow, Rect{0, 0, 4, 1}, kFour, store);
  EXPECT_EQ(frame.transparent, 3);
  EXPECT_EQ(frame.pixels, (std::vector<std::uint8_t>{3, 1, 3, 3}));
}

// Where only plotted points can have changed, the frame is worked out from them alone.
TEST(GifFrameTest, AFrameAmongPointsSendsOnlyThoseThatChanged) {
  // Pixels 2 x 2 logical pixels: (1, 0) and (2, 1) changed, (0, 1) plotted again in
  // its own colour, (1, 0) named twice.
  const Picture before = picture({"0000", "0000"}, kFour, 2, 2);
  const Picture after = picture({"0200", "0010"}, kFour, 2, 2);
  FrameStore store;
  const FrameImage frame =
      makeFrameAmong(before, after, Rect{2, 0, 6, 4},
                     std::vector<Pixel>{{2, 1}, {1, 0}, {0, 1}, {1, 0}}, kFour, store);
  EXPECT_TRUE(frame.localMap.empty());
  EXPECT_EQ(frame.transparent, 3);
  EXPECT_EQ(frame.pixels, (std::vector<std::uint8_t>{2, 2, 3, 3,  //
                                                     2, 2, 3, 3,  //
                                                     3, 3, 1, 1,  //
                                                     3, 3, 1, 1}));
}

// The same frame as the one that looks at every pixel, in every case that decides
// what a frame sends.
TEST(GifFrameTest, AFrameAmongPointsIsTheFrameOfEveryPixel) {
  const std::vector<PackedRgb> five = {kBlack, kRed, kGreen, kBlue, kWhite};
  const std::vector<PackedRgb> twice = {kBlack, kRed, kGreen, kRed};
  struct Case {
    const char* what;
    Picture before, after;
    Rect rect;
    std::vector<Pixel> points;
    std::vector<PackedRgb> globalMap;
  };
  const std::vector<Case> cases = {
      {"colours in a local map in the order of the rows, not of the points",
       picture({"0000", "0000"}, five),
       picture({"0400", "3000"}, five),
       Rect{0, 0, 2, 2},
       {{0, 1}, {1, 0}},
       kFour},
      {"a point in a colour that two indices show stays as it was",
       picture({"0100", "0000"}, twice),
       picture({"0300", "0020"}, twice),
       Rect{1, 0, 3, 2},
       {{1, 0}, {2, 1}},
       twice},
      {"every pixel changed: no transparent index",
       picture({"00", "00"}, kFour),
       picture({"12", "31"}, kFour),
       Rect{0, 0, 2, 2},
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
       kFour},
      {"every index needed: kept pixels sent as they are",
       picture({"1111", "0000"}, kFour),
       picture({"0320", "1000"}, kFour),
       Rect{0, 0, 4, 2},
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}},
       kFour},
      {"a rectangle through the middle of wide pixels",
       picture({"0000", "0000"}, kFour, 2, 3),
       picture({"0100", "0020"}, kFour, 2, 3),
       Rect{3, 1, 5, 5},
       {{1, 0}, {2, 1}},
       kFour},
      {"points outside the rectangle",
       picture({"0000", "0000"}, kFour),
       picture({"0100", "0000"}, kFour),
       Rect{1, 0, 2, 1},
       {{1, 0}, {3, 1}, {0, 0}},
       kFour},
      {"another palette: every pixel compared",
       picture({"0000"}, kFour),
       picture({"0100"}, {kWhite, kRed, kGreen, kBlue}),
       Rect{0, 0, 4, 1},
       {{1, 0}},
       kFour},
  };
  for (const Case& c : cases) {
    FrameStore store;
    store.pixels.assign(64, 7);
    const FrameImage among =
        makeFrameAmong(c.before, c.after, c.rect, c.points, c.globalMap, store);
    const FrameImage every = makeFrame(c.before, c.after, c.rect, c.globalMap);
    EXPECT_EQ(among.rect, every.rect) << c.what;
    EXPECT_EQ(among.localMap, every.localMap) << c.what;
    EXPECT_EQ(among.transparent, every.transparent) << c.what;
    EXPECT_EQ(among.pixels, every.pixels) << c.what;
  }
}

TEST(GifFrameTest, ColourMapSizesArePowersOfTwo) {
  const std::pair<int, int> cases[] = {{0, 2}, {1, 2},   {2, 2},   {3, 4},    {4, 4},
                                       {5, 8}, {16, 16}, {17, 32}, {256, 256}};
  for (auto [colours, size] : cases) {
    EXPECT_EQ(colourMapSize(colours), size) << colours << " colours";
  }
}

}  // namespace
}  // namespace mg::gif
