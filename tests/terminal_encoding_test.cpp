// The bytes sent to the terminal, played back on a small terminal of the test's
// own; and the keys and escape sequences the terminal sends.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "display/terminal/cell_picture.h"
#include "display/terminal/terminal_keys.h"
#include "frame/user_request.h"
#include "tests/support/terminal_screens.h"

namespace mg {
namespace {

using test::composed;
using test::FakeScreen;
using test::kBlack;
using test::kCyan;
using test::PlaybackTerminal;
using test::Shown;

// ---------------------------------------------------------------------------
// Encoding: a small terminal that plays the bytes back.

// What a terminal should show for `cell`.
Shown appearance(const Cell& cell) {
  switch (cell.kind) {
    case CellKind::Blank:
      // No colours at all, which is not the same as black: a blank cell must leave the terminal's
      // own background showing.
      return {" ", {}, {}};
    case CellKind::Blocks:
      // Two equal halves need no glyph, only a background. The foreground stays empty because the
      // playback terminal records none for a space.
      if (cell.upper == cell.lower) return {" ", {}, cell.upper};
      // U+2584 fills the lower half of a cell, so the foreground paints the lower sample and the
      // background the upper one.
      return {"\xE2\x96\x84", cell.lower, cell.upper};
    case CellKind::Text:
      // In a text cell `lower` is the ink and `upper` the paper behind it.
      if (cell.ch == ' ') return {" ", {}, cell.upper};
      return {std::string(1, static_cast<char>(cell.ch)), cell.lower, cell.upper};
  }
  return {};
}

// The assertion leaves only this function, at the first cell that differs; the calling test goes
// on.
void expectShows(const PlaybackTerminal& terminal, const CellGrid& grid) {
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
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
    // Both grids are the same, so a comparison alone would send nothing: `true` has every cell's
    // look sent to a terminal that shows nothing yet.
    encoder.encode(before, before, true, bytes);
    terminal.play(bytes);
    expectShows(terminal, before);
    EXPECT_FALSE(terminal.foreground || terminal.background) << "colours left at defaults";

    bytes.clear();
    encoder.encode(before, before, false, bytes);
    EXPECT_EQ(bytes, "") << "nothing changed, nothing sent";

    screen.plot(300, 190, 5);  // bottom right corner
    screen.plot(10, 10, 3);
    for (int x = 100; x < 140; ++x) screen.plot(x, 60, 5);
    const CellGrid after = composed(screen.view(), 80, 25);
    bytes.clear();
    encoder.encode(before, after, false, bytes);
    // Played onto the terminal that still shows `before`, so a changed cell left out of the bytes
    // would keep its old look and fail below.
    terminal.play(bytes);
    expectShows(terminal, after);
    // Even one byte for each of the 80 x 25 = 2000 cells would break this limit.
    EXPECT_LT(bytes.size(), 400u) << "a few cells, a few bytes";
    if (depth == ColourDepth::Palette256) {
      EXPECT_NE(bytes.find("38;5;"), std::string::npos);
      EXPECT_EQ(bytes.find(";2;"), std::string::npos);
    }
  }
}

TEST(TerminalEncoding, ARunOfLikeCellsSetsItsColoursOnce) {
  CellGrid blank;
  blank.resize(10, 2);
  CellGrid next = blank;
  // Columns 2 to 7 of row 1, counted from 0, become one cursor move to 2;3, counted from 1, then
  // six half blocks: cyan below as foreground, black above as background.
  for (int c = 2; c < 8; ++c) next.at(c, 1) = Cell{CellKind::Blocks, ' ', kBlack, kCyan};
  std::string bytes;
  CellEncoder(ColourDepth::TrueColour).encode(blank, next, false, bytes);
  EXPECT_EQ(bytes,
            "\x1b[2;3H\x1b[38;2;85;255;255;48;2;0;0;0m"
            "\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84"
            "\x1b[0m");
}

// ---------------------------------------------------------------------------
// Keys.

TEST(TerminalKeys, KeysAndEscapeSequences) {
  using R = UserRequest;
  struct Case {
    std::string_view bytes;
    std::vector<UserRequest> requests;
  };
  // Escape alone quits, but before another character it starts a sequence that is swallowed whole.
  // So F5 then q gives one Quit, and Ctrl+Right, with its parameters 1;5, does not count as Right.
  const Case cases[] = {
      {"q", {R::Quit}},
      {"Q", {R::Quit}},
      {"\x1b", {R::Quit}},
      {"\x1b\x1b", {R::Quit, R::Quit}},
      {" nN", {R::EndPause, R::SkipDemo, R::SkipDemo}},
      {"+=-", {R::Faster, R::Faster, R::Slower}},
      {"pP", {R::ToggleFreeze, R::ToggleFreeze}},
      {"\x1b[A\x1b[1;5C", {}},                       // up, Ctrl+Right
      {"\x1b[C\x1bOC", {R::SkipDemo, R::SkipDemo}},  // Right, in both key modes
      {"\x1b[D\x1bODbB", {R::PreviousDemo, R::PreviousDemo, R::PreviousDemo, R::PreviousDemo}},
      {"\x1b[H\x1bOH\x1b[1~\x1b[7~",
       {R::RestartShow, R::RestartShow, R::RestartShow,
        R::RestartShow}},     // Home as terminals send it
      {"\x1b[4~\x1b[F", {}},  // End
      {"rR", {R::RestartDemo, R::RestartDemo}},
      {"\x1bOP", {}},            // F1
      {"\x1b[15~q", {R::Quit}},  // F5, then q
      {"\x1bq", {}},             // Alt+q
      {"\x1b[P", {}},            // a sequence ending in P is no P
      {"xyz\r\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeKeys(c.bytes), c.requests) << c.bytes;
}

}  // namespace
}  // namespace mg
