#include "outputs/gif_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "outputs/pixel_words.h"
#include "screen/screen.h"

namespace mg::gif {
namespace {

PackedRgb pack(Rgb c) { return PackedRgb{c.r} << 16 | PackedRgb{c.g} << 8 | PackedRgb{c.b}; }

// The screen column of `p` under each logical column from `left` to `right`,
// worked out once per frame so the pixel loops only look up.
std::vector<int> screenColumns(const Layout& p, int left, int right) {
  std::vector<int> columns(static_cast<std::size_t>(right - left));
  for (int lx = left; lx < right; ++lx) columns[lx - left] = lx / p.scaleX;
  return columns;
}

// The screen row of `p` under each logical row from `top` to `bottom`, as pointers
// into its pixels, worked out once per frame like the columns.
std::vector<const std::uint8_t*> screenRows(PictureView p, int top, int bottom) {
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(bottom - top));
  int row = p.layout.screenRow(top);
  for (int ly = top; ly < bottom; ++ly) {
    while (p.layout.logicalTop(row + 1) <= ly) ++row;
    rows[ly - top] = p.row(row);
  }
  return rows;
}

// The first and the last place where two rows of `width` pixels differ, which they do
// somewhere: eight pixels at a time, then one at a time.
int firstDifference(const std::uint8_t* a, const std::uint8_t* b, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const std::uint64_t d = eightPixels(a + x) ^ eightPixels(b + x);
    if (d != 0) return x + std::countr_zero(d) / 8;
  }
  while (a[x] == b[x]) ++x;
  return x;
}

int lastDifference(const std::uint8_t* a, const std::uint8_t* b, int width) {
  int end = width;
  for (; end >= 8; end -= 8) {
    const std::uint64_t d = eightPixels(a + end - 8) ^ eightPixels(b + end - 8);
    if (d != 0) return end - 1 - std::countl_zero(d) / 8;
  }
  int x = end - 1;
  while (a[x] == b[x]) --x;
  return x;
}

int indexOf(const std::vector<PackedRgb>& map, PackedRgb colour) {
  const auto it = std::find(map.begin(), map.end(), colour);
  return it == map.end() ? -1 : static_cast<int>(it - map.begin());
}

void addOnce(std::vector<PackedRgb>& colours, PackedRgb colour) {
  if (indexOf(colours, colour) < 0) colours.push_back(colour);
}

bool allIn(const std::vector<PackedRgb>& colours, const std::vector<PackedRgb>& map) {
  return std::all_of(colours.begin(), colours.end(),
                     [&](PackedRgb c) { return indexOf(map, c) >= 0; });
}

// An index of the global map (padding included) that no changed pixel needs, or
// kNoTransparentColour.
int freeIndex(const std::vector<PackedRgb>& globalMap, const std::vector<PackedRgb>& needed) {
  for (int g = colourMapSize(globalMap.size()) - 1; g >= 0; --g) {
    const bool used = g < static_cast<int>(globalMap.size()) &&
                      indexOf(globalMap, globalMap[g]) == g && indexOf(needed, globalMap[g]) >= 0;
    if (!used) return g;
  }
  return kNoTransparentColour;
}

// What a pass over a frame's rectangle finds: the colours of the changed pixels, in
// the order their first pixel comes (the order of a frame's own colour map), and
// whether any pixel stays as it was.
struct Survey {
  std::vector<PackedRgb> needed;
  std::array<bool, 256> changed{};  // palette indices with a changed pixel
  bool anyKept = false;
};

// Picks the frame's colour map and, when some pixels stay as they were, the index
// that leaves them untouched: the global map where it holds the frame's colours,
// else a map of the frame's own. `allInGlobalMap` says whether the colours of every
// pixel are in the global map; it is asked only when no index is free.
template <class AllInGlobalMap>
void chooseColours(FrameImage& frame, const Survey& s, const std::vector<PackedRgb>& globalMap,
                   AllInGlobalMap allInGlobalMap) {
  if (allIn(s.needed, globalMap)) {
    if (s.anyKept) frame.transparent = freeIndex(globalMap, s.needed);
    // With every index in use, unchanged pixels are sent as they are.
    if (frame.transparent != kNoTransparentColour || allInGlobalMap()) return;
  }
  frame.localMap = s.needed;
  if (s.anyKept) {
    frame.transparent = static_cast<int>(frame.localMap.size());
    frame.localMap.push_back(0);
  }
}

