#include "outputs/gif_stream.h"

#include <gif_lib.h>

#include <cstdint>
#include <type_traits>

#include "outputs/output_file.h"

namespace mg::gif {
namespace {

static_assert(std::is_same_v<GifPixelType, std::uint8_t>);
static_assert(kNoTransparentColour == NO_TRANSPARENT_COLOR);

// A colour map of at least `colours`, padded to the power of two the format needs.
ColorMapObject* makeColourMap(const std::vector<PackedRgb>& colours) {
  const int size = colourMapSize(colours.size());
  std::vector<GifColorType> entries(size, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colours.size(); ++i) {
    entries[i] = GifColorType{static_cast<GifByteType>(colours[i] >> 16),
                              static_cast<GifByteType>(colours[i] >> 8),
                              static_cast<GifByteType>(colours[i])};
  }
  return GifMakeMapObject(size, entries.data());
}

// The size of the blocks written to the file.
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

// The encoder's bytes, held until they fill a block.
int GifStream::take(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* stream = static_cast<GifStream*>(gif->UserData);
  stream->held_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return length;
}

bool GifStream::flush(bool whenFull) {
  if (held_.empty() || (whenFull && held_.size() < kBlockSize)) return true;
  const bool written = file_->write(held_);
  held_.clear();
  return written;
}

bool GifStream::begin(OutputFile& file, const std::vector<PackedRgb>& globalMap) {
  file_ = &file;
  held_.reserve(2 * kBlockSize);
  gif_ = EGifOpen(this, take, &error_);
  if (gif_ == nullptr) return false;
  EGifSetGifVersion(gif_, true);
  ColorMapObject* map = makeColourMap(globalMap);
  const bool ok =
      EGifPutScreenDesc(gif_, kLogicalWidth, kLogicalHeight, map->BitsPerPixel, 0, map) == GIF_OK &&
      putLoop();
  globalBitsPerPixel_ = map->BitsPerPixel;
  GifFreeMapObject(map);
  // The header is written at once: a file that takes nothing is refused before the show.
  return (ok && flush(false)) || fail();
}

bool GifStream::putFrame(const FrameImage& frame, int delay) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = frame.transparent;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
      GIF_OK) {
    return fail();
  }
  ColorMapObject* map = frame.localMap.empty() ? nullptr : makeColourMap(frame.localMap);
  // giflib 5.2.1 drops its copy of the last frame's own map, without freeing it, when
  // a frame comes without one: free it here.
  if (map == nullptr && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const int bitsPerPixel = map != nullptr ? map->BitsPerPixel : globalBitsPerPixel_;
  const bool described = EGifPutImageDesc(gif_, frame.rect.left, frame.rect.top, frame.rect.width(),
                                          frame.rect.height(), false, map) == GIF_OK;
  GifFreeMapObject(map);
  if (!described) return fail();
  return putImageData(frame.pixels, lzwCodeSize(bitsPerPixel)) && (flush(true) || fail());
}

// The pixels compressed here and handed to giflib block by block; giflib has
// written the code size with the image's descriptor.
bool GifStream::putImageData(const std::vector<std::uint8_t>& pixels, int codeSize) {
  encoder_.encode(pixels, codeSize, blocks_);
  for (std::size_t at = 0; at < blocks_.size(); at += blocks_[at] + std::size_t{1}) {
    const GifByteType* block = &blocks_[at];
    const int status = at == 0 ? EGifPutCode(gif_, codeSize, block) : EGifPutCodeNext(gif_, block);
    if (status != GIF_OK) return fail();
  }
  return EGifPutCodeNext(gif_, nullptr) == GIF_OK || fail();
}

bool GifStream::close() {
  if (gif_ == nullptr) return true;
  const int status = EGifCloseFile(gif_, &error_);
  gif_ = nullptr;
  const bool written = flush(false);
  return status == GIF_OK && written;
}

std::string GifStream::error() const {
  const char* text = GifErrorString(error_);
  return text != nullptr ? text : "GIF error " + std::to_string(error_);
}

bool GifStream::putLoop() {
  static const char kApplication[] = "NETSCAPE2.0";
  const GifByteType loopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 11, kApplication) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 3, loopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif_) == GIF_OK;
}

bool GifStream::fail() {
  error_ = gif_ != nullptr ? gif_->Error : error_;
  return false;
}

}  // namespace mg::gif
