#include "outputs/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "frame/pause.h"
#include "frame/screen.h"
#include "outputs/output_file.h"

namespace mg {
namespace {

constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 400;
constexpr int kFirstDemo = 1;
constexpr std::int64_t kNsPerHundredth = 10'000'000;
// Players stretch shorter delays (often to a tenth of a second), so no frame is
// shorter than this.
constexpr std::int64_t kMinFrameHundredths = 2;
// A frame's delay is a 16-bit field.
constexpr std::int64_t kMaxDelay = 65535;

using PackedRgb = std::uint32_t;

PackedRgb pack(Rgb c) { return PackedRgb{c.r} << 16 | PackedRgb{c.g} << 8 | PackedRgb{c.b}; }

// A rectangle of the logical screen; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

constexpr Rect kWholeScreen{0, 0, kLogicalWidth, kLogicalHeight};

// The screen's picture as it was at one moment, laid on the logical screen.
struct Picture {
  int width = 0;   // screen pixels
  int height = 0;  // screen pixels
  int scaleX = 1;  // logical pixels per screen pixel
  int scaleY = 1;
  std::array<PackedRgb, 256> colours{};  // of the palette indices of the mode
  std::vector<std::uint8_t> pixels;

  static Picture of(const Screen& screen) {
    Picture p;
    p.width = screen.width();
    p.height = screen.height();
    p.scaleX = kLogicalWidth / p.width;
    p.scaleY = kLogicalHeight / p.height;
    std::ranges::transform(screen.palette(), p.colours.begin(), pack);
    p.pixels = screen.pixels();
    return p;
  }

  std::uint8_t indexAt(int lx, int ly) const {
    return pixels[static_cast<std::size_t>(ly / scaleY) * width + lx / scaleX];
  }
  PackedRgb at(int lx, int ly) const { return colours[indexAt(lx, ly)]; }

  bool sameLayout(const Picture& o) const {
    return width == o.width && height == o.height && colours == o.colours;
  }
};

// The logical rectangle in which `after` differs from `before`.
Rect changedRect(const Picture& before, const Picture& after) {
  Rect r{kLogicalWidth, kLogicalHeight, 0, 0};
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
      int first = 0;
      while (a[first] == b[first]) ++first;
      int last = w - 1;
      while (a[last] == b[last]) --last;
      include(first * after.scaleX, y * after.scaleY, (last + 1) * after.scaleX,
              (y + 1) * after.scaleY);
    }
  } else {
    // A change of mode or palette: compare the colours on the logical screen.
    for (int ly = 0; ly < kLogicalHeight; ++ly) {
      for (int lx = 0; lx < kLogicalWidth; ++lx) {
        if (before.at(lx, ly) != after.at(lx, ly)) include(lx, ly, lx + 1, ly + 1);
      }
    }
  }
  return r.empty() ? Rect{} : r;
}

// One image of the GIF, ready to be written once its delay is known.
struct Frame {
  Rect rect;
  std::vector<GifPixelType> pixels;  // rect.width() x rect.height(), row by row
  std::vector<PackedRgb> localMap;   // empty: the frame uses the global map
  int transparent = NO_TRANSPARENT_COLOR;
  std::int64_t start = 0;  // in hundredths of show time
  // The frame shows a finished picture (the screen just before it was wiped, or at
  // the final pause), so later pictures may not replace it.
  bool finished = false;
};

// Colour maps hold a power of two of entries, at least 2.
int colourMapSize(std::size_t colours) {
  int size = 2;
  while (size < static_cast<int>(colours)) size *= 2;
  return size;
}

int indexOf(const std::vector<PackedRgb>& map, PackedRgb colour) {
  const auto it = std::find(map.begin(), map.end(), colour);
  return it == map.end() ? -1 : static_cast<int>(it - map.begin());
}

bool allIn(const std::vector<PackedRgb>& colours, const std::vector<PackedRgb>& map) {
  return std::all_of(colours.begin(), colours.end(),
                     [&](PackedRgb c) { return indexOf(map, c) >= 0; });
}

// An index of the global map (padding included) that no changed pixel needs, or
// NO_TRANSPARENT_COLOR.
int freeIndex(const std::vector<PackedRgb>& globalMap, const std::vector<PackedRgb>& needed) {
  for (int g = colourMapSize(globalMap.size()) - 1; g >= 0; --g) {
    const bool used = g < static_cast<int>(globalMap.size()) &&
                      indexOf(globalMap, globalMap[g]) == g && indexOf(needed, globalMap[g]) >= 0;
    if (!used) return g;
  }
  return NO_TRANSPARENT_COLOR;
}