// Where each palette index goes in the frame's colour map, for the indices marked.
std::array<std::uint8_t, 256> mapIndices(const FrameImage& frame, const Layout& after,
                                         const std::vector<PackedRgb>& globalMap,
                                         const std::array<bool, 256>& marked) {
  const std::vector<PackedRgb>& map = frame.localMap.empty() ? globalMap : frame.localMap;
  std::array<std::uint8_t, 256> mapIndex{};
  // A frame marks a few indices of 256: eight marks are skipped at a time.
  for (int eight = 0; eight < 256; eight += 8) {
    std::uint64_t marks;
    std::memcpy(&marks, marked.data() + eight, sizeof marks);
    if (marks == 0) continue;
    for (int index = eight; index < eight + 8; ++index) {
      if (marked[index])
        mapIndex[index] = static_cast<std::uint8_t>(indexOf(map, after.colours[index]));
    }
  }
  return mapIndex;
}

// Whether the colours of the palette indices `present` of `layout` are all in `map`.
bool coloursIn(const std::array<bool, 256>& present, const Layout& layout,
               const std::vector<PackedRgb>& map) {
  for (int index = 0; index < 256; ++index) {
    if (present[index] && indexOf(map, layout.colours[index]) < 0) return false;
  }
  return true;
}

// The screen pixels under a logical rectangle: each of them shows in at least one
// of its logical pixels. Right and bottom are exclusive.
struct ScreenRect {
  int left, top, right, bottom;
};

// The logical pixels of the screen pixels `r`.
Rect logicalRect(const Layout& p, ScreenRect r) {
  return Rect{r.left * p.scaleX, p.logicalTop(r.top), r.right * p.scaleX, p.logicalTop(r.bottom)};
}

ScreenRect under(const Layout& p, Rect rect) {
  return {rect.left / p.scaleX, p.screenRow(rect.top), (rect.right + p.scaleX - 1) / p.scaleX,
          p.screenRow(rect.bottom - 1) + 1};
}

// The palette indices of `p` within `r`.
std::array<bool, 256> indicesIn(PictureView p, ScreenRect r) {
  std::array<bool, 256> present{};
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint8_t* row = p.row(y);
    for (int x = r.left; x < r.right; ++x) present[row[x]] = true;
  }
  return present;
}

// Whether eight pixels from `a` are those from `b`.
bool sameEight(const std::uint8_t* a, const std::uint8_t* b) {
  return eightPixels(a) == eightPixels(b);
}

// How the pixels of a frame over a picture of the same layout are sent.
// Whether a pixel stays as it was, given its index before and now, on two pictures
// of the same geometry: whether its colour stays.
struct KeptTest {
  const std::array<PackedRgb, 256>& before;
  const std::array<PackedRgb, 256>& after;
  bool samePalette;  // then the same index is the same colour

  // Both sides evaluated, without a jump: in a picture drawn anew kept and changed
  // pixels come at random.
  bool operator()(std::uint8_t was, std::uint8_t now) const {
    return static_cast<bool>((samePalette & (was == now)) | (before[was] == after[now]));
  }
};

struct PixelValues {
  KeptTest kept;
  std::array<std::uint8_t, 256> mapIndex;  // of the palette indices sent
  std::uint8_t transparent;                // for the kept pixels, when `was` is given
};

