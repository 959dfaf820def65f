// The screen as a grid of terminal character cells, and the bytes that bring a
// terminal from one such grid to the next. Nothing here touches a terminal: the
// display feeds it the screen and writes out what it returns.
//
// A graphics picture keeps its 4:3 shape on cells twice as tall as they are wide;
// each cell shows two samples of it, one above the other, with the lower half block
// (foreground below, background above). The text printed on the screen is laid over
// the picture as terminal characters, so it stays readable however small the
// picture gets. Text mode shows only the text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace mg {

// Colour numbers run from 0 to 15 in every mode.
inline constexpr int kPaletteSize = 16;

// What the terminal shows of the screen, read out of it. Tests build one by hand.
struct ScreenView {
  int mode = 0;
  int width = 0;                         // pixels
  int height = 0;                        // pixels
  int columns = 0;                       // text columns
  const std::uint8_t* pixels = nullptr;  // width x height colour numbers, row by row
  std::array<Rgb, kPaletteSize> palette{};
  std::array<std::string_view, kTextRows> text{};            // `columns` characters each
  std::array<const std::uint8_t*, kTextRows> textColours{};  // `columns` entries each
};

ScreenView viewOf(const Screen& screen);

// A rectangle of pixels, half open: x0 <= x < x1, y0 <= y < y1.
struct PixelArea {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

// The colour number one sample shows for `area` of a `width`-pixel-wide picture: a
// lit pixel wins over background, so single dots and one-pixel lines survive any
// shrinking. Among lit colours the most frequent wins, ties to the lower number.
std::uint8_t sampleArea(const std::uint8_t* pixels, int width, PixelArea area);

// Where the screen goes in a terminal, in character cells.
struct CellRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The largest 4:3 picture that fits `terminalColumns` x `terminalRows` cells,
// centred; widened where the terminal allows to one cell per text column, so that
// text never has to squeeze. Text mode takes exactly its text grid.
CellRect fitScreen(int terminalColumns, int terminalRows, int mode, int textColumns);

enum class CellKind : std::uint8_t {
  Blank,   // outside the screen: the terminal's own background
  Blocks,  // two picture samples: `upper` as background, `lower` as foreground
  Text,    // a printed character, `lower` its colour on an `upper` background
};

struct Cell {
  CellKind kind = CellKind::Blank;
  char32_t ch = U' ';  // of a Text cell; the picture's own text is ASCII
  Rgb upper;
  Rgb lower;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::vector<Cell> cells;  // row by row

  void resize(int newColumns, int newRows);
  Cell& at(int column, int row) { return cells[row * columns + column]; }
  const Cell& at(int column, int row) const { return cells[row * columns + column]; }
};

// What the terminal can show: the lower half block, or plain ASCII only, where a
// cell shows one sample of the picture, as its background colour.
enum class CharacterSet { Unicode, Ascii };

// Builds what a terminal of `grid`'s size shows of `view`.
class CellComposer {
 public:
  explicit CellComposer(CharacterSet characters = CharacterSet::Unicode)
      : characters_(characters) {}
  void compose(const ScreenView& view, CellGrid& grid);

 private:
  void composePicture(const ScreenView& view, CellRect place, CellGrid& grid);
  void composeText(const ScreenView& view, CellRect place, CellGrid& grid);
  void hideGlyphs(const ScreenView& view);

  CharacterSet characters_;
  std::vector<std::uint8_t> picture_;  // the pixels with the printed glyphs taken out
};

// The nearest colour of the 256-colour palette's colour cube and grey ramp (16 to
// 255; the first sixteen vary from terminal to terminal, so they are never used).
int nearestPaletteColour(Rgb colour);

enum class ColourDepth { Palette256, TrueColour };

// TrueColour when COLORTERM says the terminal takes 24-bit colours.
ColourDepth colourDepthFor(const char* colorterm);

// Writes the escape sequences that turn a terminal showing one grid into another.
class CellEncoder {
 public:
  explicit CellEncoder(ColourDepth depth) : depth_(depth) {}

  // Appends to `out` what changes the terminal from `shown` to `next` (same size),
  // touching only the cells that differ; with `everything`, `shown` is ignored and
  // every cell is sent. Leaves the terminal's colours at their defaults.
  void encode(const CellGrid& shown, const CellGrid& next, bool everything, std::string& out);

 private:
  void moveTo(int column, int row, std::string& out);
  void setColours(const Cell& cell, std::string& out);
  void appendColour(bool foreground, Rgb colour, std::string& out);

  ColourDepth depth_;
  // The terminal's state while encoding: cursor, and the colours in force (none
  // when they are the terminal's defaults).
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
  bool defaultColours_ = true;
  bool foregroundSet_ = false;
  Rgb foreground_;
  Rgb background_;
};

}  // namespace mg
