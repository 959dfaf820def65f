// The recording as the show sees it: the show's events go to the schedule
// (gif_schedule), which says when the screen becomes a frame; the frames are built by
// gif_frame and written by gif_stream.
#include "outputs/gif_recorder.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "frame/pause.h"
#include "outputs/gif_frame.h"
#include "outputs/gif_schedule.h"
#include "outputs/gif_stream.h"
#include "outputs/output_file.h"
#include "outputs/quoted_name.h"
#include "screen/screen.h"

namespace mg {
namespace {

using gif::FrameImage;
using gif::Layout;
using gif::Picture;
using gif::PictureView;
using gif::Rect;

// Screen pixels: columns from `left` to `right` of rows from `top` to `bottom`,
// right and bottom exclusive.
struct ScreenArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The screen pixels of `rect` on a picture that was of layout `before` and is now
// of `after`; none (unknown) when the layouts differ, as then any pixel may differ.
std::optional<ScreenArea> areaOf(const Layout& before, const Layout& after, Rect rect) {
  if (!before.sameLayout(after)) return std::nullopt;
  return ScreenArea{rect.left / after.scaleX, after.screenRow(rect.top),
                    (rect.right + after.scaleX - 1) / after.scaleX,
                    after.screenRow(rect.bottom - 1) + 1};
}

std::optional<ScreenArea> unite(std::optional<ScreenArea> a, std::optional<ScreenArea> b) {
  if (!a || !b) return std::nullopt;
  return ScreenArea{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
}

gif::ScheduleSettings scheduleOf(const RecordSettings& settings) {
  return {settings.fromDemo, settings.toDemo,
          settings.countLength.count() > 0 ? settings.countLength.count()
                                           : kDefaultCountLength.count()};
}

class GifRecording final : public GifRecorder, private gif::Frames {
 public:
  GifRecording(const RecordSettings& settings, const Screen& screen,
               std::unique_ptr<OutputFile> file)
      : screen_(screen),
        path_(settings.path),
        file_(std::move(file)),
        schedule_(scheduleOf(settings), *this) {
    const Layout start = Layout::of(screen);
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
    schedule_.showStarting();
    return true;
  }

  // What the show tells the recording.
  void demoStarting(int number, std::string_view) override { schedule_.demoStarting(number); }
  void paused(long count) override { schedule_.paused(count); }
  void aboutToWipe(const Screen&) override { schedule_.pictureFinished(); }
  void finalPauseStarting(const Screen&) override { schedule_.pictureFinished(); }
  void ended() override { schedule_.showEnded(); }
  void pointPlotted(Single, Single, std::optional<Pixel> pixel, int) override {
    ++pointsSinceShown_;
    if (!pixel) return;
    if (plotted_.size() < kMostPlotted) {
      plotted_.push_back(*pixel);
    } else {
      plottedComplete_ = false;
    }
  }

  bool finish(std::string& error) override {
    if (!finished_) {
      schedule_.finish();
      if (!gif_.close()) setError();
      if (error_.empty() && !file_->commit()) setError();
      if (!error_.empty()) file_->discard();
      finished_ = true;
    }
    error = error_;
    return error_.empty();
  }

  std::string failure() const override { return error_; }

 private:
  // The frames of the schedule, built from the screen.
  bool screenChanged() const override { return screen_.generation() != seenGeneration_; }
  void lookAtScreen() override { seenGeneration_ = screen_.generation(); }

  // The screen is compared and framed where it is; the pictures kept are brought up
  // to date only in the rows that changed.
  bool takeFrame() override {
    const Layout layout = Layout::of(screen_);
    const PictureView now(layout, screen_.pixels().data());
    seenGeneration_ = screen_.generation();
    if (!shown_) {
      unwritten_.push_back(gif::makeFrame(now, gif::kWholeScreen, globalMap_, store_));
      catchUp(shown_, layout, std::nullopt);
      shownIsScreen();
      return true;
    }
    // While the screen's generation counted nothing but points, only their pixels can
    // differ from shown_.
    const bool onlyPoints = onlyPointsSinceShown();
    const Rect rect =
        onlyPoints ? gif::changedRectAmong(*shown_, now, plotted_) : gif::changedRect(*shown_, now);
    if (rect.empty()) {
      shownIsScreen();
      return false;
    }
    unwritten_.push_back(onlyPoints
                             ? gif::makeFrameAmong(*shown_, now, rect, plotted_, globalMap_, store_)
                             : gif::makeFrame(*shown_, now, rect, globalMap_, store_));
    shownIsScreen();
    const std::optional<ScreenArea> changed = areaOf(*shown_, layout, rect);
    // The picture under the last frame becomes the one this frame shows: it differs
    // from the screen only where the last frame or this one changed something.
    std::swap(under_, shown_);
    catchUp(shown_, layout, unite(underStale_, changed));
    underStale_ = changed;
    return true;
  }

  void retakeLastFrame() override {
    const Layout layout = Layout::of(screen_);
    const PictureView now(layout, screen_.pixels().data());
    seenGeneration_ = screen_.generation();
    if (under_) {
      Rect rect = gif::changedRect(*under_, now);
      // Back to the picture before the last frame: it still needs a frame to last.
      if (rect.empty()) rect = Rect{0, 0, 1, 1};
      unwritten_.back() = gif::makeFrame(*under_, now, rect, globalMap_, store_);
      underStale_ = areaOf(*under_, layout, rect);
    } else {
      unwritten_.back() = gif::makeFrame(now, gif::kWholeScreen, globalMap_, store_);
    }
    catchUp(shown_, layout, std::nullopt);
    shownIsScreen();
  }

  // Whether the screen changed by nothing but the points in plotted_ since shown_ was
  // taken from it.
  bool onlyPointsSinceShown() const {
    return plottedComplete_ && screen_.generation() - shownGeneration_ == pointsSinceShown_;
  }

  // shown_ shows the screen from now: the points are counted again.
  void shownIsScreen() {
    shownGeneration_ = screen_.generation();
    pointsSinceShown_ = 0;
    plotted_.clear();
    plottedComplete_ = true;
  }

  // Makes `picture` the screen's, which has `layout`: copies the pixels of `stale`
  // only, where it may differ from the screen, or the whole screen when unknown.
  void catchUp(std::optional<Picture>& picture, const Layout& layout,
               std::optional<ScreenArea> stale) const {
    const std::vector<std::uint8_t>& pixels = screen_.pixels();
    if (!picture || !stale) {
      if (!picture) picture.emplace();
      static_cast<Layout&>(*picture) = layout;
      picture->pixels.assign(pixels.begin(), pixels.end());
      return;
    }
    const auto width = static_cast<std::ptrdiff_t>(layout.width);
    for (std::ptrdiff_t row = stale->top; row < stale->bottom; ++row) {
      const std::ptrdiff_t start = row * width + stale->left;
      std::copy_n(pixels.begin() + start, stale->right - stale->left,
                  picture->pixels.begin() + start);
    }
  }

  bool writeFrame(int delay) override {
    FrameImage frame = std::move(unwritten_.front());
    unwritten_.pop_front();
    const bool written = put(frame, delay);
    store_.pixels = std::move(frame.pixels);  // for the next frame
    return written;
  }

  bool writeHold(int delay) override {
    FrameImage hold;
    hold.rect = Rect{0, 0, 1, 1};
    hold.pixels = {0};
    hold.transparent = 0;
    return put(hold, delay);
  }

  bool writeBlankScreen() override {
    FrameImage blank;
    blank.rect = gif::kWholeScreen;
    blank.pixels.assign(static_cast<std::size_t>(gif::kLogicalWidth) * gif::kLogicalHeight, 0);
    return put(blank, 0);
  }

  bool put(const FrameImage& frame, int delay) {
    if (gif_.putFrame(frame, delay)) return true;
    setError();
    return false;
  }

  // The system's reason when a write failed, else the encoder's.
  std::string writeError() const {
    return file_->failed() ? file_->error()
                           : "cannot write " + quotedName(path_) + ": " + gif_.error();
  }

  void setError() {
    if (error_.empty()) error_ = "--record: " + writeError();
  }

  const Screen& screen_;
  std::string path_;
  std::unique_ptr<OutputFile> file_;
  gif::GifStream gif_;
  std::vector<gif::PackedRgb> globalMap_;
  gif::FrameSchedule schedule_;

  std::uint64_t seenGeneration_ = 0;
  std::optional<Picture> under_;          // what the GIF shows before the last frame taken
  std::optional<Picture> shown_;          // what it shows with that frame
  std::optional<ScreenArea> underStale_;  // where under_ may differ from shown_ (unknown: none)
  std::deque<FrameImage> unwritten_;      // frames taken, waiting for their delays
  gif::FrameStore store_;
  // The points plotted since shown_ was the screen, while there are not too many.
  static constexpr std::size_t kMostPlotted = 4096;
  std::vector<Pixel> plotted_;
  bool plottedComplete_ = true;
  std::uint64_t pointsSinceShown_ = 0;
  std::uint64_t shownGeneration_ = 0;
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