// Picks the frame's colour map and, when some pixels stay as they were, the index
// that leaves them untouched: the global map where it holds the frame's colours,
// else a map of the frame's own.
void chooseColours(Frame& frame, const std::vector<PackedRgb>& needed,
                   const std::vector<PackedRgb>& all, bool anyKept,
                   const std::vector<PackedRgb>& globalMap) {
  if (allIn(needed, globalMap)) {
    if (anyKept) frame.transparent = freeIndex(globalMap, needed);
    // With every index in use, unchanged pixels are sent as they are.
    if (frame.transparent != NO_TRANSPARENT_COLOR || allIn(all, globalMap)) return;
  }
  frame.localMap = needed;
  if (anyKept) {
    frame.transparent = static_cast<int>(frame.localMap.size());
    frame.localMap.push_back(0);
  }
}

// The pixels of `rect` in `after`, drawn over `before` (none for the first frame).
// Pixels that stay as they were become transparent where the colour map leaves an
// index free, which keeps the sparse frames of the attractors small.
Frame makeFrame(const Picture* before, const Picture& after, Rect rect,
                const std::vector<PackedRgb>& globalMap) {
  Frame frame;
  frame.rect = rect;
  const std::size_t area = static_cast<std::size_t>(rect.width()) * rect.height();
  std::vector<bool> kept(area, false);
  std::vector<PackedRgb> needed;  // colours of the changed pixels
  std::vector<PackedRgb> all;     // colours of every pixel of the rectangle
  bool anyKept = false;
  std::size_t i = 0;
  for (int ly = rect.top; ly < rect.bottom; ++ly) {
    for (int lx = rect.left; lx < rect.right; ++lx, ++i) {
      const PackedRgb c = after.at(lx, ly);
      if (indexOf(all, c) < 0) all.push_back(c);
      if (before != nullptr && before->at(lx, ly) == c) {
        kept[i] = anyKept = true;
      } else if (indexOf(needed, c) < 0) {
        needed.push_back(c);
      }
    }
  }
  chooseColours(frame, needed, all, anyKept, globalMap);

  const std::vector<PackedRgb>& map = frame.localMap.empty() ? globalMap : frame.localMap;
  const bool transparency = frame.transparent != NO_TRANSPARENT_COLOR;
  frame.pixels.resize(area);
  i = 0;
  for (int ly = rect.top; ly < rect.bottom; ++ly) {
    for (int lx = rect.left; lx < rect.right; ++lx, ++i) {
      frame.pixels[i] = static_cast<GifPixelType>(
          transparency && kept[i] ? frame.transparent : indexOf(map, after.at(lx, ly)));
    }
  }
  return frame;
}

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

// The encoder's file, written as a stream of frames.
class GifStream {
 public:
  GifStream() = default;
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;
  ~GifStream() { close(); }

  // Writes the header into `file`: the logical screen, its colour map and the
  // request to play in a loop.
  bool begin(OutputFile& file, const std::vector<PackedRgb>& globalMap) {
    gif_ = EGifOpen(&file, writeToFile, &error_);
    if (gif_ == nullptr) return false;
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = makeColourMap(globalMap);
    const bool ok = EGifPutScreenDesc(gif_, kLogicalWidth, kLogicalHeight, map->BitsPerPixel, 0,
                                      map) == GIF_OK &&
                    putLoop();
    GifFreeMapObject(map);
    return ok || fail();
  }

  bool putFrame(const Frame& frame, int delay) {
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
    const bool described =
        EGifPutImageDesc(gif_, frame.rect.left, frame.rect.top, frame.rect.width(),
                         frame.rect.height(), false, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!described) return fail();
    std::vector<GifPixelType> pixels = frame.pixels;  // the encoder wants them writable
    if (EGifPutLine(gif_, pixels.data(), static_cast<int>(pixels.size())) != GIF_OK) {
      return fail();
    }
    return true;
  }

  // Writes the trailer and lets go of the file.
  bool close() {
    if (gif_ == nullptr) return true;
    const int status = EGifCloseFile(gif_, &error_);
    gif_ = nullptr;
    return status == GIF_OK;
  }

  std::string error() const {
    const char* text = GifErrorString(error_);
    return text != nullptr ? text : "GIF error " + std::to_string(error_);
  }

