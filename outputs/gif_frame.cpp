#include "outputs/gif_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "screen/screen.h"

namespace mg::gif {
namespace {

PackedRgb pack(Rgb c) { return PackedRgb{c.r} << 16 | PackedRgb{c.g} << 8 | PackedRgb{c.b}; }

// The screen column of `p` under each logical column from `left` to `right`,
// worked out once per frame so the pixel loops only look up.
std::vector<int> screenColumns(const Picture& p, int left, int right) {
  std::vector<int> columns(static_cast<std::size_t>(right - left));
  for (int lx = left; lx < right; ++lx) columns[lx - left] = lx / p.scaleX;
  return columns;
}

// The screen row of `p` under each logical row from `top` to `bottom`, as pointers
// into its pixels, worked out once per frame like the columns.
std::vector<const std::uint8_t*> screenRows(const Picture& p, int top, int bottom) {
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(bottom - top));
  int row = 0;
  for (int ly = top; ly < bottom; ++ly) {
    while (p.logicalTop(row + 1) <= ly) ++row;
    rows[ly - top] = &p.pixels[static_cast<std::size_t>(row) * p.width];
  }
  return rows;
}

// Eight pixels of a row as one word, the first pixel in its lowest byte.
std::uint64_t eightPixels(const std::uint8_t* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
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

// Picks the frame's colour map and, when some pixels stay as they were, the index
// that leaves them untouched: the global map where it holds the frame's colours,
// else a map of the frame's own.
void chooseColours(FrameImage& frame, const std::vector<PackedRgb>& needed,
                   const std::vector<PackedRgb>& all, bool anyKept,
                   const std::vector<PackedRgb>& globalMap) {
  if (allIn(needed, globalMap)) {
    if (anyKept) frame.transparent = freeIndex(globalMap, needed);
    // With every index in use, unchanged pixels are sent as they are.
    if (frame.transparent != kNoTransparentColour || allIn(all, globalMap)) return;
  }
  frame.localMap = needed;
  if (anyKept) {
    frame.transparent = static_cast<int>(frame.localMap.size());
    frame.localMap.push_back(0);
  }
}

// What one pass over a frame's rectangle finds. Colours are listed in the order
// their first pixel comes, which is the order of a frame's own colour map.
struct Survey {
  std::vector<std::uint8_t> indices;  // of `after`, per pixel of the rectangle
  std::vector<std::uint8_t> kept;     // 1 where the pixel stays as it was
  std::array<bool, 256> present{};    // palette indices of `after` in the rectangle
  std::vector<PackedRgb> needed;      // colours of the changed pixels
  std::vector<PackedRgb> all;         // colours of every pixel
  bool anyKept = false;
};

Survey survey(const Picture* before, const Picture& after, Rect rect) {
  Survey s;
  const std::size_t width = static_cast<std::size_t>(rect.width());
  const std::size_t area = width * rect.height();
  s.indices.resize(area);
  s.kept.assign(area, 0);
  // The loops write through plain pointers and keep their tables local: a byte
  // written through a vector may alias anything, which would reload every table.
  std::uint8_t* const indices = s.indices.data();
  std::uint8_t* const kept = s.kept.data();
  std::array<bool, 256> present{};
  std::array<bool, 256> changed{};  // palette indices with a changed pixel
  bool anyKept = false;
  const std::vector<int> afterColumns = screenColumns(after, rect.left, rect.right);
  const std::vector<int> beforeColumns =
      before ? screenColumns(*before, rect.left, rect.right) : std::vector<int>{};
  const std::vector<const std::uint8_t*> afterRows = screenRows(after, rect.top, rect.bottom);
  const std::vector<const std::uint8_t*> beforeRows =
      before ? screenRows(*before, rect.top, rect.bottom) : std::vector<const std::uint8_t*>{};
  // Likewise a logical column under the same screen pixels as the one to its left.
  std::vector<std::uint8_t> sameAsLeft(width, 0);
  for (std::size_t x = 1; x < width; ++x) {
    sameAsLeft[x] = afterColumns[x] == afterColumns[x - 1] &&
                    (!before || beforeColumns[x] == beforeColumns[x - 1]);
  }
  std::size_t i = 0;
  for (int ly = rect.top; ly < rect.bottom; ++ly) {
    const std::uint8_t* afterRow = afterRows[ly - rect.top];
    const std::uint8_t* beforeRow = before ? beforeRows[ly - rect.top] : nullptr;
    // A screen row repeated on the logical screen: the same pixels as the row above,
    // and no colour that row has not already listed.
    if (ly > rect.top && afterRow == afterRows[ly - rect.top - 1] &&
        (!before || beforeRow == beforeRows[ly - rect.top - 1])) {
      std::copy_n(indices + i - width, width, indices + i);
      std::copy_n(kept + i - width, width, kept + i);
      i += width;
      continue;
    }
    for (std::size_t x = 0; x < width; ++x, ++i) {
      if (sameAsLeft[x]) {
        indices[i] = indices[i - 1];
        kept[i] = kept[i - 1];
        continue;
      }
      const std::uint8_t index = afterRow[afterColumns[x]];
      const PackedRgb colour = after.colours[index];
      indices[i] = index;
      if (!present[index]) {
        present[index] = true;
        addOnce(s.all, colour);
      }
      if (beforeRow && before->colours[beforeRow[beforeColumns[x]]] == colour) {
        kept[i] = 1;
        anyKept = true;
      } else if (!changed[index]) {
        changed[index] = true;
        addOnce(s.needed, colour);
      }
    }
  }
  s.present = present;
  s.anyKept = anyKept;
  return s;
}

}  // namespace

Picture Picture::of(const Screen& screen) {
  Picture p;
  p.width = screen.width();
  p.height = screen.height();
  p.scaleX = kLogicalWidth / p.width;
  p.rows = kFourByThreeRows;
  std::ranges::transform(screen.palette(), p.colours.begin(), pack);
  p.pixels = screen.pixels();
  return p;
}

int colourMapSize(std::size_t colours) {
  int size = 2;
  while (size < static_cast<int>(colours)) size *= 2;
  return size;
}

Rect changedRect(const Picture& before, const Picture& after) {
  const int width = after.logicalWidth();
  const int height = after.logicalHeight();
  Rect r{width, height, 0, 0};
  auto include = [&r](int left, int top, int right, int bottom) {
    r.left = std::min(r.left, left);
    r.top = std::min(r.top, top);
    r.right = std::max(r.right, right);
    r.bottom = std::max(r.bottom, bottom);
  };
  if (before.sameLayout(after)) {
    // The usual case: the same mode, compared at the screen's own size.
    const int w = after.width;
    for (int y = 0; y < after.height; ++y) {
      const std::uint8_t* a = &before.pixels[static_cast<std::size_t>(y) * w];
      const std::uint8_t* b = &after.pixels[static_cast<std::size_t>(y) * w];
      if (std::memcmp(a, b, w) == 0) continue;
      const int first = firstDifference(a, b, w);
      const int last = lastDifference(a, b, w);
      include(first * after.scaleX, after.logicalTop(y), (last + 1) * after.scaleX,
              after.logicalTop(y + 1));
    }
  } else {
    // A change of mode or palette: compare the colours on the logical screen.
    const std::vector<int> beforeColumns = screenColumns(before, 0, width);
    const std::vector<int> afterColumns = screenColumns(after, 0, width);
    const std::vector<const std::uint8_t*> beforeRows = screenRows(before, 0, height);
    const std::vector<const std::uint8_t*> afterRows = screenRows(after, 0, height);
    for (int ly = 0; ly < height; ++ly) {
      const std::uint8_t* beforeRow = beforeRows[ly];
      const std::uint8_t* afterRow = afterRows[ly];
      for (int lx = 0; lx < width; ++lx) {
        if (before.colours[beforeRow[beforeColumns[lx]]] !=
            after.colours[afterRow[afterColumns[lx]]]) {
          include(lx, ly, lx + 1, ly + 1);
        }
      }
    }
  }
  return r.empty() ? Rect{} : r;
}

FrameImage makeFrame(const Picture* before, const Picture& after, Rect rect,
                     const std::vector<PackedRgb>& globalMap) {
  FrameImage frame;
  frame.rect = rect;
  Survey s = survey(before, after, rect);
  chooseColours(frame, s.needed, s.all, s.anyKept, globalMap);

  // Each palette index present is looked up in the frame's map once.
  const std::vector<PackedRgb>& map = frame.localMap.empty() ? globalMap : frame.localMap;
  std::array<std::uint8_t, 256> mapIndex{};
  for (int index = 0; index < 256; ++index) {
    if (s.present[index])
      mapIndex[index] = static_cast<std::uint8_t>(indexOf(map, after.colours[index]));
  }
  const bool transparency = frame.transparent != kNoTransparentColour;
  const auto transparent = static_cast<std::uint8_t>(frame.transparent);
  frame.pixels = std::move(s.indices);
  std::uint8_t* const pixels = frame.pixels.data();
  const std::uint8_t* const kept = s.kept.data();
  const std::size_t count = frame.pixels.size();
  if (!transparency) {
    for (std::size_t i = 0; i < count; ++i) pixels[i] = mapIndex[pixels[i]];
  } else {
    // Kept pixels come and go at random in an attractor's frame: a mask, not a branch.
    for (std::size_t i = 0; i < count; ++i) {
      const auto keep = static_cast<std::uint8_t>(0 - kept[i]);  // 0xFF where kept, else 0
      pixels[i] = static_cast<std::uint8_t>((transparent & keep) | (mapIndex[pixels[i]] & ~keep));
    }
  }
  return frame;
}

}  // namespace mg::gif
