#include "screen/raster.h"

#include <algorithm>
#include <cstdlib>

namespace mg {

WorldMapping WorldMapping::forWindow(Single x1, Single y1, Single x2, Single y2, int width,
                                     int height) {
  // As std::min and std::max, but compared in the program's arithmetic, which
  // flush-to-zero cannot change.
  const auto lower = [](Single a, Single b) { return Ext(b) < Ext(a) ? b : a; };
  const auto higher = [](Single a, Single b) { return Ext(a) < Ext(b) ? b : a; };
  const Single left = lower(x1, x2);
  const Single right = higher(x1, x2);
  const Single bottom = lower(y1, y2);
  const Single top = higher(y1, y2);
  // Each scale factor is stored as a Double; the products with it are extended.
  // From Single corners the quotients stay far inside the Double range.
  const Double scaleX = asDouble(Ext(width - 1) / (Ext(right) - left));
  const Double scaleY = asDouble(Ext(height - 1) / (Ext(top) - bottom));
  return {true, left, top, scaleX, scaleY};
}

PixelPlace WorldMapping::place(Single x, Single y) const {
  if (!windowSet) return {x, y};
  return {(Ext(x) - left) * scaleX, (top - y) * scaleY};
}

// Points far off the screen are ordinary input: the nearest integer of a value
// beyond the 64-bit range, or of no number at all, is the smallest one, which no
// pixel has.
std::optional<int> nearestPixel(Ext v, int size) {
  const std::int64_t index = v.nearestInt64();
  if (index < 0 || index >= size) return std::nullopt;
  return static_cast<int>(index);
}

bool insideClipBox(PixelPlace p) {
  return p.column >= -kClipBox && p.column <= kClipBox && p.row >= -kClipBox && p.row <= kClipBox;
}

namespace {

// Where a segment crosses into or out of the clip box: its parameter along the
// segment and the edge crossed there.
struct BoxCrossing {
  Ext t;
  enum Edge { None, Left, Right, Top, Bottom } edge;
};

}  // namespace

// Liang-Barsky. A cut end is put exactly on the edge it crossed and only its other
// coordinate is interpolated, so a horizontal or vertical line stays exactly where
// it was however far its ends lie. The ends come from checked products, so these
// sums and quotients stay far inside the extended range and raise no fault.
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

void Canvas::plotIfInside(std::int64_t column, std::int64_t row) {
  if (column < 0 || column >= width || row < 0 || row >= height) return;
  pixels[static_cast<std::size_t>(row * width + column)] = colour;
}

namespace {

// The steps of a line, counted from its start, whose major coordinate lies on the
// canvas.
struct StepRange {
  std::int64_t first;
  std::int64_t last;
};

StepRange stepsOnCanvas(std::int64_t major0, std::int64_t majorSign, std::int64_t steps,
                        std::int64_t majorSize) {
  std::int64_t first = 0;
  std::int64_t last = steps;
  if (majorSign > 0) {
    first = std::max(first, -major0);
    last = std::min(last, majorSize - 1 - major0);
  } else {
    first = std::max(first, major0 - (majorSize - 1));
    last = std::min(last, major0);
  }
  return {first, last};
}

// i * minorSpan / steps rounded to nearest, halves toward the start.
std::int64_t minorStepAt(std::int64_t i, std::int64_t minorSpan, std::int64_t steps) {
  return steps == 0 ? 0 : (2 * i * minorSpan + steps - 1) / (2 * steps);
}

}  // namespace

// Bresenham's line: one pixel per step along the major axis, the minor coordinate at
// step i being the start's plus i * minor / major rounded to nearest, halves toward
// the start. Only the steps whose major coordinate lies on the canvas are visited,
// so a line with ends far off the canvas costs no more than one across it.
void drawPixelLine(Canvas& canvas, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                   std::int64_t y1) {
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

  const StepRange visible = stepsOnCanvas(major0, majorSign, steps, majorSize);
  for (std::int64_t i = visible.first; i <= visible.last; ++i) {
    const std::int64_t major = major0 + majorSign * i;
    const std::int64_t minor = minor0 + minorSign * minorStepAt(i, minorSpan, steps);
    if (xMajor) {
      canvas.plotIfInside(major, minor);
    } else {
      canvas.plotIfInside(minor, major);
    }
  }
}

namespace {

bool hasNaN(const PixelSegment& s) {
  return s.a.column.isNaN() || s.a.row.isNaN() || s.b.column.isNaN() || s.b.row.isNaN();
}

// The segment with both ends inside the clip box: as it is when they are already,
// else cut to the box; nothing when it misses the box.
std::optional<PixelSegment> withinClipBox(PixelSegment segment) {
  if (insideClipBox(segment.a) && insideClipBox(segment.b)) return segment;
  const std::optional<PixelSegment> clipped = clipToBox(segment);
  if (!clipped) return std::nullopt;
  // When one end lies some 10^19 times further out than the other, the crossing
  // parameter rounds to 0 or 1 and leaves that end outside the box: put it on the
  // box's edge, which changes nothing for ends already inside.
  const auto intoBox = [](Ext v) { return std::clamp(v, -kClipBox, kClipBox); };
  return PixelSegment{{intoBox(clipped->a.column), intoBox(clipped->a.row)},
                      {intoBox(clipped->b.column), intoBox(clipped->b.row)}};
}

}  // namespace

void drawSegment(Canvas& canvas, PixelSegment segment) {
  if (hasNaN(segment)) return;
  const std::optional<PixelSegment> kept = withinClipBox(segment);
  if (!kept) return;
  drawPixelLine(canvas, kept->a.column.nearestInt64(), kept->a.row.nearestInt64(),
                kept->b.column.nearestInt64(), kept->b.row.nearestInt64());
}

}  // namespace mg