 private:
  // The encoder's bytes go through the output file, which checks every write.
  static int writeToFile(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* file = static_cast<OutputFile*>(gif->UserData);
    const std::string_view chunk(reinterpret_cast<const char*>(bytes), length);
    return file->write(chunk) ? length : 0;
  }

  bool putLoop() {
    static const char kApplication[] = "NETSCAPE2.0";
    const GifByteType loopForever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, 11, kApplication) == GIF_OK &&
           EGifPutExtensionBlock(gif_, 3, loopForever) == GIF_OK &&
           EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  bool fail() {
    error_ = gif_ != nullptr ? gif_->Error : error_;
    return false;
  }

  GifFileType* gif_ = nullptr;
  int error_ = 0;
};

class GifRecording final : public GifRecorder {
 public:
  GifRecording(const RecordSettings& settings, const Screen& screen,
               std::unique_ptr<OutputFile> file)
      : screen_(screen),
        settings_(settings),
        countNs_(settings.countLength.count() > 0 ? settings.countLength.count()
                                                  : kDefaultCountLength.count()),
        file_(std::move(file)) {
    const Picture start = Picture::of(screen);
    const int count = static_cast<int>(screen.palette().size());
    globalMap_.assign(start.colours.begin(), start.colours.begin() + std::clamp(count, 2, 256));
  }

  ~GifRecording() override {
    // Without finish() nothing is left behind: the file discards its temporary.
    if (!finished_) gif_.close();
  }

  bool begin(std::string& error) {
    if (!gif_.begin(*file_, globalMap_)) {
      error = "--record: " + writeError();
      return false;
    }
    if (settings_.fromDemo == kFirstDemo) startRecording();
    return true;
  }

  void aboutToWipe(const Screen&) override { frameFinishedPicture(); }
  void finalPauseStarting(const Screen&) override { frameFinishedPicture(); }
  void ended() override { stopRecording(); }

  void demoStarting(int number, std::string_view) override {
    if (phase_ == Phase::Waiting && number >= settings_.fromDemo && number <= settings_.toDemo) {
      startRecording();
    } else if (phase_ == Phase::Recording && number > settings_.toDemo) {
      // The last recorded picture is still on the screen; the next demonstration
      // wipes it only after this.
      frameFinishedPicture();
      stopRecording();
    }
  }

  void paused(long count) override {
    const std::int64_t pauseEnd = now() + count * countNs_;
    if (phase_ == Phase::Recording && screen_.generation() != seenGeneration_) {
      // The picture changed: it shows from now, or once the frame before it has
      // had its shortest time, if that comes within this pause.
      const std::int64_t start =
          pending_ ? std::max(hundredth(now()), pending_->start + kMinFrameHundredths)
                   : recordingStart_;
      if (start * kNsPerHundredth < pauseEnd) takeFrame(start, false);
    }
    counts_ += count;
  }

  bool finish(std::string& error) override {
    if (finished_) {
      error = error_;
      return error_.empty();
    }
    if (phase_ == Phase::Recording) {
      frameFinishedPicture();
      stopRecording();
    }
    if (!anyFrameWritten_ && error_.empty()) writeBlankFrame();
    if (!gif_.close() && error_.empty()) setError();
    if (error_.empty() && !file_->commit()) setError();
    finished_ = true;
    if (!error_.empty()) {
      file_->discard();
      error = error_;
      return false;
    }
    return true;
  }

  std::string failure() const override { return error_; }

 private:
  enum class Phase { Waiting, Recording, Done };

  std::int64_t now() const { return counts_ * countNs_; }
  static std::int64_t hundredth(std::int64_t ns) { return ns / kNsPerHundredth; }

  void startRecording() {
    phase_ = Phase::Recording;
    recordingStart_ = hundredth(now());
    // What the screen shows now belongs to the demonstration before.
    seenGeneration_ = screen_.generation();
  }

  // The picture on the screen is complete: it must be a frame of its own.
  void frameFinishedPicture() {
    if (phase_ != Phase::Recording) return;
    if (screen_.generation() == seenGeneration_) {
      if (pending_) pending_->finished = true;
      return;
    }
    const std::int64_t at = hundredth(now());
    if (!pending_) {
      takeFrame(recordingStart_, true);
    } else if (at >= pending_->start + kMinFrameHundredths) {
      takeFrame(at, true);
    } else if (!pending_->finished) {
      replacePending();
    } else {
      // Two finished pictures within the shortest frame time: the second one
      // starts a little late rather than being too short to see.
      takeFrame(pending_->start + kMinFrameHundredths, true);
    }
  }

