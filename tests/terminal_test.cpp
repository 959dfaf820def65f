// The terminal display: how the picture becomes cells, how cells become bytes, the
// keys, and the display itself run against a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "display/terminal/cell_picture.h"
#include "display/terminal/terminal_display_on.h"
#include "display/terminal/terminal_keys.h"
#include "frame/font.h"
#include "frame/pause.h"
#include "frame/screen.h"
#include "frame/user_request.h"
#include "tests/support/program_runner.h"

namespace mg {
namespace {

using namespace std::chrono_literals;

// These tests check a terminal display layer by layer, from pixels to a whole program running on a
// pseudo-terminal. FakeScreen supplies a picture made by hand, composed() turns it into a grid of
// cells, and PlaybackTerminal replays the encoder's bytes so that expectShows() can compare what a
// viewer would see with that grid. From the display tests on, PseudoTerminal stands in for the
// user's terminal: a thread collects the output while the test types keys, resizes or sends
// signals. Tests that end or stop the process run it in a forked child, start the reading thread
// only after the fork, and then compare the terminal's mode and last bytes with what they should
// be.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// Cyan and magenta are palette entries 3 and 5 in FakeScreen::view(), so a pixel plotted with 3 or
// 5 is looked for under these names.
constexpr Rgb kCyan{0x55, 0xFF, 0xFF};
constexpr Rgb kMagenta{0xFF, 0x55, 0xFF};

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
  // The area is left, top, right, bottom, with right and bottom left out: {3, 0, 6, 2} covers x 3
  // to 5 and y 0 to 1, six pixels, of which only (4, 1) is lit.
  EXPECT_EQ(sampleArea(picture.data(), 6, {3, 0, 6, 2}), 9) << "one dot among five blanks";
  // The bottom edge 3 is exclusive, so the line along row 3 stays outside; were it counted, the
  // answer would be 2 instead of 0.
  EXPECT_EQ(sampleArea(picture.data(), 6, {0, 0, 3, 3}), 0) << "nothing lit";
  // Twelve pixels, three of them lit: blanks never outvote a lit colour, however many there are.
  EXPECT_EQ(sampleArea(picture.data(), 6, {0, 2, 6, 4}), 2) << "a line among nine blanks";
  EXPECT_EQ(sampleArea(picture.data(), 6, {4, 1, 5, 2}), 9) << "a single pixel";
}

TEST(TerminalSampling, TheMostFrequentLitColourWinsTiesToTheLowerNumber) {
  const std::vector<std::uint8_t> picture = {
      5, 3, 3, 0,  //
      5, 0, 7, 7,  //
  };
  // The area holds 5, 3, 3 above 5, 0, 7. Colours 3 and 5 both count two, and the lower number
  // wins even though 5 is met first.
  EXPECT_EQ(sampleArea(picture.data(), 4, {0, 0, 3, 2}), 3);  // 3 twice, 5 twice: tie
  // Here 0 also occurs twice, yet takes no part in the tie between 3 and 7.
  EXPECT_EQ(sampleArea(picture.data(), 4, {1, 0, 4, 2}), 3);  // 3 twice, 7 twice: tie
  // The area holds 3, 0 above 7, 7: the count decides before the number does, so the higher colour
  // wins.
  EXPECT_EQ(sampleArea(picture.data(), 4, {2, 0, 4, 2}), 7);  // 7 twice, 3 once
}

// A mode 7 screen made by hand, drawn on as a demonstration would.
struct FakeScreen {
  int mode = 7;
  int width = 320;
  // The height is 200 for every mode, since the constructor changes only mode, width and columns:
  // 25 text rows of 8 pixels each.
  int height = 200;
  int columns = 40;
  std::vector<std::uint8_t> pixels;
  std::array<std::string, kTextRows> text;
  std::array<std::vector<std::uint8_t>, kTextRows> colours;

  // Width and columns must agree on 8-pixel characters, as 320 with 40 or 640 with 80 do, because
  // print() finds a glyph's pixels from its column number.
  explicit FakeScreen(int m = 7, int w = 320, int c = 40) : mode(m), width(w), columns(c) {
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int r = 0; r < kTextRows; ++r) {
      // Each row is filled to its full length at once, so that print() can overwrite single
      // characters by index.
      text[r] = std::string(columns, ' ');
      colours[r].assign(columns, 0);
    }
  }
  // Coordinates count from 0 and are not checked: x must stay below the width, or the dot lands on
  // a later row, and y below the height.
  void plot(int x, int y, int colour) { pixels[y * width + x] = static_cast<std::uint8_t>(colour); }
  // Prints `s` at text row `row`, column `column` (both from 1), glyphs and all.
  void print(int row, int column, std::string_view s, int colour) {
    // The string must fit in what is left of the row. Text, colour and pixels are all written, so
    // the composer meets both the character and its glyph, as the tests on smeared blocks need.
    for (std::size_t i = 0; i < s.size(); ++i) {
      const int c = column - 1 + static_cast<int>(i);
      text[row - 1][c] = s[i];
      colours[row - 1][c] = static_cast<std::uint8_t>(colour);
      const auto& bits = glyph(s[i]);
      for (int y = 0; y < kCellSize; ++y) {
        for (int x = 0; x < kCellSize; ++x) {
          // The highest bit of a glyph row is its leftmost pixel. Unlit bits are plotted as 0, so
          // printing wipes whatever was drawn in that character's square. Column 15 becomes c =
          // 14, whose pixels begin at x = 112.
          plot(c * kCellSize + x, (row - 1) * kCellSize + y, (bits[y] & (0x80 >> x)) ? colour : 0);
        }
      }
    }
  }
  // The view holds pointers into this object's pixels and colours, not copies. It must be used
  // while the FakeScreen is alive, and a later plot() shows through a view taken earlier.
  ScreenView view() const {
    ScreenView v;
    v.mode = mode;
    v.width = width;
    v.height = height;
    v.columns = columns;
    v.pixels = pixels.data();
    // Every entry gets a blue of its own, so a wrong palette index gives a colour that differs
    // from the expected one. Text printed in colour 7 therefore appears as {0, 0, 7}.
    for (int i = 0; i < kPaletteSize; ++i) v.palette[i] = Rgb{0, 0, static_cast<std::uint8_t>(i)};
    v.palette[0] = kBlack;
    v.palette[3] = kCyan;
    v.palette[5] = kMagenta;
    v.palette[15] = kWhite;
    for (int r = 0; r < kTextRows; ++r) {
      v.text[r] = text[r];
      v.textColours[r] = colours[r].data();
    }
    return v;
  }
};