// The pixels `now` of one screen row, each `scale` logical pixels wide, from `out`:
// those as they were in `was` (null: none is kept) as the transparent index.
template <class Scale>
void widenRow(const std::uint8_t* now, const std::uint8_t* was, int count, Scale scale,
              const PixelValues& values, std::uint8_t* out) {
  const int wide = scale;
  auto put = [&](std::uint8_t value) {
    for (int k = 0; k < wide; ++k) *out++ = value;
  };
  int x = 0;
  if (was == nullptr) {
    for (; x < count; ++x) put(values.mapIndex[now[x]]);
    return;
  }
  // Eight pixels at a time: mostly what is kept comes in long stretches.
  while (x < count) {
    const int block = std::min(x + 8, count);
    if (values.kept.samePalette && block == x + 8 && sameEight(now + x, was + x)) {
      out = std::fill_n(out, 8 * wide, values.transparent);
      x = block;
      continue;
    }
    for (; x < block; ++x) {
      const std::uint8_t index = now[x];
      const std::uint8_t sent = values.mapIndex[index];
      put(values.kept(was[x], index) ? values.transparent : sent);
    }
  }
}

// A frame over a picture of the same geometry (or the first one), worked out at the
// screen's own size: every logical pixel is a copy of a screen pixel, and the first
// logical pixel of each screen pixel comes in the same order as the screen pixel.
class ScreenFrame {
 public:
  ScreenFrame(const PictureView* before, PictureView after, Rect rect, FrameStore& store)
      : store_(store),
        before_(before),
        after_(after),
        rect_(rect),
        area_(under(after.layout, rect)),
        kept_{before ? before->layout.colours : after.layout.colours, after.layout.colours,
              !before || before->layout.colours == after.layout.colours} {}

  Survey survey() const {
    Survey s;
    const std::array<PackedRgb, 256>& colours = after_.layout.colours;
    for (int y = area_.top; y < area_.bottom; ++y) {
      const std::uint8_t* now = after_.row(y);
      const std::uint8_t* was = before_ ? before_->row(y) : nullptr;
      for (int x = area_.left; x < area_.right;) {
        const int block = std::min(x + 8, area_.right);
        if (was && kept_.samePalette && block == x + 8 && sameEight(now + x, was + x)) {
          s.anyKept = true;
          x = block;
          continue;
        }
        for (; x < block; ++x) {
          const std::uint8_t index = now[x];
          const bool kept = was && kept_(was[x], index);
          s.anyKept |= kept;
          // Rare: a changed pixel of an index not seen before.
          if (!kept & !s.changed[index]) {
            s.changed[index] = true;
            addOnce(s.needed, colours[index]);
          }
        }
      }
    }
    return s;
  }

  bool allIn(const std::vector<PackedRgb>& map) const {
    return coloursIn(indicesIn(after_, area_), after_.layout, map);
  }

  void writePixels(FrameImage& frame, const Survey& s,
                   const std::vector<PackedRgb>& globalMap) const {
    const bool transparency = frame.transparent != kNoTransparentColour;
    // With transparency only the changed pixels are sent in their colours.
    const PixelValues values{kept_,
                             mapIndices(frame, after_.layout, globalMap,
                                        transparency ? s.changed : indicesIn(after_, area_)),
                             static_cast<std::uint8_t>(frame.transparent)};
    const int scale = after_.layout.scaleX;
    const int count = area_.right - area_.left;
    // The logical row from the first logical pixel of the area's first column.
    std::vector<std::uint8_t> logical(static_cast<std::size_t>(count) * scale);
    const auto from = logical.begin() + (rect_.left - area_.left * scale);
    const auto to = from + rect_.width();
    frame.pixels = std::move(store_.pixels);
    frame.pixels.clear();
    frame.pixels.reserve(static_cast<std::size_t>(rect_.width()) * rect_.height());
    for (int y = area_.top; y < area_.bottom; ++y) {
      const std::uint8_t* now = after_.row(y) + area_.left;
      const std::uint8_t* was = transparency ? before_->row(y) + area_.left : nullptr;
      if (scale == 2) {
        widenRow(now, was, count, std::integral_constant<int, 2>{}, values, logical.data());
      } else if (scale == 1) {
        widenRow(now, was, count, std::integral_constant<int, 1>{}, values, logical.data());
      } else {
        widenRow(now, was, count, scale, values, logical.data());
      }
      const int top = std::max(rect_.top, after_.layout.logicalTop(y));
      const int bottom = std::min(rect_.bottom, after_.layout.logicalTop(y + 1));
      for (int row = top; row < bottom; ++row) frame.pixels.insert(frame.pixels.end(), from, to);
    }
  }

