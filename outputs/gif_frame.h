// The recording's frame builder: from the screen's picture to the pixels, the
// rectangle and the colour table of one GIF frame. Pure: no file and no encoder, so
// it can be tried on pictures of a few pixels.
//
// A picture is laid on a logical screen of `width * scaleX` pixels across, each
// screen row repeated as its row pattern says (the recording's 640 x 480, as the
// displays show the screen at 4:3). Colours are compared, never palette indices,
// except between two pictures of the same mode and palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "outputs/four_by_three.h"
#include "screen/observer.h"

namespace mg {

class Screen;

namespace gif {

constexpr int kLogicalWidth = kSeenWidth;
constexpr int kLogicalHeight = kSeenHeight;
// The index of a frame without a transparent colour (the encoder's value).
constexpr int kNoTransparentColour = -1;

using PackedRgb = std::uint32_t;

// A rectangle of the logical screen; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

constexpr Rect kWholeScreen{0, 0, kLogicalWidth, kLogicalHeight};

// How a picture lies on the logical screen, and its colours.
struct Layout {
  int width = 0;   // screen pixels
  int height = 0;  // screen pixels
  int scaleX = 1;  // logical pixels per screen pixel
  RowPattern rows{1, 1, 1, 1, 1};
  std::array<PackedRgb, 256> colours{};  // of the palette indices of the mode

  // The screen's, laid on the recording's logical screen of 640 x 480.
  static Layout of(const Screen& screen);

  int logicalWidth() const { return width * scaleX; }
  int logicalHeight() const { return logicalTop(height); }
  // The first logical row of screen row `row` (of the row below the last for
  // `height`).
  int logicalTop(int row) const { return rowTop(rows, row); }
  // The screen row under logical row `row`.
  int screenRow(int row) const { return rowUnder(rows, row); }
  // Each screen pixel shows at the same logical places.
  bool sameGeometry(const Layout& o) const {
    return width == o.width && height == o.height && scaleX == o.scaleX && rows == o.rows;
  }
  // And pixels of the same index show the same colour.
  bool sameLayout(const Layout& o) const { return sameGeometry(o) && colours == o.colours; }
};

// The screen's picture as it was at one moment.
struct Picture : Layout {
  std::vector<std::uint8_t> pixels;  // palette indices, row by row

  static Picture of(const Screen& screen);
};

// A picture's layout and pixels, wherever they are kept: a Picture, or the screen
// itself while it is looked at, so that it need not be copied to be compared.
struct PictureView {
  PictureView(const Picture& picture)  // NOLINT(google-explicit-constructor): a view of it
      : layout(picture), pixels(picture.pixels.data()) {}
  PictureView(const Layout& layout, const std::uint8_t* pixels) : layout(layout), pixels(pixels) {}

  const std::uint8_t* row(int y) const {
    return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(layout.width);
  }

  const Layout& layout;
  const std::uint8_t* pixels;  // layout.width x layout.height, row by row
};

// One image of the GIF, as the encoder takes it.
struct FrameImage {
  Rect rect;
  std::vector<std::uint8_t> pixels;  // rect.width() x rect.height(), row by row
  std::vector<PackedRgb> localMap;   // empty: the frame uses the global map
  int transparent = kNoTransparentColour;
};

// Memory the frame builder keeps from one frame to the next: a recording makes
// thousands of frames, and a frame's worth of fresh memory each time costs more in
// the system's mapping and clearing of pages than the frame's own work.
struct FrameStore {
  std::vector<std::uint8_t> pixels;  // for the next frame's pixels: give back a frame's
  std::vector<std::uint8_t> kept;    // 1 where a pixel stays, across modes
};

// Colour maps hold a power of two of entries, at least 2.
int colourMapSize(std::size_t colours);

// The logical rectangle in which `after` differs from `before` (both on the same
// logical screen); empty when nothing changed.
Rect changedRect(PictureView before, PictureView after);
// The same, when only the screen pixels `candidates` of `after` can differ from
// `before`: only they are compared, where the pictures have the same layout.
Rect changedRectAmong(PictureView before, PictureView after, std::span<const Pixel> candidates);

// The pixels of `rect` in `after`: the first frame, or one drawn over `before`.
// Pixels that stay as they were become transparent where the colour map leaves an
// index free, which keeps the sparse frames of the attractors small.
// `store` lends the frame its memory.
FrameImage makeFrame(PictureView after, Rect rect, const std::vector<PackedRgb>& globalMap);
FrameImage makeFrame(PictureView before, PictureView after, Rect rect,
                     const std::vector<PackedRgb>& globalMap);
FrameImage makeFrame(PictureView after, Rect rect, const std::vector<PackedRgb>& globalMap,
                     FrameStore& store);
FrameImage makeFrame(PictureView before, PictureView after, Rect rect,
                     const std::vector<PackedRgb>& globalMap, FrameStore& store);
// The same frame as makeFrame(before, after, rect, globalMap, store) when only the
// screen pixels `candidates` of `after` can differ from `before` (duplicates allowed):
// where the pictures have the same layout, only those pixels are looked at.
FrameImage makeFrameAmong(PictureView before, PictureView after, Rect rect,
                          std::span<const Pixel> candidates,
                          const std::vector<PackedRgb>& globalMap, FrameStore& store);

}  // namespace gif
}  // namespace mg