// The grid gets its size before composing, as the composer takes the terminal's dimensions from
// it. A new composer each time means that nothing carries over from one picture to the next.
CellGrid composed(const ScreenView& view, int columns, int rows) {
  CellGrid grid;
  grid.resize(columns, rows);
  CellComposer().compose(view, grid);
  return grid;
}

// Cells that hold no text come out as a dot, which tells them from a printed space. An expected
// string ending in a dot thus also checks that the run of text stops there.
std::string rowText(const CellGrid& grid, int row, int from, int count) {
  std::string s;
  for (int c = from; c < from + count; ++c) {
    const Cell& cell = grid.at(c, row);
    s += cell.kind == CellKind::Text ? cell.ch : '.';
  }
  return s;
}

TEST(TerminalPicture, DotsAndThinLinesSurviveShrinking) {
  // 320 x 200 on 80 x 25 cells: 67 x 50 samples, about 5 x 4 pixels each.
  FakeScreen screen;
  screen.plot(160, 101, 3);                              // a single dot
  for (int x = 0; x < 320; ++x) screen.plot(x, 150, 5);  // a one-pixel line
  const CellGrid grid = composed(screen.view(), 80, 25);
  const CellRect place = fitScreen(80, 25, 7, 40);
  // The picture lies at {6, 0, 67, 25}, as the cases of the fit test give it, so the dot's column
  // is 6 + 160 * 67 / 320 = 39.
  const int dotColumn = place.left + 160 * place.width / 320;
  // Each cell row holds two samples, one above the other. For y = 101 this gives 101 * 2 * 25 /
  // 200 = 25: cell row 12, and odd, so the lower half.
  const int dotSample = 101 * 2 * place.height / 200;
  const Cell& dot = grid.at(dotColumn, place.top + dotSample / 2);
  EXPECT_EQ(dot.kind, CellKind::Blocks);
  EXPECT_EQ(dotSample % 2 == 1 ? dot.lower : dot.upper, kCyan);
  int lit = 0;
  // Both halves of every cell are counted over the whole grid, so a dot spread over two
  // neighbouring samples would fail here even if the expected one is right.
  for (const Cell& cell : grid.cells) lit += (cell.upper == kCyan) + (cell.lower == kCyan);
  EXPECT_EQ(lit, 1) << "the dot shows in exactly one sample";

  // Row 150 gives sample 37, the lower half of cell row 18. Every column of the picture must show
  // it, since a one-pixel line could otherwise break up where samples skip pixels.
  const int lineSample = 150 * 2 * place.height / 200;
  for (int c = place.left; c < place.left + place.width; ++c) {
    const Cell& cell = grid.at(c, place.top + lineSample / 2);
    ASSERT_EQ(lineSample % 2 == 1 ? cell.lower : cell.upper, kMagenta) << "column " << c;
  }
  // Column 0 lies left of the picture, which begins at column 6.
  EXPECT_EQ(grid.at(0, 12).kind, CellKind::Blank) << "the bars beside the picture";
}

TEST(TerminalPicture, PrintedTextIsShownAsCharactersAtItsPlace) {
  FakeScreen screen;
  // This run has 11 characters and so takes 11 cells, one per character, although its glyphs are
  // 88 pixels wide and would cover about 18 cells if they were scaled like the picture.
  screen.print(1, 1, "D1 = -Y - Z", 15);
  screen.print(2, 1, "degrees =", 3);
  screen.print(2, 15, "12.5 ", 3);  // after a print zone
  const CellGrid grid = composed(screen.view(), 80, 25);
  const CellRect place = fitScreen(80, 25, 7, 40);
  // The twelfth character is a dot: the text ends after its own 11 cells.
  EXPECT_EQ(rowText(grid, place.top, place.left, 12), "D1 = -Y - Z.");
  // A text cell keeps the colour of its character in lower and the background in upper, the same
  // roles that appearance() reads.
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
  // Each row prints its own number, so a row shown in the wrong place is recognised by its text.
  for (int row = 1; row <= kTextRows; ++row) screen.print(row, 1, std::to_string(row), 15);
  const CellGrid grid = composed(screen.view(), 200, 60);
  const CellRect place = fitScreen(200, 60, 7, 40);
  int previous = -1;
  for (int row = 1; row <= kTextRows; ++row) {
    // A text row goes where its middle scan line falls, hence the + 4 within 8 pixels. With the
    // picture 60 rows high, row 1 lands on 4 * 60 / 200 = 1, row 2 on 3 and row 25 on 58.
    const int expected = ((row - 1) * 8 + 4) * place.height / 200;
    // Only as many characters as the number has are compared; for one digit, the second cell is
    // not part of the text.
    EXPECT_EQ(rowText(grid, place.top + expected, place.left, 2).substr(0, row < 10 ? 1 : 2),
              std::to_string(row));
    // No two text rows may share a terminal row. Starting from -1 lets the first row pass on row 0
    // or below.
    EXPECT_GT(expected, previous);
    previous = expected;
  }
}

