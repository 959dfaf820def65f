#include "screen/screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "numbers/numerics.h"
#include "screen/font.h"
#include "screen/raster.h"

namespace mg {

namespace {

constexpr Rgb kSixteenColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
constexpr Rgb kFourColours[4] = {
    {0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
constexpr Rgb kTwoColours[2] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}};

constexpr int kTextAreaPixelRows = kTextAreaRows * kCellSize;

}  // namespace

ModeInfo Screen::modeInfo(int mode, int textColumns) {
  switch (mode) {
    case 0: {
      const int columns = textColumns == 40 ? 40 : 80;
      return {kCellSize * columns, 200, 16, columns, 7};
    }
    case 1:
      return {320, 200, 4, 40, 3};
    case 2:
      return {640, 200, 2, 80, 1};
    case 7:
      return {320, 200, 16, 40, 15};
    default:
      raiseFault(kIllegalFunctionCall);
  }
}

Screen::Screen(const Observers& observers) : Screen() { observers_ = &observers; }

Screen::Screen()
    : pixels_(static_cast<std::size_t>(width_ * height_)),
      text_(kTextRows, std::string(columns_, ' ')),
      textColour_(kTextRows, std::vector<std::uint8_t>(columns_)) {}

void Screen::reset() {
  const Observers* observers = observers_;
  const std::uint64_t generation = generation_;
  *this = Screen();
  observers_ = observers;
  generation_ = generation + 1;
}

void Screen::ClearScreen() {
  if (drawnSinceWipe_) report([&](ShowObserver& o) { o.aboutToWipe(*this); });
  // Text mode keeps its last row; the graphics modes clear everything.
  wipe(mode_ == 0);
  drawnSinceWipe_ = false;
  ++generation_;
  report([](ShowObserver& o) { o.screenCleared(); });
}

void Screen::SetMode(int mode) {
  const ModeInfo info = modeInfo(mode, columns_);
  if (mode != mode_) {
    if (drawnSinceWipe_) report([&](ShowObserver& o) { o.aboutToWipe(*this); });
    mode_ = mode;
    width_ = info.width;
    height_ = info.height;
    colours_ = info.colours;
    columns_ = info.columns;
    colour_ = info.defaultColour;
    pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
    text_.assign(kTextRows, std::string(columns_, ' '));
    textColour_.assign(kTextRows, std::vector<std::uint8_t>(columns_));
    cursor_ = TextCursor{};
    world_ = WorldMapping{};
    drawnSinceWipe_ = false;
    ++generation_;
  }
  report([&](ShowObserver& o) { o.modeSet(mode); });
}

void Screen::SetWorldWindow(Single x1, Single y1, Single x2, Single y2) {
  // Compared in the program's arithmetic: flush-to-zero would make two different
  // subnormal corners equal in hardware.
  if (Ext(x1) == Ext(x2) || Ext(y1) == Ext(y2)) raiseFault(kIllegalFunctionCall);
  world_ = WorldMapping::forWindow(x1, y1, x2, y2, width_, height_);
  report([&](ShowObserver& o) { o.windowSet(x1, y1, x2, y2); });
}

void Screen::SetColour(int colour) {
  if (colour < 0 || colour >= colours_) raiseFault(kIllegalFunctionCall);
  colour_ = colour;
  report([&](ShowObserver& o) { o.colourSet(colour); });
}

void Screen::PlotPoint(Single x, Single y) {
  if (mode_ == 0) raiseFault(kIllegalFunctionCall);
  const PixelPlace place = world_.place(x, y);
  const std::optional<int> column = nearestPixel(place.column, width_);
  const std::optional<int> row = nearestPixel(place.row, height_);
  std::optional<Pixel> pixel;
  if (column && row) {
    pixel = Pixel{*column, *row};
    pixels_[static_cast<std::size_t>(*row * width_ + *column)] = static_cast<std::uint8_t>(colour_);
  }
  markDrawn();
  report([&](ShowObserver& o) { o.pointPlotted(x, y, pixel, colour_); });
}

void Screen::DrawLine(Single x1, Single y1, Single x2, Single y2) {
  if (mode_ == 0) raiseFault(kIllegalFunctionCall);
  Canvas canvas{pixels_, width_, height_, static_cast<std::uint8_t>(colour_)};
  drawSegment(canvas, {world_.place(x1, y1), world_.place(x2, y2)});
  markDrawn();
  report([&](ShowObserver& o) { o.lineDrawn(x1, y1, x2, y2, colour_); });
}

void Screen::PrintText(std::string_view text, Separator separator) { printItem(text, separator); }

void Screen::PrintNumber(Single value, Separator separator) {
  printItem(NumberText(value) + " ", separator);
}

void Screen::PrintNumber(Double value, Separator separator) {
  printItem(NumberText(value) + " ", separator);
}

std::span<const Rgb> Screen::palette() const {
  switch (mode_) {
    case 1:
      return kFourColours;
    case 2:
      return kTwoColours;
    default:
      return kSixteenColours;
  }
}

Rgb Screen::rgb(int colourNumber) const {
  const std::span<const Rgb> colours = palette();
  if (colourNumber < 0 || colourNumber >= static_cast<int>(colours.size())) return {};
  return colours[colourNumber];
}

void Screen::markDrawn() {
  drawnSinceWipe_ = true;
  ++generation_;
}

void Screen::wipe(bool keepLastRow) {
  const int rows = keepLastRow ? kTextAreaRows : kTextRows;
  std::fill_n(pixels_.begin(), static_cast<std::size_t>(rows * kCellSize * width_), 0);
  for (int row = 0; row < rows; ++row) {
    text_[row].assign(columns_, ' ');
    std::fill(textColour_[row].begin(), textColour_[row].end(), 0);
  }
  cursor_ = TextCursor{};
}

// Column 1 of the next row. From the last row of the text area the area scrolls up
// one text row instead, pixels with it; the bottom row stays where it is.
void Screen::newLine() {
  cursor_.column = 1;
  if (cursor_.row < kTextAreaRows) {
    ++cursor_.row;
    return;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(kCellSize * width_);
  const std::size_t areaBytes = static_cast<std::size_t>(kTextAreaPixelRows * width_);
  std::copy(pixels_.begin() + rowBytes, pixels_.begin() + areaBytes, pixels_.begin());
  std::fill(pixels_.begin() + (areaBytes - rowBytes), pixels_.begin() + areaBytes, 0);
  std::rotate(text_.begin(), text_.begin() + 1, text_.begin() + kTextAreaRows);
  std::rotate(textColour_.begin(), textColour_.begin() + 1, textColour_.begin() + kTextAreaRows);
  text_[kTextAreaRows - 1].assign(columns_, ' ');
  std::fill(textColour_[kTextAreaRows - 1].begin(), textColour_[kTextAreaRows - 1].end(), 0);
}

// One character at the cursor; a cursor past the end of its row goes on to the next
// row first.
void Screen::putChar(char c) {
  if (cursor_.column > columns_) newLine();
  const std::array<std::uint8_t, 8>& bits = glyph(c);
  const int left = (cursor_.column - 1) * kCellSize;
  const int top = (cursor_.row - 1) * kCellSize;
  const auto ink = static_cast<std::uint8_t>(colour_);
  for (int y = 0; y < kCellSize; ++y) {
    std::uint8_t* line = pixels_.data() + static_cast<std::size_t>((top + y) * width_ + left);
    for (int x = 0; x < kCellSize; ++x) line[x] = (bits[y] & (0x80 >> x)) ? ink : 0;
  }
  text_[cursor_.row - 1][cursor_.column - 1] = c;
  textColour_[cursor_.row - 1][cursor_.column - 1] = ink;
  ++cursor_.column;
}

void Screen::printItem(std::string_view text, Separator separator) {
  const int length = static_cast<int>(text.size());
  // An item that does not fit in the rest of the line starts a new one, unless the
  // line is still empty. From past the end of a row there is no room at all, so a
  // non-empty item always lands on the next row.
  if (cursor_.column != 1 && length > columns_ - cursor_.column + 1) newLine();
  const TextCursor start = cursor_;
  for (char c : text) putChar(c);

  switch (separator) {
    case Separator::Semicolon:
      break;
    case Separator::Zone: {
      // The next zone start after the cursor, counted from 0; from past the end of a
      // row it lies beyond the row, so a new line starts.
      const int zone = ((cursor_.column - 1) / kZoneWidth + 1) * kZoneWidth;
      if (zone + kZoneWidth <= columns_) {
        while (cursor_.column - 1 < zone) putChar(' ');
      } else {
        newLine();
      }
      break;
    }
    case Separator::NewLine:
      newLine();
      break;
  }
  markDrawn();
  report([&](ShowObserver& o) { o.printed(start.row, start.column, separator, text); });
}

}  // namespace mg
