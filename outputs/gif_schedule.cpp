#include "outputs/gif_schedule.h"

#include <algorithm>

namespace mg::gif {
namespace {

constexpr int kFirstDemo = 1;
constexpr std::int64_t kNsPerHundredth = 10'000'000;

}  // namespace

FrameSchedule::FrameSchedule(const ScheduleSettings& settings, Frames& frames)
    : settings_(settings), frames_(frames) {}

void FrameSchedule::showStarting() {
  if (settings_.fromDemo == kFirstDemo) startRecording();
}

void FrameSchedule::demoStarting(int number) {
  if (phase_ == Phase::Waiting && number >= settings_.fromDemo && number <= settings_.toDemo) {
    startRecording();
  } else if (phase_ == Phase::Recording && number > settings_.toDemo) {
    // The last recorded picture is still on the screen; the next demonstration
    // wipes it only after this.
    pictureFinished();
    stopRecording();
  }
}

void FrameSchedule::paused(long count) {
  const std::int64_t pauseEnd = now() + count * settings_.countNs;
  if (phase_ == Phase::Recording && frames_.screenChanged()) {
    // The picture changed: it shows from now, or once the frame before it has had
    // its shortest time, if that comes within this pause.
    const std::int64_t start =
        pending_ ? std::max(nowInHundredths(), pending_->start + kMinFrameHundredths)
                 : recordingStart_;
    if (start * kNsPerHundredth < pauseEnd) takeFrame(start, false);
  }
  counts_ += count;
}

void FrameSchedule::pictureFinished() {
  if (phase_ != Phase::Recording) return;
  if (!frames_.screenChanged()) {
    if (pending_) pending_->finished = true;
    return;
  }
  const std::int64_t at = nowInHundredths();
  if (!pending_) {
    takeFrame(recordingStart_, true);
  } else if (at >= pending_->start + kMinFrameHundredths) {
    takeFrame(at, true);
  } else if (!pending_->finished) {
    // Too soon after the last frame: that frame, not yet written, shows it instead.
    frames_.retakeLastFrame();
    pending_->finished = true;
  } else {
    // Two finished pictures within the shortest frame time: the second one starts a
    // little late rather than being too short to see.
    takeFrame(pending_->start + kMinFrameHundredths, true);
  }
}

void FrameSchedule::showEnded() { stopRecording(); }

bool FrameSchedule::finish() {
  if (phase_ == Phase::Recording) {
    pictureFinished();
    stopRecording();
  }
  if (!anyFrameWritten_ && !failed_ && !frames_.writeBlankScreen()) fail();
  return !failed_;
}

std::int64_t FrameSchedule::nowInHundredths() const { return now() / kNsPerHundredth; }

void FrameSchedule::startRecording() {
  phase_ = Phase::Recording;
  recordingStart_ = nowInHundredths();
  // What the screen shows now belongs to the demonstration before.
  frames_.lookAtScreen();
}

void FrameSchedule::stopRecording() {
  if (phase_ != Phase::Recording) return;
  if (pending_) {
    writePending(std::max(nowInHundredths(), pending_->start + kMinFrameHundredths));
    pending_.reset();
  }
  phase_ = Phase::Done;
}

// A new frame from `start`; the one before it ends there.
void FrameSchedule::takeFrame(std::int64_t start, bool finished) {
  if (!frames_.takeFrame()) {
    if (finished && pending_) pending_->finished = true;
    return;
  }
  if (pending_) writePending(start);
  pending_ = PendingFrame{start, finished};
}

// Writes the pending frame, shown until hundredth `until`; delays beyond the
// format's largest go on in frames that change nothing.
void FrameSchedule::writePending(std::int64_t until) {
  if (failed_) return;
  std::int64_t delay = until - pending_->start;
  if (!frames_.writeFrame(static_cast<int>(std::min(delay, kMaxDelay)))) return fail();
  anyFrameWritten_ = true;
  for (delay -= kMaxDelay; delay > 0; delay -= kMaxDelay) {
    if (!frames_.writeHold(static_cast<int>(std::min(delay, kMaxDelay)))) return fail();
  }
}

// Nothing more is recorded after a failed write.
void FrameSchedule::fail() {
  failed_ = true;
  phase_ = Phase::Done;
}

}  // namespace mg::gif