TEST(TerminalPicture, OnA24RowTerminalEachRowOfTheTextAreaHasItsOwnRow) {
  // Text mode and a graphics mode are both tried, as they are fitted to the terminal in different
  // ways.
  for (int mode : {0, 7}) {
    FakeScreen screen = mode == 0 ? FakeScreen(0, 640, 80) : FakeScreen();
    for (int row = 1; row <= kTextAreaRows; ++row) screen.print(row, 1, std::to_string(row), 15);
    const CellGrid grid = composed(screen.view(), 80, 24);
    const CellRect place = fitScreen(80, 24, mode, screen.columns);
    for (int row = 1; row <= kTextAreaRows; ++row) {
      // The expected row is row - 1, without scaling. Scaling by the middle scan line, as on the
      // tall terminal, would put text rows 13 and 14 both on row 12: 100 * 24 / 200 = 12 and 108 *
      // 24 / 200 = 12.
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
  // Column 9 scales to 8 * 50 / 80 = 5, where the last letter of the first word stands. The run
  // moves on to column 7, which leaves column 6 free.
  screen.print(1, 9, "is", 7);
  screen.print(2, 1, std::string(13, 'a'), 7);
  // Scaled alone, this run would start at column 15 * 50 / 80 = 9, inside the thirteen letters
  // before it. It starts at 14 instead, after one free cell.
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
  // Text mode is not scaled up: the 80 x 25 grid is centred, with (100 - 80) / 2 = 10 columns to
  // its left and (30 - 25) / 2 = 2 rows above it.
  EXPECT_EQ(place, (CellRect{10, 2, 80, 25}));
  EXPECT_EQ(rowText(grid, 2, 10, 10), "matrix is.");
  // Text row 25 lands on 2 + 24 = 26, counted from 0.
  EXPECT_EQ(rowText(grid, 26, 10, 31), "Hit any key to return to system");
  // Checked over the whole grid, so the single plotted pixel may not turn up as a block anywhere.
  for (const Cell& cell : grid.cells) EXPECT_NE(cell.kind, CellKind::Blocks);
}

TEST(TerminalPicture, FitKeepsFourByThreeOnTallCells) {
  struct Case {
    int columns, rows, mode, textColumns;
    CellRect place;
  };
  // A cell counts as one sample wide and two high. 25 rows make 50 samples, and 50 * 4 / 3 gives
  // 67 columns, centred at (80 - 67) / 2 = 6. On 80 x 60 the width is the limit: 80 * 3 / 4 = 60
  // samples, or 30 rows, from row 15. On 60 columns, 45 samples make 22 whole rows.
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
  // The expected numbers lie in the colour cube from 16 to 231 or the greys above it, not among
  // the first sixteen, which users can redefine. The cube's levels are 0, 95, 135, 175, 215 and
  // 255, so {0x55, 0xFF, 0xFF} is 16 + 36 + 30 + 5 = 87. Grey 0xAA, or 170, is nearer to grey 248,
  // which is 168, than to the cube's 175.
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
  // A null pointer, as getenv gives for an unset variable, is accepted and means 256 colours.
  EXPECT_EQ(colourDepthFor(nullptr), ColourDepth::Palette256);
  EXPECT_EQ(colourDepthFor(""), ColourDepth::Palette256);
  // Only the known words turn true colour on; an unknown value falls back to the palette.
  EXPECT_EQ(colourDepthFor("yes"), ColourDepth::Palette256);
}

// ---------------------------------------------------------------------------
// Encoding: a small terminal that plays the bytes back.

struct Shown {
  // This is what a viewer sees in one cell, not how it was sent. Two ways of encoding the same
  // look compare equal, so the tests leave the encoder free to choose the shorter one. A colour
  // without a value is the terminal's default or one that does not show.
  std::string glyph;
  std::optional<Rgb> foreground;  // only where a glyph shows it
  std::optional<Rgb> background;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Gives the look a grid cell should have on the terminal, in the same form that
// PlaybackTerminal::put() records.
Shown appearance(const Cell& cell) {
  switch (cell.kind) {
    case CellKind::Blank:
      return {" ", {}, {}};
    case CellKind::Blocks:
      // With both halves alike, a space on that background looks the same as a block, so the
      // foreground does not matter and is left out.
      if (cell.upper == cell.lower) return {" ", {}, cell.upper};
      // The three bytes are the lower half block in UTF-8: the foreground paints the lower half
      // and the background shows through as the upper.
      return {"\xE2\x96\x84", cell.lower, cell.upper};
    case CellKind::Text:
      if (cell.ch == ' ') return {" ", {}, cell.upper};
      return {std::string(1, cell.ch), cell.lower, cell.upper};
  }
  return {};
}

// A terminal just capable enough for the encoder's output: it knows cursor positioning, cursor
// right and colours, and skips other sequences that begin with ESC and a bracket. Cells start as
// spaces in default colours, which is how a Blank cell looks. State carries over between calls to
// play(), so a full picture can be followed by a change to it.
class PlaybackTerminal {
 public:
  PlaybackTerminal(int columns, int rows)
      : columns_(columns), cells_(static_cast<std::size_t>(columns) * rows, Shown{" ", {}, {}}) {}

  void play(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        // A failed assertion leaves play() only; the caller goes on, and the test is marked as
        // failed.
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (!(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
        // A sequence runs up to its first byte from @ to ~, which is the command; what stands
        // between the bracket and that byte are its parameters.
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
        // Every character beyond ASCII is taken to be three bytes long, which holds for the half
        // block, the only such glyph that appearance() expects.
        put(std::string(bytes.substr(i, 3)));
        i += 3;
      } else {
        put(std::string(1, bytes[i]));
        ++i;
      }
    }
  }
  const Shown& at(int column, int row) const { return cells_[row * columns_ + column]; }
  // Public so that a test can check that a finished piece of output leaves both colours at their
  // defaults.
  std::optional<Rgb> foreground, background;

 private:
  static std::vector<int> numbers(std::string_view s) {
    // Starting with one zero means that an empty parameter list reads as a single 0, so a bare
    // colour command counts as a reset. "2;3" becomes 2 and 3.
    std::vector<int> n{0};
    for (char c : s) {
      if (c == ';') {
        n.push_back(0);
      } else {
        n.back() = n.back() * 10 + (c - '0');
      }
    }
    return n;
  }
  void control(std::string_view parameters, char command) {
    const std::vector<int> n = numbers(parameters);
    if (command == 'H') {
      // Terminals count rows and columns from 1, the cells here from 0. Both numbers must be
      // given.
      row_ = n[0] - 1;
      column_ = n[1] - 1;
    } else if (command == 'C') {
      // Moving right leaves the cells in between as they were, which is how unchanged cells can be
      // skipped.
      column_ += n[0];
    } else if (command == 'm') {
      // One command can carry several settings, so k moves by the length of each: 1 for a reset, 5
      // for a true colour, 3 for a palette index. In 38;2;85;255;255;48;2;0;0;0 the foreground is
      // read at k = 0 and the background at k = 5.
      for (std::size_t k = 0; k < n.size();) {
        if (n[k] == 0) {
          foreground.reset();
          background.reset();
          ++k;
        } else if (n[k + 1] == 2) {
          (n[k] == 38 ? foreground : background) =
              Rgb{std::uint8_t(n[k + 2]), std::uint8_t(n[k + 3]), std::uint8_t(n[k + 4])};
          k += 5;
        } else {
          // 256 colours: look the index up among the colours this test uses.
          const Rgb colours[] = {kBlack, kWhite, kCyan, kMagenta};
          // An index turns back into the exact colour whose nearest entry it is, so the same
          // comparison serves both colour depths. This works only for the four colours listed,
          // whose indexes differ; any other index leaves the current colour unchanged.
          for (Rgb c : colours) {
            if (nearestPaletteColour(c) == n[k + 2]) (n[k] == 38 ? foreground : background) = c;
          }
          k += 3;
        }
      }
    }
  }
  void put(const std::string& glyph) {
    // There is no wrapping at the right edge: output that runs past the last column is a failure.
    ASSERT_LT(column_, columns_);
    Shown& cell = cells_[row_ * columns_ + column_];
    cell.glyph = glyph;
    cell.background = background;
    // A space shows no foreground, so none is recorded, to match appearance().
    cell.foreground = glyph == " " ? std::nullopt : foreground;
    ++column_;
  }

  int columns_;
  std::vector<Shown> cells_;
  // The cursor starts at the top left, counted from 0.
  int column_ = 0;
  int row_ = 0;
};

void expectShows(const PlaybackTerminal& terminal, const CellGrid& grid) {
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      // An assertion rather than an expectation, so that one misplaced run gives a single message
      // and not one for each cell after it.
      ASSERT_EQ(terminal.at(c, r), appearance(grid.at(c, r))) << "cell " << c << ", " << r;
    }
  }
}

TEST(TerminalEncoding, OnlyChangedCellsAreSentAndTheTerminalEndsUpShowingTheGrid) {
  for (ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Palette256}) {
    FakeScreen screen;
    screen.print(1, 1, "D1 = -Y - Z", 15);
    screen.plot(100, 100, 3);
    CellGrid before = composed(screen.view(), 80, 25);
    CellEncoder encoder(depth);
    PlaybackTerminal terminal(80, 25);
    std::string bytes;
    // With the third argument true, the whole grid is sent although old and new are the same; this
    // is the case of a terminal whose contents are unknown.
    encoder.encode(before, before, true, bytes);
    terminal.play(bytes);
    expectShows(terminal, before);
    // Colours left on would tint whatever is written next, and the next call to the encoder could
    // not count on a known starting state.
    EXPECT_FALSE(terminal.foreground || terminal.background) << "colours left at defaults";

    bytes.clear();
    encoder.encode(before, before, false, bytes);
    EXPECT_EQ(bytes, "") << "nothing changed, nothing sent";

    screen.plot(300, 190, 5);  // bottom right corner
    screen.plot(10, 10, 3);
    for (int x = 100; x < 140; ++x) screen.plot(x, 60, 5);
    // The composer starts afresh from the same screen, so the two grids differ only where the dots
    // and the line were added.
    const CellGrid after = composed(screen.view(), 80, 25);
    bytes.clear();
    encoder.encode(before, after, false, bytes);
    // Played onto the terminal that already shows the first grid: a changed cell that was not sent
    // would still have its old look and fail the comparison.
    terminal.play(bytes);
    expectShows(terminal, after);
    EXPECT_LT(bytes.size(), 400u) << "a few cells, a few bytes";
    if (depth == ColourDepth::Palette256) {
      EXPECT_NE(bytes.find("38;5;"), std::string::npos);
      // The true colour form contains ;2; between its numbers. A cursor position cannot be
      // mistaken for it, as the letter H follows its column.
      EXPECT_EQ(bytes.find(";2;"), std::string::npos);
    }
  }
}

