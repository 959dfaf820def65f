/*
 * Turns recordings and expected pictures into the same form, canvases of packed colours, so that
 * they can be compared by digest. decodeGif lets giflib read the whole file, then draws the frames
 * in order on a single canvas and takes a digest after each one. ShowsEveryMoment digests the
 * expected pictures the same way and looks for them among the frames.
 */
#include "tests/support/gif_reading.h"

#include <gif_lib.h>

#include <fstream>
#include <utility>

namespace mg::test {
namespace {

std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// The colour numbers of one frame drawn over `canvas`, leaving its transparent ones.
void drawFrame(const GifFileType& gif, int index, int transparent, Canvas& canvas) {
  const SavedImage& image = gif.SavedImages[index];
  const GifImageDesc& d = image.ImageDesc;
  const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif.SColorMap;
  for (int y = 0; y < d.Height; ++y) {
    for (int x = 0; x < d.Width; ++x) {
      const int colour = image.RasterBits[y * d.Width + x];
      // Skipping the pixel keeps what earlier frames drew there. Raster values are never negative,
      // so NO_TRANSPARENT_COLOR, which is -1, skips nothing.
      if (colour == transparent) continue;
      EXPECT_LT(colour, map->ColorCount);
      const GifColorType c = map->Colors[colour];
      // On a canvas 640 wide, the first pixel of a frame at left 10, top 2 lands at 2 * 640 + 10 =
      // 1290.
      canvas[(d.Top + y) * gif.SWidth + d.Left + x] = pack(c.Red, c.Green, c.Blue);
    }
  }
}

// The screen row under logical row `y`: every 12 rows hold 5 screen rows, repeated
// 2, 3, 2, 3 and 2 times.
int screenRowUnder(int y) {
  constexpr int kRowIn12[12] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4};
  // Row 17 gives 5 + kRowIn12[5] = 7, and row 479 gives 195 + 4 = 199, so 480 logical rows cover
  // 200 screen rows.
  return y / 12 * 5 + kRowIn12[y % 12];
}

}  // namespace

Canvas logicalPicture(const Screen& screen) {
  Canvas canvas(kLogicalWidth * kLogicalHeight);
  const int sx = kLogicalWidth / screen.width();
  for (int y = 0; y < kLogicalHeight; ++y) {
    for (int x = 0; x < kLogicalWidth; ++x) {
      const Rgb c = screen.rgb(screen.pixel(x / sx, screenRowUnder(y)));
      canvas[y * kLogicalWidth + x] = pack(c.r, c.g, c.b);
    }
  }
  return canvas;
}

Canvas logicalPicture(const RgbPicture& snapshot) {
  const int w = snapshot.width;
  Canvas canvas(kLogicalWidth * kLogicalHeight);
  for (int y = 0; y < kLogicalHeight; ++y) {
    for (int x = 0; x < kLogicalWidth; ++x) {
      // Multiplying before dividing matters: at width 320, x = 5 reads column 5 * 320 / 640 = 2,
      // whereas 320 / 640 alone is 0.
      const std::uint8_t* p = &snapshot.rgb[3 * (screenRowUnder(y) * w + x * w / kLogicalWidth)];
      canvas[y * kLogicalWidth + x] = pack(p[0], p[1], p[2]);
    }
  }
  return canvas;
}

std::uint64_t digestOf(const Canvas& canvas) {
  std::uint64_t h = 1469598103934665603u;  // FNV-1a
  // Takes a whole pixel per step, not a byte, so these digests compare only with each other and
  // not with Fnv1a values.
  for (std::uint32_t pixel : canvas) h = (h ^ pixel) * 1099511628211u;
  return h;
}

DecodedGif decodeGif(const std::filesystem::path& path) {
  DecodedGif result;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
    return result;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  result.version.resize(6);
  in.read(result.version.data(), 6);
  result.width = gif->SWidth;
  result.height = gif->SHeight;
  Canvas canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight, 0);
  std::int64_t start = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control{};
    // giflib leaves the block untouched for a frame without a graphics control extension. The zero
    // from the initialiser would then make colour 0 transparent.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    drawFrame(*gif, i, control.TransparentColor, canvas);
    const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    // The start is the sum of the earlier delays: delays of 5 and 7 give starts 0 and 5. The
    // digest must follow drawFrame, as it stands for the picture this frame leaves.
    result.frames.push_back({d.Left, d.Top, d.Width, d.Height, control.DelayTime,
                             control.DisposalMode, start, digestOf(canvas), map->ColorCount,
                             d.ColorMap != nullptr});
    // Copied, because later frames go on drawing over the same canvas.
    if (i == 0) result.first = canvas;
    start += control.DelayTime;
  }
  result.last = std::move(canvas);
  DGifCloseFile(gif, &error);
  return result;
}

std::int64_t totalDelay(const std::filesystem::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path;
    if (gif != nullptr) DGifCloseFile(gif, &error);
    return -1;
  }
  std::int64_t total = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control{};
    // A frame without a control extension keeps the zeroed block and adds nothing to the total.
    DGifSavedExtensionToGCB(gif, i, &control);
    total += control.DelayTime;
  }
  DGifCloseFile(gif, &error);
  return total;
}

::testing::AssertionResult ShowsEveryMoment(const DecodedGif& gif,
                                            std::span<const ShownMoment> moments) {
  std::size_t next = 0;
  for (std::size_t m = 0; m < moments.size(); ++m) {
    const std::uint64_t picture = digestOf(moments[m].picture);
    const std::int64_t t = moments[m].hundredth;
    std::size_t j = next;
    // For t = 100, a frame that starts at 102 still fits and one at 103 does not; one that starts
    // at 90 needs a delay of at least 10.
    while (j < gif.frames.size() &&
           !(gif.frames[j].digest == picture && gif.frames[j].start <= t + 2 &&
             gif.frames[j].start + gif.frames[j].delay >= t)) {
      ++j;
    }
    if (j == gif.frames.size()) {
      return ::testing::AssertionFailure()
             << "finished picture " << m << " at hundredth " << t << " is not a frame on show then";
    }
    // The next search begins at this frame, not after it, so one frame may serve two moments, but
    // the search never goes back.
    next = j;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mg::test
