#include "frame/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "frame/font.h"
#include "frame/numerics.h"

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

// Where a world point falls in the picture, in pixels, before rounding to a pixel.
struct PixelPlace {
  Ext column;
  Ext row;
};

// The mapping from world coordinates to pixels that SetWorldWindow puts in force;
// without a window, coordinates are pixels already.
struct WorldMapping {
  bool windowSet;
  Single x1;
  Single y2;
  Double scaleX;
  Double scaleY;

  PixelPlace place(Single x, Single y) const {
    if (!windowSet) return {x, y};
    return {(Ext(x) - x1) * scaleX, (Ext(y2) - y) * scaleY};
  }
};

// The pixel index nearest to `v` (ties to even), or nothing when it falls outside
// 0 .. size - 1. The range is checked before any conversion: points far off the
// screen are ordinary input.
std::optional<int> nearestPixel(Ext v, int size) {
  if (!(v > -1 && v < size)) return std::nullopt;
  const int index = static_cast<int>(roundToIntegral(v).toInt64());
  if (index < 0 || index >= size) return std::nullopt;
  return index;
}

// A line with an end beyond this box (in pixels, either way from the origin) is cut
// to the box before its ends are rounded: far enough out that a line through the
// screen does not shift when its ends move onto the box, near enough that the
// rasteriser's products fit in 64 bits.
constexpr Ext kClipBox = 268435456.0;  // 2^28

struct PixelSegment {
  PixelPlace a;
  PixelPlace b;
};

// Where a segment crosses into or out of the clip box: its parameter along the
// segment and the edge crossed there.
struct BoxCrossing {
  Ext t;
  enum Edge { None, Left, Right, Top, Bottom } edge;
};

// Cuts the segment to the clip box (Liang-Barsky); nothing when it misses the box.
// A cut end is put exactly on the edge it crossed and only its other coordinate is
// interpolated, so a horizontal or vertical line stays exactly where it was however
// far its ends lie. The ends come from checked products, so these sums and quotients
// stay far inside the extended range and raise no fault.
std::optional<PixelSegment> clipToBox(PixelSegment s) {
  const Ext dx = s.b.column - s.a.column;
  const Ext dy = s.b.row - s.a.row;
  BoxCrossing entry{0, BoxCrossing::None};
  BoxCrossing exit{1, BoxCrossing::None};
  // Keeps the part of the segment where p * t <= q.
  const auto keep = [&](Ext p, Ext q, BoxCrossing::Edge edge) {
    if (p == 0) return q >= 0;
    const Ext t = q / p;
    if (p < 0) {
      if (t > exit.t) return false;
      if (t > entry.t) entry = {t, edge};
    } else {
      if (t < entry.t) return false;
      if (t < exit.t) exit = {t, edge};
    }
    return true;
  };
  if (!keep(-dx, s.a.column + kClipBox, BoxCrossing::Left) ||
      !keep(dx, kClipBox - s.a.column, BoxCrossing::Right) ||
      !keep(-dy, s.a.row + kClipBox, BoxCrossing::Top) ||
      !keep(dy, kClipBox - s.a.row, BoxCrossing::Bottom)) {
    return std::nullopt;
  }
  const auto at = [&](const BoxCrossing& c, PixelPlace end) {
    switch (c.edge) {
      case BoxCrossing::None:
        return end;
      case BoxCrossing::Left:
      case BoxCrossing::Right:
        return PixelPlace{c.edge == BoxCrossing::Left ? -kClipBox : kClipBox,
                          std::clamp(s.a.row + c.t * dy, -kClipBox, kClipBox)};
      case BoxCrossing::Top:
      case BoxCrossing::Bottom:
        break;
    }
    return PixelPlace{std::clamp(s.a.column + c.t * dx, -kClipBox, kClipBox),
                      c.edge == BoxCrossing::Top ? -kClipBox : kClipBox};
  };
  return PixelSegment{at(entry, s.a), at(exit, s.b)};
}

bool insideClipBox(PixelPlace p) {
  return p.column >= -kClipBox && p.column <= kClipBox && p.row >= -kClipBox && p.row <= kClipBox;
}

// The picture that lines are drawn into.
struct Canvas {
  std::vector<std::uint8_t>& pixels;
  int width;
  int height;
  std::uint8_t colour;

  void plotIfInside(std::int64_t column, std::int64_t row) {
    if (column < 0 || column >= width || row < 0 || row >= height) return;
    pixels[static_cast<std::size_t>(row * width + column)] = colour;
  }
};

// The Bresenham line from (x0, y0) to (x1, y1), both ends included: one pixel per
// step along the major axis, the minor coordinate at step i being the start's plus
// i * minor / major rounded to nearest, halves toward the start. Only the steps whose
// major coordinate lies on the screen are visited, so a line with ends far off the
// screen costs no more than one across it.
void rasterise(Canvas& canvas, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t major0 = xMajor ? x0 : y0;
  const std::int64_t minor0 = xMajor ? y0 : x0;
  const std::int64_t majorDelta = xMajor ? dx : dy;
  const std::int64_t minorDelta = xMajor ? dy : dx;
  const std::int64_t steps = std::llabs(majorDelta);
  const std::int64_t minorSpan = std::llabs(minorDelta);
  const std::int64_t majorSign = majorDelta < 0 ? -1 : 1;
  const std::int64_t minorSign = minorDelta < 0 ? -1 : 1;
  const std::int64_t majorSize = xMajor ? canvas.width : canvas.height;

  std::int64_t first = 0;
  std::int64_t last = steps;
  if (majorSign > 0) {
    first = std::max(first, -major0);
    last = std::min(last, majorSize - 1 - major0);
  } else {
    first = std::max(first, major0 - (majorSize - 1));
    last = std::min(last, major0);
  }
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t minorStep = steps == 0 ? 0 : (2 * i * minorSpan + steps - 1) / (2 * steps);
    const std::int64_t major = major0 + majorSign * i;
    const std::int64_t minor = minor0 + minorSign * minorStep;
    if (xMajor) {
      canvas.plotIfInside(major, minor);
    } else {
      canvas.plotIfInside(minor, major);
    }
  }
}