TEST(TerminalEncoding, ARunOfLikeCellsSetsItsColoursOnce) {
  CellGrid blank;
  blank.resize(10, 2);
  CellGrid next = blank;
  // Six cells, columns 2 to 7 of row 1, black above and cyan below. Counted from 1 the run starts
  // at row 2, column 3, and the lower colour is sent as the foreground.
  for (int c = 2; c < 8; ++c) next.at(c, 1) = Cell{CellKind::Blocks, ' ', kBlack, kCyan};
  std::string bytes;
  CellEncoder(ColourDepth::TrueColour).encode(blank, next, false, bytes);
  EXPECT_EQ(bytes,
            "\x1b[2;3H\x1b[38;2;85;255;255;48;2;0;0;0m"
            "\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84"
            "\x1b[0m");
}

// ---------------------------------------------------------------------------
// Keys and pace.

TEST(TerminalPicture, PlainAsciiCellsShowOneSampleEachAndNoOtherBytes) {
  FakeScreen screen;
  screen.plot(160, 101, 3);  // a single dot
  screen.print(1, 1, "D1 = -Y - Z", 15);
  CellGrid grid;
  grid.resize(80, 25);
  // The plain character set is asked for by name here; composed() uses the composer's default.
  CellComposer(CharacterSet::Ascii).compose(screen.view(), grid);
  int lit = 0;
  for (const Cell& cell : grid.cells) {
    if (cell.kind == CellKind::Blocks) {
      // Without the half block a cell can show only one colour, so both halves must carry the same
      // sample.
      EXPECT_EQ(cell.upper, cell.lower);
    }
    // Looking at one half is enough, as the two are equal. The dot must light one cell, not vanish
    // and not spread.
    lit += cell.upper == kCyan;
  }
  EXPECT_EQ(lit, 1) << "the dot still shows";
  const CellRect place = fitScreen(80, 25, 7, 40);
  EXPECT_EQ(rowText(grid, place.top, place.left, 11), "D1 = -Y - Z");
  for (const ColourDepth depth : {ColourDepth::Palette256, ColourDepth::TrueColour}) {
    std::string bytes;
    CellEncoder(depth).encode(grid, grid, true, bytes);
    // Checked at both colour depths, as the colour sequences differ. The top bit is what sets
    // every byte of a multi-byte UTF-8 character apart.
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
  // The value is copied before the loop, since setenv may make the pointer from getenv invalid.
  // Afterwards the pointer serves only to tell whether the variable was set at all.
  const std::string before = saved ? saved : "";
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lcAll, 1);
    EXPECT_EQ(characterSetOfLocale(), c.expected) << c.lcAll;
  }
  if (saved) {
    setenv("LC_ALL", before.c_str(), 1);
  } else {
    // A variable that was not set before must be removed again, so that later tests in this
    // process see the environment they would have had.
    unsetenv("LC_ALL");
  }
}

