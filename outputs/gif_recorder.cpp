// The recorder's show-time policy: which demonstrations are recorded, when a
// picture becomes a frame (it changed and the frame before has had its shortest
// time; always before a wipe) and how long each frame lasts, to the hundredth. The
// frames themselves come from gif_frame, the file from gif_stream.
#include "outputs/gif_recorder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "frame/pause.h"
#include "frame/screen.h"
#include "outputs/gif_frame.h"
#include "outputs/gif_stream.h"
#include "outputs/output_file.h"

namespace mg {
namespace {

using gif::FrameImage;
using gif::Picture;
using gif::Rect;

constexpr int kFirstDemo = 1;
constexpr std::int64_t kNsPerHundredth = 10'000'000;
// Players stretch shorter delays (often to a tenth of a second), so no frame is
// shorter than this.
constexpr std::int64_t kMinFrameHundredths = 2;
// A frame's delay is a 16-bit field.
constexpr std::int64_t kMaxDelay = 65535;

// A frame built, waiting for the show time at which the next one starts.
struct PendingFrame {
  FrameImage image;
  std::int64_t start = 0;  // in hundredths of show time
  // The frame shows a finished picture (the screen just before it was wiped, or at
  // the final pause), so later pictures may not replace it.
  bool finished = false;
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
    const Rect rect = shown_ ? gif::changedRect(*shown_, now) : gif::kWholeScreen;
    if (rect.empty()) {
      if (finished && pending_) pending_->finished = true;
      return;
    }
    PendingFrame frame{gif::makeFrame(shown_ ? &*shown_ : nullptr, now, rect, globalMap_), start,
                       finished};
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
    Rect rect = before ? gif::changedRect(*before, now) : gif::kWholeScreen;
    // Back to the picture before the pending frame: it still needs a frame to last.
    if (rect.empty()) rect = Rect{0, 0, 1, 1};
    pending_->image = gif::makeFrame(before, now, rect, globalMap_);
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
  void write(const PendingFrame& frame, std::int64_t until) {
    if (!error_.empty()) return;
    std::int64_t delay = until - frame.start;
    if (!gif_.putFrame(frame.image, static_cast<int>(std::min(delay, kMaxDelay)))) {
      return setError();
    }
    anyFrameWritten_ = true;
    for (delay -= kMaxDelay; delay > 0; delay -= kMaxDelay) {
      FrameImage hold;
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
    PendingFrame blank;
    blank.image.rect = gif::kWholeScreen;
    blank.image.pixels.assign(static_cast<std::size_t>(gif::kLogicalWidth) * gif::kLogicalHeight,
                              0);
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
  gif::GifStream gif_;
  std::vector<gif::PackedRgb> globalMap_;

  Phase phase_ = Phase::Waiting;
  std::int64_t counts_ = 0;          // show time so far, in pause counts
  std::int64_t recordingStart_ = 0;  // in hundredths
  std::uint64_t seenGeneration_ = 0;
  std::optional<Picture> under_;         // what the GIF shows before the pending frame
  std::optional<Picture> shown_;         // what it shows with the pending frame
  std::optional<PendingFrame> pending_;  // the latest frame, waiting for its delay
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
