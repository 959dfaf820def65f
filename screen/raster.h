// The screen's rasteriser: where a world point falls on the picture, which pixel
// that is, and the pixels of a line, clipped. Pure arithmetic on a row-by-row
// picture of palette indices; the screen keeps the state and reports what it did.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "numbers/arith.h"

namespace mg {

// Where a world point falls in the picture, in pixels, before rounding to a pixel.
struct PixelPlace {
  Ext column;
  Ext row;
};

// The mapping from world coordinates to pixels that a world window puts in force;
// without a window (the default), coordinates are pixels already.
struct WorldMapping {
  bool windowSet = false;
  // Held extended, converted once (exactly) rather than at every point: the left and
  // top edges, Singles, and the pixels per unit, each stored as a Double.
  Ext left = 0;
  Ext top = 0;
  Ext scaleX = 0;
  Ext scaleY = 0;

  // The window with corners (x1, y1) and (x2, y2), in either order, spread over a
  // picture of width x height pixels. The corners must differ in x and in y.
  static WorldMapping forWindow(Single x1, Single y1, Single x2, Single y2, int width, int height);

  PixelPlace place(Single x, Single y) const;
};

// The pixel index nearest to `v` (ties to even), or nothing when it falls outside
// 0 .. size - 1.
std::optional<int> nearestPixel(Ext v, int size);

// A line with an end beyond this box (in pixels, either way from the origin) is cut
// to the box before its ends are rounded: far enough out that a line through the
// screen does not shift when its ends move onto the box, near enough that the
// rasteriser's products fit in 64 bits.
inline constexpr Ext kClipBox = 268435456.0;  // 2^28

struct PixelSegment {
  PixelPlace a;
  PixelPlace b;
};

bool insideClipBox(PixelPlace p);

// The part of the segment inside the clip box, its ends on the box; nothing when it
// misses the box.
std::optional<PixelSegment> clipToBox(PixelSegment s);

// The picture that lines are drawn into: `pixels` holds width x height palette
// indices, row by row.
struct Canvas {
  std::span<std::uint8_t> pixels;
  int width;
  int height;
  std::uint8_t colour;

  void plotIfInside(std::int64_t column, std::int64_t row);
};

// The line between two pixels, both included, as far as it lies on the canvas.
void drawPixelLine(Canvas& canvas, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                   std::int64_t y1);

// The segment between two places, clipped, its ends rounded to the nearest pixels
// (ties to even); nothing for an end that is not a number.
void drawSegment(Canvas& canvas, PixelSegment segment);

}  // namespace mg