TEST(TerminalKeys, KeysAndEscapeSequences) {
  using R = UserRequest;
  struct Case {
    std::string_view bytes;
    std::vector<UserRequest> requests;
  };
  // An escape byte on its own, or followed by another, is the Escape key. Followed by anything
  // else it opens a sequence or an Alt combination, which must be swallowed whole: otherwise the
  // letter ending an arrow or function key would count as a key of its own.
  const Case cases[] = {
      {"q", {R::Quit}},
      {"Q", {R::Quit}},
      {"\x1b", {R::Quit}},
      {"\x1b\x1b", {R::Quit, R::Quit}},
      {" nN", {R::EndPause, R::SkipDemo, R::SkipDemo}},
      {"+=-", {R::LongerCounts, R::LongerCounts, R::ShorterCounts}},
      {"pP", {R::ToggleFreeze, R::ToggleFreeze}},
      {"\x1b[A\x1b[1;5C", {}},   // arrows
      {"\x1bOP", {}},            // F1
      {"\x1b[15~q", {R::Quit}},  // F5, then q
      {"\x1bq", {}},             // Alt+q
      {"\x1b[P", {}},            // a sequence ending in P is no P
      {"xyz\r\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeKeys(c.bytes), c.requests) << c.bytes;
}

// ---------------------------------------------------------------------------
// The display on a pseudo-terminal.

class PseudoTerminal {
 public:
  // The slave end is the terminal the program sees; the master end is the test's side, where it
  // reads the output and types. The mode is recorded here, before any program has touched it.
  PseudoTerminal(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // A constructor cannot use the assertions that return early, so a failure is only recorded.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "openpty";
    tcgetattr(slave_, &original_);
  }
  ~PseudoTerminal() {
    // The thread uses the master descriptor and must have ended before that is closed.
    stopReading();
    ::close(master_);
    ::close(slave_);
  }
  int slave() const { return slave_; }
  const termios& original() const { return original_; }
  // Asks the slave end that the test itself holds open, so the mode can still be read after a
  // child using the terminal has ended.
  termios now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  void type(std::string_view keys) {
    // Bytes written to the master arrive at the slave as if typed, and pass through the terminal's
    // current mode on the way.
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Everything the program wrote, read on a thread so that it never blocks.
  void startReading() {
    // Set before the thread starts, or its loop could see false and end at once. In tests that
    // fork, call this after the fork, as a child gets neither the thread nor a dependable state of
    // the mutex.
    reading_ = true;
    reader_ = std::thread([this] {
      char buffer[4096];
      while (reading_) {
        pollfd p{master_, POLLIN, 0};
        // The wait is at most 10 ms, so the loop soon notices when reading_ is cleared; a plain
        // read could block for good on a quiet terminal.
        if (poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        // The lock is taken only once data is there, so output() never waits for the program to
        // write something.
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  void stopReading() {
    // Makes a second call harmless, such as the destructor's after a test has already stopped the
    // reading.
    if (!reading_) return;
    // Gives the thread time to collect what is still under way, so that a test can look at the
    // very last bytes.
    std::this_thread::sleep_for(50ms);
    reading_ = false;
    reader_.join();
  }
  // Returns a copy made under the lock, as the thread may be appending. Two calls can give
  // different lengths while the program still writes.
  std::string output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  int master() const { return master_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  termios original_{};
  // Written by the test and read by the thread, hence atomic; mutex_ guards only output_.
  std::atomic<bool> reading_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

bool sameMode(const termios& a, const termios& b) {
  // The flags and control characters are compared one by one; the line speeds are left out.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Switches to the alternate screen, then hides the cursor.
constexpr std::string_view kTakeOver = "\x1b[?1049h\x1b[?25l";
// Resets the colours, shows the cursor and returns to the main screen, which brings back what the
// user had before.
constexpr std::string_view kGiveBack = "\x1b[0m\x1b[?25h\x1b[?1049l";

bool endsWith(std::string_view s, std::string_view end) {
  // The length is checked first, as the subtraction would wrap around for a string shorter than
  // the ending.
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

TEST(TerminalDisplay, TakesTheTerminalAndGivesItBackExactly) {
  PseudoTerminal pty(80, 25);
  // Reading starts before the display opens, so that its output cannot fill the terminal's buffer
  // and block it.
  pty.startReading();
  Screen screen;
  std::string whyNot;
  auto display =
      openTerminalDisplayOn(screen, pty.slave(), pty.slave(), ColourDepth::TrueColour, whyNot);
  ASSERT_TRUE(display) << whyNot;
  // Keys must arrive one by one and unseen: no echo, and no waiting for a whole line.
  EXPECT_FALSE(pty.now().c_lflag & ECHO);
  EXPECT_FALSE(pty.now().c_lflag & ICANON);
  std::string again;
  EXPECT_FALSE(
      openTerminalDisplayOn(screen, pty.slave(), pty.slave(), ColourDepth::TrueColour, again))
      << "one terminal at a time";

  const Observers noListeners;
  Pacer pacer(1ms, *display, noListeners);
  pacer.Pause(20);  // draws the screen once
  display->close();
  // The second call must do nothing; the check below that the closing bytes occur just once
  // depends on it.
  display->close();
  EXPECT_TRUE(sameMode(pty.now(), pty.original()));
  pty.stopReading();
  const std::string out = pty.output();
  EXPECT_EQ(out.find(kTakeOver), 0u);
  EXPECT_TRUE(endsWith(out, kGiveBack));
  // The first occurrence is also the one at the very end, so there is no earlier one.
  EXPECT_EQ(out.find(kGiveBack), out.size() - kGiveBack.size()) << "given back once";
}

TEST(TerminalDisplay, NoTerminalNoDisplay) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  Screen screen;
  std::string whyNot;
  // The output descriptor comes before the input one: the pipe's write end is passed first, and
  // the refusal is about the output.
  EXPECT_FALSE(
      openTerminalDisplayOn(screen, pipeEnds[1], pipeEnds[0], ColourDepth::TrueColour, whyNot));
  EXPECT_EQ(whyNot, "standard output is not a terminal");
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

TEST(TerminalDisplay, KeysReachThePacer) {
  PseudoTerminal pty(80, 25);
  pty.startReading();
  Screen screen;
  std::string whyNot;
  auto display =
      openTerminalDisplayOn(screen, pty.slave(), pty.slave(), ColourDepth::Palette256, whyNot);
  ASSERT_TRUE(display) << whyNot;
  const Observers noListeners;
  Pacer pacer(1ms, *display, noListeners);

  // Space ends a long pause early.
  std::thread space([&] {
    // Late enough for the pause to have begun, so the key has to interrupt it.
    std::this_thread::sleep_for(100ms);
    pty.type(" ");
  });
  auto start = ShowClock::now();
  pacer.Pause(10'000);  // 10 s
  space.join();
  EXPECT_LT(ShowClock::now() - start, 5s);

  pty.type("+");
  // Keys take effect while the pacer pauses, so each check needs a short pause after the typing.
  pacer.Pause(20);
  // Plus doubles the length of a count, from 1 ms to 2 ms.
  EXPECT_EQ(pacer.countLength(), 2ms);
  pty.type("--");
  pacer.Pause(20);
  // Two minus signs halve it twice: 2 ms, 1 ms, 500 us.
  EXPECT_EQ(pacer.countLength(), 500us);

  pty.type("n");
  pacer.Pause(200);
  EXPECT_TRUE(pacer.skipping());
  pacer.startDemo();

  // P freezes a pause of 20 ms until P again; the last line says so meanwhile.
  std::string whileFrozen;
  std::thread resume([&] {
    std::this_thread::sleep_for(400ms);
    // Written by the other thread and read only after join(), so it needs no lock.
    whileFrozen = pty.output();
    pty.type("p");
  });
  pty.type("p");
  start = ShowClock::now();
  pacer.Pause(20);
  resume.join();
  // The pause alone would take a few hundredths of a second at most, so this much time can only
  // come from the freeze.
  EXPECT_GE(ShowClock::now() - start, 400ms);
  EXPECT_FALSE(pacer.frozen());
  PlaybackTerminal terminal(80, 25);
  // From the first cell written: after the take-over and the screen's clearing.
  const std::string_view cleared = "\x1b[2J";
  terminal.play(whileFrozen.substr(whileFrozen.find(cleared) + cleared.size()));
  std::string lastLine;
  // Row 24, counted from 0, is the last of the 25.
  for (int column = 0; column < 80; ++column) lastLine += terminal.at(column, 24).glyph;
  EXPECT_EQ(lastLine.find(" frozen (P goes on)"), 0u) << lastLine;

  pty.type("q");
  // A request to quit leaves the pause as an exception; the display is still open after that and
  // is closed by the next step.
  EXPECT_THROW(pacer.Pause(10'000), QuitRequested);
  display->close();
  EXPECT_TRUE(sameMode(pty.now(), pty.original()));
}

TEST(TerminalDisplay, AResizeRedrawsAtTheNewSize) {
  PseudoTerminal pty(80, 25);
  pty.startReading();
  Screen screen;
  std::string whyNot;
  auto display =
      openTerminalDisplayOn(screen, pty.slave(), pty.slave(), ColourDepth::TrueColour, whyNot);
  ASSERT_TRUE(display) << whyNot;
  const Observers noListeners;
  Pacer pacer(1ms, *display, noListeners);
  pacer.Pause(50);
  // The size marks where the output stood once the first picture was drawn; both later checks are
  // measured from here.
  const std::size_t before = pty.output().size();
  pacer.Pause(50);
  EXPECT_EQ(pty.output().size(), before) << "nothing changed, nothing sent";
  pty.resize(120, 40);
  raise(SIGWINCH);  // the test is not the terminal's foreground process
  pacer.Pause(50);
  display->close();
  pty.stopReading();
  const std::string out = pty.output();
  // Row 40 does not exist on 25 rows, and the search begins after the first picture, so a match
  // can only come from drawing at the new size.
  EXPECT_NE(out.find("\x1b[40;1H", before), std::string::npos) << "the last row is sent";
}

TEST(TerminalDisplay, SigtermGivesTheTerminalBackAndExits143) {
  PseudoTerminal pty(80, 25);
  std::fflush(nullptr);  // the child must not repeat what the test printed so far
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves only through _exit, so it never runs the rest of the test, its destructors or
  // the test framework's ending. The codes 3 and 4 tell a display that did not open and a pause
  // that ran out from the expected 143.
  if (child == 0) {
    Screen screen;
    std::string whyNot;
    auto display =
        openTerminalDisplayOn(screen, pty.slave(), pty.slave(), ColourDepth::TrueColour, whyNot);
    if (!display) _exit(3);
    const Observers noListeners;
    Pacer pacer(1ms, *display, noListeners);
    pacer.Pause(60'000);
    _exit(4);
  }
  pty.startReading();
  // Wait for the child to take the terminal over.
  for (int i = 0; i < 200 && pty.output().find(kTakeOver) == std::string::npos; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(50ms);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 128 + 15, the number of SIGTERM, as shells report it.
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_TRUE(sameMode(pty.now(), pty.original()));
  pty.stopReading();
  EXPECT_TRUE(endsWith(pty.output(), kGiveBack));
}

// A demonstration that divides by zero.
void DividingDemo(Show& show) {
  // Text is printed before the division, so the fault strikes with a picture already on the
  // screen.
  show.screen.ClearScreen();
  show.screen.SetMode(7);
  show.screen.PrintText("dividing", Separator::Semicolon);
  (void)asDouble(Ext(1.0) / 0.0);
}

TEST(TerminalDisplay, AFaultIsShownUntilAKeyThenTheTerminalIsGivenBack) {
  static constexpr DemoEntry demos[] = {{"DividingDemo", DividingDemo}};
  PseudoTerminal pty(80, 25);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The pseudo-terminal becomes the program's own, as a shell would give it.
    setsid();
    // Only a session leader without a terminal can claim one, so the new session has to come
    // first.
    ioctl(pty.slave(), TIOCSCTTY, 0);
    dup2(pty.slave(), STDIN_FILENO);
    dup2(pty.slave(), STDOUT_FILENO);
    const int nullFd = ::open("/dev/null", O_WRONLY);
    // Keeps the program's error messages out of the test's own output.
    dup2(nullFd, STDERR_FILENO);
    setenv("TERM", "xterm-256color", 1);
    // The arguments live in named strings because argv needs writable characters that last as long
    // as the program runs.
    std::string a0 = "mathgallery", a1 = "--terminal", a2 = "--count-ns", a3 = "1000";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    _exit(runProgram(4, argv, demos));
  }
  pty.startReading();
  constexpr std::string_view kPrompt = "Hit any key to return to system";
  for (int i = 0; i < 500 && pty.output().find(kPrompt) == std::string::npos; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  const std::string shown = pty.output();
  EXPECT_NE(shown.find("Division by zero in DividingDemo"), std::string::npos);
  EXPECT_NE(shown.find(kPrompt), std::string::npos);
  std::this_thread::sleep_for(300ms);
  int status = 0;
  // WNOHANG returns 0 while the child is still running, so this checks without waiting that the
  // prompt has not been passed by itself.
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the prompt waits for a key";
  std::this_thread::sleep_for(500ms);  // keys typed too soon after the fault are dropped
  pty.type("x");
  bool ended = false;
  // Tries for about 5 s. The loop stops at the first success, since a child can be waited for only
  // once.
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(10ms);
  }
  if (!ended || !WIFEXITED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the program did not end after the key";
  }
  // A fault ends the program with status 1, even though a key closed it in the ordinary way.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(sameMode(pty.now(), pty.original()));
  pty.stopReading();
  EXPECT_TRUE(endsWith(pty.output(), kGiveBack));
}

// ---------------------------------------------------------------------------
// The whole program on a pseudo-terminal of its own, as a shell would run it.

// The process's state letter from /proc: 'T' when stopped.
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in the second field stands in parentheses and may itself contain spaces or brackets,
  // so the last closing one is sought. In "12 (show) T 1" the state is two characters after it. A
  // process that is gone gives '?'.
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

using test::eventually;
using test::waitForEnd;

// In a child: the pseudo-terminal becomes the process's own, on standard input and
// output, with `locale` for its characters; then the show runs in it.
[[noreturn]] void runShowOn(const PseudoTerminal& pty, const char* locale) {
  setsid();
  ioctl(pty.slave(), TIOCSCTTY, 0);
  dup2(pty.slave(), STDIN_FILENO);
  dup2(pty.slave(), STDOUT_FILENO);
  const int nullFd = ::open("/dev/null", O_WRONLY);
  dup2(nullFd, STDERR_FILENO);
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  // LC_ALL overrides the other locale variables, so the test does not depend on the environment it
  // was started from.
  setenv("LC_ALL", locale, 1);
  std::string a0 = "mathgallery", a1 = "--terminal", a2 = "--count-ns", a3 = "1000";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  // Ends the child here, whatever the program returns, so that it cannot go on into the parent's
  // part of the test.
  _exit(runProgram(4, argv));
}

TEST(TerminalProgram, AStalledTerminalStillLetsTheStopSignalsThrough) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // Nobody reads what the program writes, as over a frozen remote login: its
    // writes soon wait.
    PseudoTerminal pty(200, 60);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) runShowOn(pty, "C.UTF-8");
    int queued = 0;
    ASSERT_TRUE(
        eventually([&] { return ioctl(pty.master(), FIONREAD, &queued) == 0 && queued > 0; }));
    std::this_thread::sleep_for(500ms);  // the picture fills what the terminal holds
    kill(child, signal);
    const int status = waitForEnd(child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // For instance 130 for SIGINT, which is 2, and 129 for SIGHUP, which is 1: the program exits
    // by itself instead of being killed.
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    // Only the mode is checked here, not the closing bytes, because nothing reads the output in
    // this test.
    EXPECT_TRUE(sameMode(pty.now(), pty.original()));
  }
}

TEST(TerminalProgram, EveryFatalSignalGivesTheTerminalBack) {
  struct Case {
    int signal;
    bool exits;  // with 128 + the signal, the show stopped; else killed by it
  };
  const Case cases[] = {
      {SIGUSR1, true}, {SIGQUIT, true}, {SIGPIPE, true}, {SIGSEGV, false}, {SIGABRT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    struct sigaction current {};
    sigaction(c.signal, nullptr, &current);
    // Such a handler is inherited by the child and would change how it ends. Signals meant to exit
    // with a status are tested in any case.
    if (!c.exits && current.sa_handler != SIG_DFL) continue;  // a sanitizer's own
    PseudoTerminal pty(80, 25);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      prctl(PR_SET_DUMPABLE, 0);  // no core dump
      runShowOn(pty, "C.UTF-8");
    }
    pty.startReading();
    ASSERT_TRUE(eventually([&] { return pty.output().size() > 2000; })) << "nothing drawn";
    kill(child, c.signal);
    const int status = waitForEnd(child);
    if (c.exits) {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      // The terminal is restored first, yet the parent must still see the process killed by the
      // same signal, as for any crash.
      EXPECT_EQ(WTERMSIG(status), c.signal);
    }
    EXPECT_TRUE(sameMode(pty.now(), pty.original()));
    pty.stopReading();
    EXPECT_TRUE(endsWith(pty.output(), kGiveBack));
  }
}

TEST(TerminalProgram, CtrlZGivesTheTerminalBackAndResumingTakesItAgain) {
  PseudoTerminal pty(80, 25);
  // Carries the show's process number to the test, which is not its parent and could not learn it
  // otherwise.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  std::fflush(nullptr);
  const pid_t shell = fork();
  ASSERT_GE(shell, 0);
  if (shell == 0) {
    // A shell of sorts: the session and the terminal are its, and the show runs as
    // its foreground job, in a process group of its own, so that Ctrl+Z stops it.
    setsid();
    ioctl(pty.slave(), TIOCSCTTY, 0);
    // Holds the show back until it is the foreground job; starting earlier, it could be stopped
    // for using the terminal from the background.
    int ready[2];
    if (pipe(ready) != 0) _exit(98);
    const pid_t show = fork();
    if (show == 0) {
      setpgid(0, 0);
      char byte;
      if (::read(ready[0], &byte, 1) != 1) _exit(97);
      std::string a0 = "mathgallery", a1 = "--terminal", a2 = "--count-ns", a3 = "1000";
      char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
      dup2(pty.slave(), STDIN_FILENO);
      dup2(pty.slave(), STDOUT_FILENO);
      const int nullFd = ::open("/dev/null", O_WRONLY);
      dup2(nullFd, STDERR_FILENO);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      _exit(runProgram(4, argv));
    }
    // Done on both sides of the fork, because either process may run first and the group must
    // exist before it is given the terminal.
    setpgid(show, show);
    // Changing the foreground group from the background would stop the caller with SIGTTOU. It is
    // ignored only after the fork, so the show does not inherit this.
    std::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(pty.slave(), show);
    // The byte that releases the show is sent only after the terminal has been handed over.
    if (::write(ready[1], "x", 1) != 1 || ::write(report[1], &show, sizeof show) != sizeof show)
      _exit(96);
    int status = 0;
    waitpid(show, &status, 0);  // through stops, to the end
    // Passes the show's status on as its own, with 100 for a show that was killed, so the test
    // learns the outcome by waiting for the shell.
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100);
  }
  pid_t show = 0;
  ASSERT_EQ(::read(report[0], &show, sizeof show), static_cast<ssize_t>(sizeof show));
  pty.startReading();
  ASSERT_TRUE(eventually([&] { return pty.output().size() > 2000; })) << "nothing drawn";

  pty.type("\x1a");  // Ctrl+Z
  // The state comes from /proc because the show is the shell's child, and only the shell could
  // wait for it.
  ASSERT_TRUE(eventually([&] { return processState(show) == 'T'; })) << "not suspended";
  ASSERT_TRUE(eventually([&] { return endsWith(pty.output(), kGiveBack); })) << "not given back";
  EXPECT_TRUE(sameMode(pty.now(), pty.original()));
  // The search after resuming starts from this length, so the first take-over at the start of the
  // output cannot be mistaken for the second.
  const std::size_t givenBack = pty.output().size();

  kill(show, SIGCONT);  // fg
  // Taken again, and the picture drawn anew from a blank screen.
  ASSERT_TRUE(eventually([&] {
    const std::string out = pty.output();
    const std::size_t taken = out.find(kTakeOver, givenBack);
    // The 1000 bytes beyond the take-over show that a picture follows it, not only the switch of
    // screens.
    return taken != std::string::npos && out.size() > taken + 1000;
  })) << "not taken again";
  EXPECT_FALSE(pty.now().c_lflag & ECHO) << "keys would echo over the picture";

  pty.type("q");
  const int status = waitForEnd(shell);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameMode(pty.now(), pty.original()));
  pty.stopReading();
  EXPECT_TRUE(endsWith(pty.output(), kGiveBack));
}

TEST(TerminalProgram, ALocaleWithoutUtf8GetsAPictureOfPlainCharacters) {
  PseudoTerminal pty(80, 25);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) runShowOn(pty, "C");
  pty.startReading();
  // The formula shows that a demonstration has started, so the bytes checked below include more
  // than the opening of the display.
  ASSERT_TRUE(eventually([&] { return pty.output().find("D3 = 1 / 5") != std::string::npos; }));
  std::this_thread::sleep_for(300ms);  // some points drawn
  pty.type("q");
  const int status = waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  pty.stopReading();
  const std::string out = pty.output();
  // Covers all of the output, control sequences as well as characters.
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << "bytes the terminal cannot show";
}

}  // namespace
}  // namespace mg
