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
using gif::Picture;
using gif::Rect;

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
    schedule_.showStarting();
    return true;
  }

  // What the show tells the recording.
  void demoStarting(int number, std::string_view) override { schedule_.demoStarting(number); }
  void paused(long count) override { schedule_.paused(count); }
  void aboutToWipe(const Screen&) override { schedule_.pictureFinished(); }
  void finalPauseStarting(const Screen&) override { schedule_.pictureFinished(); }
  void ended() override { schedule_.showEnded(); }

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

  bool takeFrame() override {
    Picture now = Picture::of(screen_);
    seenGeneration_ = screen_.generation();
    const Rect rect = shown_ ? gif::changedRect(*shown_, now) : gif::kWholeScreen;
    if (rect.empty()) return false;
    unwritten_.push_back(gif::makeFrame(shown_ ? &*shown_ : nullptr, now, rect, globalMap_));
    under_ = std::move(shown_);
    shown_ = std::move(now);
    return true;
  }

  void retakeLastFrame() override {
    Picture now = Picture::of(screen_);
    seenGeneration_ = screen_.generation();
    const Picture* before = under_ ? &*under_ : nullptr;
    Rect rect = before ? gif::changedRect(*before, now) : gif::kWholeScreen;
    // Back to the picture before the last frame: it still needs a frame to last.
    if (rect.empty()) rect = Rect{0, 0, 1, 1};
    unwritten_.back() = gif::makeFrame(before, now, rect, globalMap_);
    shown_ = std::move(now);
  }

  bool writeFrame(int delay) override {
    const FrameImage frame = std::move(unwritten_.front());
    unwritten_.pop_front();
    return put(frame, delay);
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
  std::optional<Picture> under_;      // what the GIF shows before the last frame taken
  std::optional<Picture> shown_;      // what it shows with that frame
  std::deque<FrameImage> unwritten_;  // frames taken, waiting for their delays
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