  // A new frame from `start`; the one before it ends there.
  void takeFrame(std::int64_t start, bool finished) {
    Picture now = Picture::of(screen_);
    seenGeneration_ = screen_.generation();
    const Rect rect = shown_ ? changedRect(*shown_, now) : kWholeScreen;
    if (rect.empty()) {
      if (finished && pending_) pending_->finished = true;
      return;
    }
    Frame frame = makeFrame(shown_ ? &*shown_ : nullptr, now, rect, globalMap_);
    frame.start = start;
    frame.finished = finished;
    if (pending_) write(*pending_, start);
    pending_ = std::move(frame);
    under_ = std::move(shown_);
    shown_ = std::move(now);
  }

  // A finished picture came too soon after the last frame: that frame, not yet
  // written, shows it instead.
  void replacePending() {
    Picture now = Picture::of(screen_);
    seenGeneration_ = screen_.generation();
    const Picture* before = under_ ? &*under_ : nullptr;
    Rect rect = before ? changedRect(*before, now) : kWholeScreen;
    // Back to the picture before the pending frame: it still needs a frame to last.
    if (rect.empty()) rect = Rect{0, 0, 1, 1};
    const std::int64_t start = pending_->start;
    pending_ = makeFrame(before, now, rect, globalMap_);
    pending_->start = start;
    pending_->finished = true;
    shown_ = std::move(now);
  }

  void stopRecording() {
    if (phase_ != Phase::Recording) return;
    if (pending_) {
      write(*pending_, std::max(hundredth(now()), pending_->start + kMinFrameHundredths));
      pending_.reset();
    }
    phase_ = Phase::Done;
  }

  // Writes `frame`, shown until hundredth `until`; delays beyond the format's
  // largest go on in empty frames.
  void write(const Frame& frame, std::int64_t until) {
    if (!error_.empty()) return;
    std::int64_t delay = until - frame.start;
    if (!gif_.putFrame(frame, static_cast<int>(std::min(delay, kMaxDelay)))) {
      return setError();
    }
    anyFrameWritten_ = true;
    for (delay -= kMaxDelay; delay > 0; delay -= kMaxDelay) {
      Frame hold;
      hold.rect = Rect{0, 0, 1, 1};
      hold.pixels = {0};
      hold.transparent = 0;
      if (!gif_.putFrame(hold, static_cast<int>(std::min(delay, kMaxDelay)))) {
        return setError();
      }
    }
  }

  // A recording that never came to its demonstrations is one empty screen.
  void writeBlankFrame() {
    Frame blank;
    blank.rect = kWholeScreen;
    blank.pixels.assign(static_cast<std::size_t>(kLogicalWidth) * kLogicalHeight, 0);
    write(blank, 0);
  }

  // The system's reason when a write failed, else the encoder's.
  std::string writeError() const {
    return file_->failed() ? file_->error()
                           : "cannot write " + settings_.path + ": " + gif_.error();
  }

  void setError() {
    if (error_.empty()) error_ = "--record: " + writeError();
    phase_ = Phase::Done;
  }

  const Screen& screen_;
  RecordSettings settings_;
  std::int64_t countNs_;
  std::unique_ptr<OutputFile> file_;
  GifStream gif_;
  std::vector<PackedRgb> globalMap_;

  Phase phase_ = Phase::Waiting;
  std::int64_t counts_ = 0;          // show time so far, in pause counts
  std::int64_t recordingStart_ = 0;  // in hundredths
  std::uint64_t seenGeneration_ = 0;
  std::optional<Picture> under_;  // what the GIF shows before the pending frame
  std::optional<Picture> shown_;  // what it shows with the pending frame
  std::optional<Frame> pending_;  // the latest frame, waiting for its delay
  bool anyFrameWritten_ = false;
  bool finished_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<GifRecorder> GifRecorder::open(const RecordSettings& settings, const Screen& screen,
                                               std::string& error) {
  std::unique_ptr<OutputFile> file = OutputFile::open(settings.path, TargetName::Given, error);
  if (!file) {
    error = "--record: " + error;
    return nullptr;
  }
  auto recording = std::make_unique<GifRecording>(settings, screen, std::move(file));
  if (!recording->begin(error)) return nullptr;
  return recording;
}

}  // namespace mg
