/*
 * Turns a screen into terminal cells and the cells into escape sequences. A view points into the
 * screen, the composer fills a grid from it, picture first and text over it, and the encoder
 * compares that grid with the one shown before and writes what differs. The encoder's record of
 * the terminal's cursor and colours starts afresh with each encode. Both grids given to it need
 * the same size.
 */
#include "display/terminal/cell_picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screen/font.h"

namespace mg {

namespace {

bool printable(char c) { return c >= 32 && c <= 126; }

// Only printable ASCII has a glyph; anything else shows as a blank cell.
char shownChar(char c) { return printable(c) ? c : ' '; }

struct Span {
  int start;
  int end;
};

// Splits [0, size) into `parts` consecutive spans and gives part `i`; a span is
// never empty, so a picture smaller than its cells repeats its pixels.
Span span(int i, int parts, int size) {
  // Each end is computed like the next start, so no gap is left: 8 pixels in 3 parts give [0, 2),
  // [2, 5) and [5, 8). With 2 pixels in 4 parts the first two spans are both [0, 1). The product
  // is taken in 64 bits so that it cannot overflow before the division.
  const int start = static_cast<int>(static_cast<long long>(i) * size / parts);
  const int end = static_cast<int>(static_cast<long long>(i + 1) * size / parts);
  return {start, std::max(end, start + 1)};
}

int squaredDistance(Rgb a, int r, int g, int b) {
  const int dr = a.r - r;
  const int dg = a.g - g;
  const int db = a.b - b;
  return dr * dr + dg * dg + db * db;
}

void appendNumber(int value, std::string& out) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

// The terminal row, counted from the top of the picture, that shows text row `row`
// (from 0): the row where the middle of the text row lies in the picture. When the
// picture is shorter than the 25 text rows, the 24 rows of the text area share it
// out evenly instead (each its own row on a 24-row terminal) and the bottom row,
// which printing never reaches, shares the last.
int textRowPlace(int row, int height, int pixelHeight) {
  if (height >= kTextRows) {
    const int middle = row * kCellSize + kCellSize / 2;
    return static_cast<int>(static_cast<long long>(middle) * height / std::max(pixelHeight, 1));
  }
  // At height 12, rows 0 and 1 share terminal row 0, and rows 23 and 24 both come to 23 * 12 / 24
  // = 11, the last one. Where rows share, composeText lets the later one overwrite cells of the
  // earlier.
  return std::min(row, kTextAreaRows - 1) * height / kTextAreaRows;
}

// `c` in UTF-8.
void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr std::string_view kLowerHalfBlock = "\xE2\x96\x84";  // U+2584
constexpr std::string_view kDefaultColours = "\x1b[0m";

}  // namespace

// Pixels, text and text colours are pointed at, not copied, so the view is good only while the
// screen keeps them; the palette is a copy. The screen counts its text rows from 1, the view from
// 0.
ScreenView viewOf(const Screen& screen) {
  ScreenView view;
  view.mode = screen.mode();
  view.width = screen.width();
  view.height = screen.height();
  view.columns = screen.columns();
  view.pixels = screen.pixels().data();
  std::ranges::copy(screen.palette(), view.palette.begin());
  for (int row = 0; row < kTextRows; ++row) {
    view.text[row] = screen.textRow(row + 1);
    view.textColours[row] = screen.textColours(row + 1).data();
  }
  return view;
}

std::uint8_t sampleArea(const std::uint8_t* pixels, int width, PixelArea area) {
  std::array<int, kPaletteSize> counts{};
  for (int y = area.y0; y < area.y1; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width;
    for (int x = area.x0; x < area.x1; ++x) ++counts[row[x] & (kPaletteSize - 1)];
  }
  std::uint8_t best = 0;
  for (int colour = 1; colour < kPaletteSize; ++colour) {
    // The second condition lets the first lit colour replace background however rare it is: 15
    // pixels of 0 and one of 4 give 4. After that only a strictly higher count wins, which settles
    // ties. An area with no lit pixel gives 0.
    if (counts[colour] > counts[best] || (best == 0 && counts[colour] > 0)) {
      best = static_cast<std::uint8_t>(colour);
    }
  }
  return best;
}

CellRect fitScreen(int terminalColumns, int terminalRows, int mode, int textColumns) {
  const int columns = std::max(terminalColumns, 1);
  const int rows = std::max(terminalRows, 1);
  CellRect place;
  if (mode == 0) {
    place.width = std::min(columns, textColumns);
    place.height = std::min(rows, kTextRows);
  } else {
    // Cells are twice as tall as wide: a 4:3 picture is 8/3 times as wide in cells as
    // it is tall.
    place.height = std::max(1, std::min(rows, 3 * columns / 8));
    // The added 1 rounds 8/3 of the height to the nearest cell. A terminal of 80 x 24 gets height
    // min(24, 30) = 24 and width 193 / 3 = 64, so left is 8; one of 40 x 24 gets height 15, width
    // 40 and top 4.
    place.width = std::min(columns, (8 * place.height + 1) / 3);
    place.width = std::max(place.width, std::min(columns, textColumns));
  }
  place.left = (columns - place.width) / 2;
  place.top = (rows - place.height) / 2;
  return place;
}

void CellGrid::resize(int newColumns, int newRows) {
  columns = newColumns;
  rows = newRows;
  cells.assign(static_cast<std::size_t>(columns) * rows, Cell{});
}

// Starts from Blank, which is what cells outside the picture, and empty ones in text mode, stay.
// Text goes last because it replaces picture cells.
void CellComposer::compose(const ScreenView& view, CellGrid& grid) {
  std::fill(grid.cells.begin(), grid.cells.end(), Cell{});
  const CellRect place = fitScreen(grid.columns, grid.rows, view.mode, view.columns);
  if (view.mode != 0) composePicture(view, place, grid);
  composeText(view, place, grid);
}

void CellComposer::hideGlyphs(const ScreenView& view) {
  // The printed characters are shown as terminal characters; their glyph pixels,
  // shrunk, would only smear the cells around them.
  picture_.assign(view.pixels, view.pixels + static_cast<std::size_t>(view.width) * view.height);
  const int rows = std::min(kTextRows, view.height / kCellSize);
  const int columns = std::min(view.columns, view.width / kCellSize);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const char c = view.text[row][column];
      const std::uint8_t colour = view.textColours[row][column];
      if (c == ' ' || !printable(c) || colour == 0) continue;
      const std::array<std::uint8_t, 8>& bits = glyph(c);
      for (int y = 0; y < kCellSize; ++y) {
        std::uint8_t* line = &picture_[static_cast<std::size_t>(row * kCellSize + y) * view.width +
                                       column * kCellSize];
        for (int x = 0; x < kCellSize; ++x) {
          // Only pixels still in the character's colour are cleared; a spot of the glyph that
          // holds another colour was drawn over and stays.
          if ((bits[y] & (0x80 >> x)) != 0 && line[x] == colour) line[x] = 0;
        }
      }
    }
  }
}

