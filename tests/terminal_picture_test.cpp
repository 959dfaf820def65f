// The terminal's picture of the screen: how areas of pixels are sampled, where
// text and blocks land in the cells, which colours are sent, and plain characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "display/terminal/cell_picture.h"
#include "display/terminal/terminal_display_on.h"
#include "screen/screen.h"
#include "tests/support/terminal_screens.h"

namespace mg {
namespace {

using test::composed;
using test::FakeScreen;
using test::kBlack;
using test::kCyan;
using test::kMagenta;
using test::kWhite;

// The characters of `count` cells of `row` from column `from`, '.' where no text is.
std::string rowText(const CellGrid& grid, int row, int from, int count) {
  std::string s;
  for (int c = from; c < from + count; ++c) {
    const Cell& cell = grid.at(c, row);
    s += cell.kind == CellKind::Text ? static_cast<char>(cell.ch) : '.';
  }
  return s;
}

// ---------------------------------------------------------------------------
// Sampling: a lit pixel wins.

TEST(TerminalSampling, ALitPixelWinsOverBackground) {
  // A 6 x 4 picture: one dot at (4, 1), a one-pixel line along row 3 from x = 0 to 2.
  const std::vector<std::uint8_t> picture = {
      0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 0, 9, 0,  //
      0, 0, 0, 0, 0, 0,  //
      2, 2, 2, 0, 0, 0,  //
  };
  EXPECT_EQ(sampleArea(picture.data(), 6, {3, 0, 6, 2}), 9) << "one dot among five blanks";
  EXPECT_EQ(sampleArea(picture.data(), 6, {0, 0, 3, 3}), 0) << "nothing lit";
  EXPECT_EQ(sampleArea(picture.data(), 6, {0, 2, 6, 4}), 2) << "a line among nine blanks";
  EXPECT_EQ(sampleArea(picture.data(), 6, {4, 1, 5, 2}), 9) << "a single pixel";
}

TEST(TerminalSampling, TheMostFrequentLitColourWinsTiesToTheLowerNumber) {
  const std::vector<std::uint8_t> picture = {
      5, 3, 3, 0,  //
      5, 0, 7, 7,  //
  };
  EXPECT_EQ(sampleArea(picture.data(), 4, {0, 0, 3, 2}), 3);  // 3 twice, 5 twice: tie
  EXPECT_EQ(sampleArea(picture.data(), 4, {1, 0, 4, 2}), 3);  // 3 twice, 7 twice: tie
  EXPECT_EQ(sampleArea(picture.data(), 4, {2, 0, 4, 2}), 7);  // 7 twice, 3 once
}

// ---------------------------------------------------------------------------
// The picture: blocks of two samples and runs of text in cells.

TEST(TerminalPicture, DotsAndThinLinesSurviveShrinking) {
  // 320 x 200 on 80 x 25 cells: 67 x 50 samples, about 5 x 4 pixels each.
  FakeScreen screen;
  screen.plot(160, 101, 3);                              // a single dot
  for (int x = 0; x < 320; ++x) screen.plot(x, 150, 5);  // a one-pixel line
  const CellGrid grid = composed(screen.view(), 80, 25);
  const CellRect place = fitScreen(80, 25, 7, 40);
  const int dotColumn = place.left + 160 * place.width / 320;
  const int dotSample = 101 * 2 * place.height / 200;
  const Cell& dot = grid.at(dotColumn, place.top + dotSample / 2);
  EXPECT_EQ(dot.kind, CellKind::Blocks);
  EXPECT_EQ(dotSample % 2 == 1 ? dot.lower : dot.upper, kCyan);
  int lit = 0;
  for (const Cell& cell : grid.cells) lit += (cell.upper == kCyan) + (cell.lower == kCyan);
  EXPECT_EQ(lit, 1) << "the dot shows in exactly one sample";

  const int lineSample = 150 * 2 * place.height / 200;
  for (int c = place.left; c < place.left + place.width; ++c) {
    const Cell& cell = grid.at(c, place.top + lineSample / 2);
    ASSERT_EQ(lineSample % 2 == 1 ? cell.lower : cell.upper, kMagenta) << "column " << c;
  }
  EXPECT_EQ(grid.at(0, 12).kind, CellKind::Blank) << "the bars beside the picture";
}

TEST(TerminalPicture, PrintedTextIsShownAsCharactersAtItsPlace) {
  FakeScreen screen;
  screen.print(1, 1, "D1 = -Y - Z", 15);
  screen.print(2, 1, "degrees =", 3);
  screen.print(2, 15, "12.5 ", 3);  // after a print zone
  const CellGrid grid = composed(screen.view(), 80, 25);
  const CellRect place = fitScreen(80, 25, 7, 40);
  EXPECT_EQ(rowText(grid, place.top, place.left, 12), "D1 = -Y - Z.");
  EXPECT_EQ(grid.at(place.left, place.top).lower, kWhite);
  EXPECT_EQ(grid.at(place.left, place.top).upper, kBlack);
  // The zone's run starts where column 15 lies in the picture.
  const int zone = place.left + 14 * place.width / 40;
  EXPECT_EQ(rowText(grid, place.top + 1, place.left, 9), "degrees =");
  EXPECT_EQ(rowText(grid, place.top + 1, zone, 4), "12.5");
  EXPECT_EQ(grid.at(zone - 1, place.top + 1).kind, CellKind::Blocks);
  EXPECT_EQ(grid.at(zone, place.top + 1).lower, kCyan);
  // The glyphs themselves leave no smear of blocks next to the characters.
  for (int c = place.left + 11; c < place.left + place.width; ++c) {
    EXPECT_EQ(grid.at(c, place.top).upper, kBlack);
    EXPECT_EQ(grid.at(c, place.top).lower, kBlack);
  }
}

TEST(TerminalPicture, TextRowsKeepTheirPlaceOnATallTerminal) {
  FakeScreen screen;
  for (int row = 1; row <= kTextRows; ++row) screen.print(row, 1, std::to_string(row), 15);
  const CellGrid grid = composed(screen.view(), 200, 60);
  const CellRect place = fitScreen(200, 60, 7, 40);
  int previous = -1;
  for (int row = 1; row <= kTextRows; ++row) {
    const int expected = ((row - 1) * 8 + 4) * place.height / 200;
    EXPECT_EQ(rowText(grid, place.top + expected, place.left, 2).substr(0, row < 10 ? 1 : 2),
              std::to_string(row));
    EXPECT_GT(expected, previous);
    previous = expected;
  }
}

TEST(TerminalPicture, OnA24RowTerminalEachRowOfTheTextAreaHasItsOwnRow) {
  for (int mode : {0, 7}) {
    FakeScreen screen = mode == 0 ? FakeScreen(0, 640, 80) : FakeScreen();
    for (int row = 1; row <= kTextAreaRows; ++row) screen.print(row, 1, std::to_string(row), 15);
    const CellGrid grid = composed(screen.view(), 80, 24);
    const CellRect place = fitScreen(80, 24, mode, screen.columns);
    for (int row = 1; row <= kTextAreaRows; ++row) {
      EXPECT_EQ(rowText(grid, row - 1, place.left, 2).substr(0, row < 10 ? 1 : 2),
                std::to_string(row))
          << "mode " << mode;
    }
  }
}

TEST(TerminalPicture, RunsThatWouldOverlapArePushedApart) {
  // Text mode, 80 columns, on a 50-column terminal: the runs keep one space between.
  FakeScreen screen(0, 640, 80);
  screen.print(1, 1, "matrix", 7);
  screen.print(1, 9, "is", 7);
  screen.print(2, 1, std::string(13, 'a'), 7);
  screen.print(2, 16, std::string(13, 'b'), 7);
  const CellGrid grid = composed(screen.view(), 50, 25);
  EXPECT_EQ(rowText(grid, 0, 0, 10), "matrix.is.");
  EXPECT_EQ(rowText(grid, 1, 0, 28), std::string(13, 'a') + "." + std::string(13, 'b') + ".");
}

TEST(TerminalPicture, TextModeIsPlainText) {
  FakeScreen screen(0, 640, 80);
  screen.plot(5, 5, 7);  // pixels of text mode are not shown as blocks
  screen.print(1, 1, "matrix is", 7);
  screen.print(25, 1, "Hit any key to return to system", 7);
  const CellGrid grid = composed(screen.view(), 100, 30);
  const CellRect place = fitScreen(100, 30, 0, 80);
  EXPECT_EQ(place, (CellRect{10, 2, 80, 25}));
  EXPECT_EQ(rowText(grid, 2, 10, 10), "matrix is.");
  EXPECT_EQ(rowText(grid, 26, 10, 31), "Hit any key to return to system");
  for (const Cell& cell : grid.cells) EXPECT_NE(cell.kind, CellKind::Blocks);
}

TEST(TerminalPicture, FitKeepsFourByThreeOnTallCells) {
  struct Case {
    int columns, rows, mode, textColumns;
    CellRect place;
  };
  const Case cases[] = {
      {80, 25, 7, 40, {6, 0, 67, 25}},     // 67 x 50 samples: 4:3
      {80, 24, 1, 40, {8, 0, 64, 24}},     // 64 x 48
      {200, 50, 7, 40, {33, 0, 133, 50}},  // wide terminal: bars left and right
      {80, 60, 7, 40, {0, 15, 80, 30}},    // tall terminal: bars above and below
      {80, 25, 2, 80, {0, 0, 80, 25}},     // 80 text columns need 80 cells
      {60, 25, 2, 80, {0, 1, 60, 22}},     // not there: as wide as the terminal
      {100, 30, 0, 80, {10, 2, 80, 25}},   // text mode: its grid
      {1, 1, 7, 40, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitScreen(c.columns, c.rows, c.mode, c.textColumns), c.place)
        << c.columns << " x " << c.rows << " mode " << c.mode;
  }
}

// ---------------------------------------------------------------------------
// Colours.

TEST(TerminalColours, NearestOfThe256) {
  struct Case {
    Rgb colour;
    int index;
  };
  const Case cases[] = {
      {{0, 0, 0}, 16},           {{255, 255, 255}, 231}, {{0xAA, 0xAA, 0xAA}, 248},
      {{0x55, 0x55, 0x55}, 240}, {{0, 0, 0xAA}, 19},     {{0xFF, 0x55, 0x55}, 203},
      {{0x55, 0xFF, 0xFF}, 87},  {{0xAA, 0x55, 0}, 130}, {{0x55, 0xFF, 0x55}, 83},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestPaletteColour(c.colour), c.index)
        << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
  }
}

TEST(TerminalColours, TrueColourOnlyWhenTheTerminalSaysSo) {
  EXPECT_EQ(colourDepthFor("truecolor"), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor("24bit"), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor(nullptr), ColourDepth::Palette256);
  EXPECT_EQ(colourDepthFor(""), ColourDepth::Palette256);
  EXPECT_EQ(colourDepthFor("yes"), ColourDepth::Palette256);
}

// ---------------------------------------------------------------------------
// Plain characters, for a terminal that takes no UTF-8.

TEST(TerminalPicture, PlainAsciiCellsShowOneSampleEachAndNoOtherBytes) {
  FakeScreen screen;
  screen.plot(160, 101, 3);  // a single dot
  screen.print(1, 1, "D1 = -Y - Z", 15);
  CellGrid grid;
  grid.resize(80, 25);
  CellComposer(CharacterSet::Ascii).compose(screen.view(), grid);
  int lit = 0;
  for (const Cell& cell : grid.cells) {
    if (cell.kind == CellKind::Blocks) {
      EXPECT_EQ(cell.upper, cell.lower);
    }
    lit += cell.upper == kCyan;
  }
  EXPECT_EQ(lit, 1) << "the dot still shows";
  const CellRect place = fitScreen(80, 25, 7, 40);
  EXPECT_EQ(rowText(grid, place.top, place.left, 11), "D1 = -Y - Z");
  for (const ColourDepth depth : {ColourDepth::Palette256, ColourDepth::TrueColour}) {
    std::string bytes;
    CellEncoder(depth).encode(grid, grid, true, bytes);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  }
}

TEST(TerminalPicture, TheLocaleSaysWhetherTheTerminalTakesUtf8) {
  struct Case {
    const char* lcAll;
    CharacterSet expected;
  };
  const Case cases[] = {
      {"C", CharacterSet::Ascii},
      {"POSIX", CharacterSet::Ascii},
      {"C.UTF-8", CharacterSet::Unicode},
      {"xx_XX.UTF-8", CharacterSet::Unicode},  // named but not installed
      {"xx_XX.ISO-8859-1", CharacterSet::Ascii},
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string before = saved ? saved : "";
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lcAll, 1);
    EXPECT_EQ(characterSetOfLocale(), c.expected) << c.lcAll;
  }
  if (saved) {
    setenv("LC_ALL", before.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace mg