void drawSegment(Canvas& canvas, PixelSegment segment) {
  if (segment.a.column.isNaN() || segment.a.row.isNaN() || segment.b.column.isNaN() ||
      segment.b.row.isNaN()) {
    return;
  }
  if (!insideClipBox(segment.a) || !insideClipBox(segment.b)) {
    const std::optional<PixelSegment> clipped = clipToBox(segment);
    if (!clipped) return;
    segment = *clipped;
    // When one end lies some 10^19 times further out than the other, the crossing
    // parameter rounds to 0 or 1 and leaves that end outside the box: put it on the
    // box's edge, which changes nothing for ends already inside.
    const auto intoBox = [](Ext v) { return std::clamp(v, -kClipBox, kClipBox); };
    segment = {{intoBox(segment.a.column), intoBox(segment.a.row)},
               {intoBox(segment.b.column), intoBox(segment.b.row)}};
  }
  const auto round = [](Ext v) { return roundToIntegral(v).toInt64(); };
  rasterise(canvas, round(segment.a.column), round(segment.a.row), round(segment.b.column),
            round(segment.b.row));
}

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

Screen::Screen()
    : pixels_(static_cast<std::size_t>(width_ * height_)),
      text_(kTextRows, std::string(columns_, ' ')),
      textColour_(kTextRows, std::vector<std::uint8_t>(columns_)) {}

void Screen::reset() {
  Observers observers = std::move(observers_);
  const std::uint64_t generation = generation_;
  *this = Screen();
  observers_ = std::move(observers);
  generation_ = generation + 1;
}

void Screen::ClearScreen() {
  if (dirty_) observers_.notify([&](ShowObserver& o) { o.aboutToWipe(*this); });
  // Text mode keeps its last row; the graphics modes clear everything.
  wipe(mode_ == 0);
  dirty_ = false;
  ++generation_;
  observers_.notify([](ShowObserver& o) { o.screenCleared(); });
}

void Screen::SetMode(int mode) {
  const ModeInfo info = modeInfo(mode, columns_);
  if (mode != mode_) {
    if (dirty_) observers_.notify([&](ShowObserver& o) { o.aboutToWipe(*this); });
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
    windowSet_ = false;
    dirty_ = false;
    ++generation_;
  }
  observers_.notify([&](ShowObserver& o) { o.modeSet(mode); });
}

void Screen::SetWorldWindow(Single x1, Single y1, Single x2, Single y2) {
  if (x1 == x2 || y1 == y2) raiseFault(kIllegalFunctionCall);
  const Single left = std::min(x1, x2);
  const Single right = std::max(x1, x2);
  const Single bottom = std::min(y1, y2);
  const Single top = std::max(y1, y2);
  scaleX_ = asDouble(Ext(width_ - 1) / (Ext(right) - left));
  scaleY_ = asDouble(Ext(height_ - 1) / (Ext(top) - bottom));
  windowX1_ = left;
  windowY2_ = top;
  windowSet_ = true;
  observers_.notify([&](ShowObserver& o) { o.windowSet(x1, y1, x2, y2); });
}

void Screen::SetColour(int colour) {
  if (colour < 0 || colour >= colours_) raiseFault(kIllegalFunctionCall);
  colour_ = colour;
  observers_.notify([&](ShowObserver& o) { o.colourSet(colour); });
}

void Screen::PlotPoint(Single x, Single y) {
  if (mode_ == 0) raiseFault(kIllegalFunctionCall);
  const WorldMapping mapping{windowSet_, windowX1_, windowY2_, scaleX_, scaleY_};
  const PixelPlace place = mapping.place(x, y);
  const std::optional<int> column = nearestPixel(place.column, width_);
  const std::optional<int> row = nearestPixel(place.row, height_);
  std::optional<Pixel> pixel;
  if (column && row) {
    pixel = Pixel{*column, *row};
    pixels_[static_cast<std::size_t>(*row * width_ + *column)] = static_cast<std::uint8_t>(colour_);
  }
  dirty_ = true;
  ++generation_;
  observers_.notify([&](ShowObserver& o) { o.pointPlotted(x, y, pixel, colour_); });
}

void Screen::DrawLine(Single x1, Single y1, Single x2, Single y2) {
  if (mode_ == 0) raiseFault(kIllegalFunctionCall);
  const WorldMapping mapping{windowSet_, windowX1_, windowY2_, scaleX_, scaleY_};
  Canvas canvas{pixels_, width_, height_, static_cast<std::uint8_t>(colour_)};
  drawSegment(canvas, {mapping.place(x1, y1), mapping.place(x2, y2)});
  dirty_ = true;
  ++generation_;
  observers_.notify([&](ShowObserver& o) { o.lineDrawn(x1, y1, x2, y2, colour_); });
}

void Screen::PrintText(std::string_view text, Separator separator) { emitPrint(text, separator); }

void Screen::PrintNumber(Single value, Separator separator) {
  emitPrint(NumberText(value) + " ", separator);
}

void Screen::PrintNumber(Double value, Separator separator) {
  emitPrint(NumberText(value) + " ", separator);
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

void Screen::emitPrint(std::string_view text, Separator separator) {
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
  dirty_ = true;
  ++generation_;
  observers_.notify([&](ShowObserver& o) { o.printed(start.row, start.column, separator, text); });
}

}  // namespace mg