void CellComposer::composePicture(const ScreenView& view, CellRect place, CellGrid& grid) {
  hideGlyphs(view);
  const int samplesDown = 2 * place.height;
  for (int row = 0; row < place.height; ++row) {
    const Span top = span(2 * row, samplesDown, view.height);
    const Span bottom = span(2 * row + 1, samplesDown, view.height);
    for (int column = 0; column < place.width; ++column) {
      const Span across = span(column, place.width, view.width);
      const PixelArea upper{across.start, top.start, across.end, top.end};
      const PixelArea lower{across.start, bottom.start, across.end, bottom.end};
      Cell& cell = grid.at(place.left + column, place.top + row);
      cell.kind = CellKind::Blocks;
      if (characters_ == CharacterSet::Ascii) {
        // One sample for the whole cell: a space in its colour.
        const PixelArea whole{across.start, top.start, across.end, bottom.end};
        cell.upper = cell.lower = view.palette[sampleArea(picture_.data(), view.width, whole)];
        continue;
      }
      cell.upper = view.palette[sampleArea(picture_.data(), view.width, upper)];
      cell.lower = view.palette[sampleArea(picture_.data(), view.width, lower)];
    }
  }
}

void CellComposer::composeText(const ScreenView& view, CellRect place, CellGrid& grid) {
  // Each run of text (words apart by single spaces) starts in the cell where its first
  // character lies in the picture and goes on cell by cell, so it reads as printed
  // however the picture is scaled. Runs that would overlap are pushed right.
  for (int row = 0; row < kTextRows; ++row) {
    const int terminalRow = textRowPlace(row, place.height, view.height);
    const std::string_view text = view.text[row];
    const int columns = std::min<int>(view.columns, static_cast<int>(text.size()));
    int nextFree = 0;
    int start = 0;
    while (start < columns) {
      if (shownChar(text[start]) == ' ') {
        ++start;
        continue;
      }
      int end = start + 1;
      // One space is kept when a shown character follows it; two in a row, or a space at the end,
      // finish the run.
      while (end < columns && (shownChar(text[end]) != ' ' ||
                               (end + 1 < columns && shownChar(text[end + 1]) != ' '))) {
        ++end;
      }
      const int anchor =
          static_cast<int>(static_cast<long long>(start) * place.width / view.columns);
      // On 20 cells for 40 columns, a run of 10 from column 0 leaves nextFree at 11, one cell of
      // gap included; the next, from column 12, has its anchor at 12 * 20 / 40 = 6 and so starts
      // at 11.
      const int first = std::max(anchor, nextFree);
      for (int i = start; i < end && first + (i - start) < place.width; ++i) {
        Cell& cell = grid.at(place.left + first + (i - start), place.top + terminalRow);
        cell.kind = CellKind::Text;
        cell.ch = shownChar(text[i]);
        cell.lower = view.palette[view.textColours[row][i] & (kPaletteSize - 1)];
        cell.upper = view.palette[0];
      }
      nextFree = first + (end - start) + 1;
      start = end;
    }
  }
}