 private:
  FrameStore& store_;
  const PictureView* before_;
  PictureView after_;
  Rect rect_;
  ScreenRect area_;
  KeptTest kept_;
};

// A frame over a picture of the same layout where only the screen pixels
// `candidates` can differ: the same frame as a ScreenFrame makes, worked out from
// those pixels alone. Every other pixel stays as it was, so the frame is the
// transparent index but for the pixels that changed, which are surveyed in the order
// a ScreenFrame meets them (row by row) so that the colour map comes out the same.
class PointsFrame {
 public:
  PointsFrame(PictureView before, PictureView after, Rect rect, std::span<const Pixel> candidates,
              FrameStore& store)
      : whole_(&before, after, rect, store),
        before_(before),
        after_(after),
        rect_(rect),
        area_(under(after.layout, rect)),
        store_(store),
        kept_{before.layout.colours, after.layout.colours, true} {
    changed_.reserve(candidates.size());
    for (const Pixel p : candidates) {
      if (p.column < area_.left || p.column >= area_.right || p.row < area_.top ||
          p.row >= area_.bottom)
        continue;  // outside the frame: the same as before, as every pixel there is
      if (!kept_(before_.row(p.row)[p.column], after_.row(p.row)[p.column])) changed_.push_back(p);
    }
    std::ranges::sort(changed_, [](Pixel a, Pixel b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    const auto [first, last] = std::ranges::unique(
        changed_, [](Pixel a, Pixel b) { return a.row == b.row && a.column == b.column; });
    changed_.erase(first, last);
  }

  Survey survey() const {
    Survey s;
    const std::size_t area = static_cast<std::size_t>(area_.right - area_.left) *
                             static_cast<std::size_t>(area_.bottom - area_.top);
    s.anyKept = changed_.size() < area;
    for (const Pixel p : changed_) {
      const std::uint8_t index = after_.row(p.row)[p.column];
      if (!s.changed[index]) {
        s.changed[index] = true;
        addOnce(s.needed, after_.layout.colours[index]);
      }
    }
    return s;
  }

  bool allIn(const std::vector<PackedRgb>& map) const { return whole_.allIn(map); }

  void writePixels(FrameImage& frame, const Survey& s,
                   const std::vector<PackedRgb>& globalMap) const {
    // Without a transparent index every pixel is sent in its colour.
    if (frame.transparent == kNoTransparentColour) return whole_.writePixels(frame, s, globalMap);
    const std::array<std::uint8_t, 256> mapIndex =
        mapIndices(frame, after_.layout, globalMap, s.changed);
    const Layout& l = after_.layout;
    const auto width = static_cast<std::size_t>(rect_.width());
    frame.pixels = std::move(store_.pixels);
    frame.pixels.assign(width * static_cast<std::size_t>(rect_.height()),
                        static_cast<std::uint8_t>(frame.transparent));
    for (const Pixel p : changed_) {
      const std::uint8_t value = mapIndex[after_.row(p.row)[p.column]];
      // The pixel's logical pixels within the frame's rectangle, from its corner.
      const Rect shown = logicalRect(l, ScreenRect{p.column, p.row, p.column + 1, p.row + 1});
      const int left = std::max(rect_.left, shown.left) - rect_.left;
      const int right = std::min(rect_.right, shown.right) - rect_.left;
      const int top = std::max(rect_.top, shown.top) - rect_.top;
      const int bottom = std::min(rect_.bottom, shown.bottom) - rect_.top;
      for (int row = top; row < bottom; ++row)
        std::fill(frame.pixels.begin() + static_cast<std::ptrdiff_t>(row * width + left),
                  frame.pixels.begin() + static_cast<std::ptrdiff_t>(row * width + right), value);
    }
  }

 private:
  ScreenFrame whole_;  // for what needs every pixel of the frame
  PictureView before_;
  PictureView after_;
  Rect rect_;
  ScreenRect area_;
  FrameStore& store_;
  KeptTest kept_;
  std::vector<Pixel> changed_;  // the screen pixels that changed, row by row
};

// A frame over a picture of another mode or palette, worked out pixel by logical
// pixel, comparing colours.
class LogicalFrame {
 public:
  LogicalFrame(PictureView before, PictureView after, Rect rect, FrameStore& store)
      : before_(before), after_(after), rect_(rect), indices_(store.pixels), kept_(store.kept) {}

  Survey survey() {
    Survey s;
    const std::size_t width = static_cast<std::size_t>(rect_.width());
    const std::size_t area = width * rect_.height();
    indices_.resize(area);
    kept_.assign(area, 0);
    repeated_.assign(static_cast<std::size_t>(rect_.height()), 0);
    const std::vector<int> afterColumns = screenColumns(after_.layout, rect_.left, rect_.right);
    const std::vector<int> beforeColumns = screenColumns(before_.layout, rect_.left, rect_.right);
    const std::vector<const std::uint8_t*> afterRows = screenRows(after_, rect_.top, rect_.bottom);
    const std::vector<const std::uint8_t*> beforeRows =
        screenRows(before_, rect_.top, rect_.bottom);
    // A logical column under the same screen pixels as the one to its left.
    std::vector<std::uint8_t> sameAsLeft(width, 0);
    for (std::size_t x = 1; x < width; ++x)
      sameAsLeft[x] =
          afterColumns[x] == afterColumns[x - 1] && beforeColumns[x] == beforeColumns[x - 1];
    std::size_t i = 0;
    for (int ly = rect_.top; ly < rect_.bottom; ++ly) {
      const std::uint8_t* afterRow = afterRows[ly - rect_.top];
      const std::uint8_t* beforeRow = beforeRows[ly - rect_.top];
      // A screen row repeated on the logical screen: the same pixels as the row
      // above, and no colour that row has not already listed.
      if (ly > rect_.top && afterRow == afterRows[ly - rect_.top - 1] &&
          beforeRow == beforeRows[ly - rect_.top - 1]) {
        std::copy_n(indices_.begin() + static_cast<std::ptrdiff_t>(i - width), width,
                    indices_.begin() + static_cast<std::ptrdiff_t>(i));
        std::copy_n(kept_.begin() + static_cast<std::ptrdiff_t>(i - width), width,
                    kept_.begin() + static_cast<std::ptrdiff_t>(i));
        repeated_[ly - rect_.top] = 1;
        i += width;
        continue;
      }
      for (std::size_t x = 0; x < width; ++x, ++i) {
        if (sameAsLeft[x]) {
          indices_[i] = indices_[i - 1];
          kept_[i] = kept_[i - 1];
          continue;
        }
        const std::uint8_t index = afterRow[afterColumns[x]];
        const PackedRgb colour = after_.layout.colours[index];
        indices_[i] = index;
        present_[index] = true;
        if (before_.layout.colours[beforeRow[beforeColumns[x]]] == colour) {
          kept_[i] = 1;
          s.anyKept = true;
        } else if (!s.changed[index]) {
          s.changed[index] = true;
          addOnce(s.needed, colour);
        }
      }
    }
    return s;
  }

  bool allIn(const std::vector<PackedRgb>& map) const {
    return coloursIn(present_, after_.layout, map);
  }

  void writePixels(FrameImage& frame, const Survey&, const std::vector<PackedRgb>& globalMap) {
    const std::array<std::uint8_t, 256> mapIndex =
        mapIndices(frame, after_.layout, globalMap, present_);
    const bool transparency = frame.transparent != kNoTransparentColour;
    const auto transparent = static_cast<std::uint8_t>(frame.transparent);
    frame.pixels = std::move(indices_);
    const auto width = static_cast<std::size_t>(rect_.width());
    for (std::size_t row = 0; row < repeated_.size(); ++row) {
      std::uint8_t* const pixels = frame.pixels.data() + row * width;
      // A repeated row is sent as the row above.
      if (repeated_[row]) {
        std::copy_n(pixels - width, width, pixels);
        continue;
      }
      const std::uint8_t* const kept = kept_.data() + row * width;
      if (!transparency) {
        for (std::size_t x = 0; x < width; ++x) pixels[x] = mapIndex[pixels[x]];
        continue;
      }
      // Kept pixels come and go at random: a mask, not a branch.
      for (std::size_t x = 0; x < width; ++x) {
        const auto keep = static_cast<std::uint8_t>(0 - kept[x]);  // 0xFF where kept, else 0
        pixels[x] = static_cast<std::uint8_t>((transparent & keep) | (mapIndex[pixels[x]] & ~keep));
      }
    }
  }

 private:
  PictureView before_;
  PictureView after_;
  Rect rect_;
  std::vector<std::uint8_t>& indices_;  // of `after`, per pixel of the rectangle
  std::vector<std::uint8_t>& kept_;     // 1 where the pixel stays as it was
  std::vector<std::uint8_t> repeated_;  // 1 for a row the same as the row above
  std::array<bool, 256> present_{};     // palette indices of `after` in the rectangle
};

template <class Builder>
FrameImage build(Builder&& builder, Rect rect, const std::vector<PackedRgb>& globalMap) {
  FrameImage frame;
  frame.rect = rect;
  const Survey s = builder.survey();
  chooseColours(frame, s, globalMap, [&] { return builder.allIn(globalMap); });
  builder.writePixels(frame, s, globalMap);
  return frame;
}

}  // namespace

Layout Layout::of(const Screen& screen) {
  Layout p;
  p.width = screen.width();
  p.height = screen.height();
  p.scaleX = kLogicalWidth / p.width;
  p.rows = kFourByThreeRows;
  std::ranges::transform(screen.palette(), p.colours.begin(), pack);
  return p;
}

Picture Picture::of(const Screen& screen) {
  Picture p;
  static_cast<Layout&>(p) = Layout::of(screen);
  p.pixels = screen.pixels();
  return p;
}

int colourMapSize(std::size_t colours) {
  int size = 2;
  while (size < static_cast<int>(colours)) size *= 2;
  return size;
}

namespace {

// The changed rectangle of two pictures of the same layout, compared at the screen's
// own size: the first and the last changed rows, then, on the rows between them, only
// the pixels left and right of what is already known to have changed.
Rect changedRectOfSameLayout(PictureView before, PictureView after) {
  const Layout& l = after.layout;
  const int w = l.width;
  auto rowDiffers = [&](int y) { return std::memcmp(before.row(y), after.row(y), w) != 0; };
  int top = 0;
  while (top < l.height && !rowDiffers(top)) ++top;
  if (top == l.height) return Rect{};
  int bottom = l.height - 1;
  while (!rowDiffers(bottom)) --bottom;
  int left = w, right = 0;  // screen columns; right exclusive
  for (int y : {top, bottom}) {
    left = std::min(left, firstDifference(before.row(y), after.row(y), w));
    right = std::max(right, lastDifference(before.row(y), after.row(y), w) + 1);
  }
  for (int y = top + 1; y < bottom; ++y) {
    const std::uint8_t* a = before.row(y);
    const std::uint8_t* b = after.row(y);
    if (left > 0 && std::memcmp(a, b, left) != 0) left = firstDifference(a, b, left);
    if (right < w && std::memcmp(a + right, b + right, w - right) != 0)
      right += lastDifference(a + right, b + right, w - right) + 1;
  }
  return logicalRect(l, ScreenRect{left, top, right, bottom + 1});
}

// A change of mode or palette: the colours compared on the logical screen.
Rect changedRectOfColours(PictureView before, PictureView after) {
  const int width = after.layout.logicalWidth();
  const int height = after.layout.logicalHeight();
  Rect r{width, height, 0, 0};
  const std::vector<int> beforeColumns = screenColumns(before.layout, 0, width);
  const std::vector<int> afterColumns = screenColumns(after.layout, 0, width);
  const std::vector<const std::uint8_t*> beforeRows = screenRows(before, 0, height);
  const std::vector<const std::uint8_t*> afterRows = screenRows(after, 0, height);
  int first = -1, last = -1;  // the changed columns of the row before
  for (int ly = 0; ly < height; ++ly) {
    const std::uint8_t* beforeRow = beforeRows[ly];
    const std::uint8_t* afterRow = afterRows[ly];
    // A screen row repeated on the logical screen changed as the row above.
    if (ly == 0 || beforeRow != beforeRows[ly - 1] || afterRow != afterRows[ly - 1]) {
      auto same = [&](int lx) {
        return before.layout.colours[beforeRow[beforeColumns[lx]]] ==
               after.layout.colours[afterRow[afterColumns[lx]]];
      };
      // The first change from the left, the last from the right.
      first = 0;
      while (first < width && same(first)) ++first;
      last = width - 1;
      while (last > first && same(last)) --last;
      if (first == width) first = last = -1;
    }
    if (first >= 0) {
      r = Rect{std::min(r.left, first), std::min(r.top, ly), std::max(r.right, last + 1),
               std::max(r.bottom, ly + 1)};
    }
  }
  return r.empty() ? Rect{} : r;
}

}  // namespace

Rect changedRect(PictureView before, PictureView after) {
  return before.layout.sameLayout(after.layout) ? changedRectOfSameLayout(before, after)
                                                : changedRectOfColours(before, after);
}

Rect changedRectAmong(PictureView before, PictureView after, std::span<const Pixel> candidates) {
  const Layout& l = after.layout;
  if (!before.layout.sameLayout(l)) return changedRect(before, after);
  int left = l.width, top = l.height, right = 0, bottom = 0;  // screen pixels; exclusive
  for (const Pixel p : candidates) {
    if (before.row(p.row)[p.column] == after.row(p.row)[p.column]) continue;
    left = std::min(left, p.column);
    top = std::min(top, p.row);
    right = std::max(right, p.column + 1);
    bottom = std::max(bottom, p.row + 1);
  }
  if (right == 0) return Rect{};
  return logicalRect(l, ScreenRect{left, top, right, bottom});
}

FrameImage makeFrame(PictureView after, Rect rect, const std::vector<PackedRgb>& globalMap,
                     FrameStore& store) {
  return build(ScreenFrame(nullptr, after, rect, store), rect, globalMap);
}

FrameImage makeFrame(PictureView before, PictureView after, Rect rect,
                     const std::vector<PackedRgb>& globalMap, FrameStore& store) {
  if (before.layout.sameGeometry(after.layout))
    return build(ScreenFrame(&before, after, rect, store), rect, globalMap);
  return build(LogicalFrame(before, after, rect, store), rect, globalMap);
}

FrameImage makeFrameAmong(PictureView before, PictureView after, Rect rect,
                          std::span<const Pixel> candidates,
                          const std::vector<PackedRgb>& globalMap, FrameStore& store) {
  if (!before.layout.sameLayout(after.layout))
    return makeFrame(before, after, rect, globalMap, store);
  return build(PointsFrame(before, after, rect, candidates, store), rect, globalMap);
}

FrameImage makeFrame(PictureView after, Rect rect, const std::vector<PackedRgb>& globalMap) {
  FrameStore store;
  return makeFrame(after, rect, globalMap, store);
}

FrameImage makeFrame(PictureView before, PictureView after, Rect rect,
                     const std::vector<PackedRgb>& globalMap) {
  FrameStore store;
  return makeFrame(before, after, rect, globalMap, store);
}

}  // namespace mg::gif