// Picks the nearest cube colour channel by channel, then sees whether a grey is strictly nearer.
// For 128, 128, 128 the cube gives level 135 three times, number 102 at distance 147; step 12 of
// the ramp is exactly 128, so the result is 244.
int nearestPaletteColour(Rgb colour) {
  static constexpr std::array<int, 6> kLevels{0, 95, 135, 175, 215, 255};
  auto nearestLevel = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    }
    return best;
  };
  const int r = nearestLevel(colour.r);
  const int g = nearestLevel(colour.g);
  const int b = nearestLevel(colour.b);
  int best = 16 + 36 * r + 6 * g + b;
  int bestDistance = squaredDistance(colour, kLevels[r], kLevels[g], kLevels[b]);
  for (int i = 0; i < 24; ++i) {
    const int level = 8 + 10 * i;
    const int distance = squaredDistance(colour, level, level, level);
    if (distance < bestDistance) {
      best = 232 + i;
      bestDistance = distance;
    }
  }
  return best;
}

ColourDepth colourDepthFor(const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourDepth::TrueColour;
  }
  return ColourDepth::Palette256;
}

void CellEncoder::encode(const CellGrid& shown, const CellGrid& next, bool everything,
                         std::string& out) {
  // No cursor position is known at the start, so the first cell sent is placed absolutely. The
  // colours are taken to be the defaults, as the end of encode leaves them.
  cursorColumn_ = cursorRow_ = -1;
  defaultColours_ = true;
  foregroundSet_ = false;
  for (int row = 0; row < next.rows; ++row) {
    for (int column = 0; column < next.columns; ++column) {
      const Cell& cell = next.at(column, row);
      if (!everything && shown.at(column, row) == cell) continue;
      moveTo(column, row, out);
      setColours(cell, out);
      // setColours must agree with this choice: it leaves the foreground out just where a space is
      // written here, since a space shows only the background.
      if (cell.kind == CellKind::Blocks && cell.upper != cell.lower) {
        out += kLowerHalfBlock;
      } else if (cell.kind == CellKind::Text) {
        appendUtf8(cell.ch, out);
      } else {
        out += ' ';
      }
      // Past the last column the terminal's cursor waits to wrap: place it anew.
      cursorColumn_ = column + 1 < next.columns ? column + 1 : -1;
    }
  }
  if (!defaultColours_) out += kDefaultColours;
}

void CellEncoder::moveTo(int column, int row, std::string& out) {
  if (cursorColumn_ >= 0 && row == cursorRow_ && column == cursorColumn_) return;
  // Within the row a step right is enough and leaves the cells between untouched: from column 5 to
  // 9 it moves by 4. Otherwise the position is absolute and counted from 1, so row 2, column 0 is
  // sent as 3;1.
  if (cursorColumn_ >= 0 && row == cursorRow_ && column > cursorColumn_) {
    out += "\x1b[";
    appendNumber(column - cursorColumn_, out);
    out += 'C';
  } else {
    out += "\x1b[";
    appendNumber(row + 1, out);
    out += ';';
    appendNumber(column + 1, out);
    out += 'H';
  }
  cursorColumn_ = column;
  cursorRow_ = row;
}

void CellEncoder::setColours(const Cell& cell, std::string& out) {
  if (cell.kind == CellKind::Blank) {
    if (!defaultColours_) out += kDefaultColours;
    defaultColours_ = true;
    foregroundSet_ = false;
    return;
  }
  const bool needsForeground =
      cell.kind == CellKind::Text ? cell.ch != ' ' : cell.upper != cell.lower;
  const bool sendBackground = defaultColours_ || background_ != cell.upper;
  const bool sendForeground = needsForeground && (!foregroundSet_ || foreground_ != cell.lower);
  if (!sendBackground && !sendForeground) return;
  out += "\x1b[";
  if (sendForeground) appendColour(true, cell.lower, out);
  if (sendForeground && sendBackground) out += ';';
  if (sendBackground) appendColour(false, cell.upper, out);
  out += 'm';
  defaultColours_ = false;
  background_ = cell.upper;
  // Recorded only when sent: a space in between leaves the terminal's foreground as it was, so a
  // later character in that colour need not send it again.
  if (sendForeground) {
    foregroundSet_ = true;
    foreground_ = cell.lower;
  }
}

// Gives only the parameters; setColours puts the opening and the closing `m` around them. 38 is
// foreground and 48 background, 2 leads three channel values and 5 a palette number: a grey of 128
// as foreground becomes 38;5;244 with 256 colours.
void CellEncoder::appendColour(bool foreground, Rgb colour, std::string& out) {
  out += foreground ? "38;" : "48;";
  if (depth_ == ColourDepth::TrueColour) {
    out += "2;";
    appendNumber(colour.r, out);
    out += ';';
    appendNumber(colour.g, out);
    out += ';';
    appendNumber(colour.b, out);
  } else {
    out += "5;";
    appendNumber(nearestPaletteColour(colour), out);
  }
}

}  // namespace mg
