// The recording's show-time policy: which demonstrations are recorded, when a
// picture becomes a frame (it changed and the frame before has had its shortest
// time; always before a wipe) and how long each frame lasts, to the hundredth.
//
// Pure: the schedule keeps only show time and the times of its frames. It asks
// `Frames` for the pictures and the writes, so it can be tried with a fake that
// notes what it was asked.
#pragma once

#include <cstdint>
#include <optional>

namespace mg::gif {

// Players stretch shorter delays (often to a tenth of a second), so no frame is
// shorter than this.
constexpr std::int64_t kMinFrameHundredths = 2;
// A frame's delay is a 16-bit field.
constexpr std::int64_t kMaxDelay = 65535;

// The pictures and the file that the schedule works on.
class Frames {
 public:
  virtual ~Frames() = default;

  // Whether the screen was drawn on since it was last looked at.
  virtual bool screenChanged() const = 0;
  // Looks at the screen without a frame: what it shows now is not recorded.
  virtual void lookAtScreen() = 0;
  // Takes a frame of the screen, drawn over the frames taken before it, to be
  // written after them. False, and no frame, when the screen shows no change.
  virtual bool takeFrame() = 0;
  // The frame taken last, not yet written, shows the screen instead.
  virtual void retakeLastFrame() = 0;
  // Writes the oldest frame not yet written, shown for `delay` hundredths (at most
  // kMaxDelay). False when the file could not be written.
  virtual bool writeFrame(int delay) = 0;
  // Writes a frame that changes nothing, shown for `delay` hundredths.
  virtual bool writeHold(int delay) = 0;
  // Writes one empty screen that is shown until the end.
  virtual bool writeBlankScreen() = 0;
};

struct ScheduleSettings {
  int fromDemo = 1;          // first demonstration recorded, from 1
  int toDemo = 1;            // last demonstration recorded
  std::int64_t countNs = 1;  // length of one pause count in show time, above 0
};

class FrameSchedule {
 public:
  // `frames` must outlive the schedule.
  FrameSchedule(const ScheduleSettings& settings, Frames& frames);

  // The show's events, in the order the show gives them.
  void showStarting();
  void demoStarting(int number);
  void paused(long count);
  // The picture on the screen is complete (a wipe follows, or the final pause
  // starts): it must be a frame of its own.
  void pictureFinished();
  void showEnded();

  // Writes what is left: the last picture, or one empty screen when the recording
  // never came to its demonstrations. False when a write failed, then or before.
  bool finish();

 private:
  enum class Phase { Waiting, Recording, Done };

  // The latest frame, taken but not written: its delay is known only once the
  // next one starts.
  struct PendingFrame {
    std::int64_t start = 0;  // in hundredths of show time
    // It shows a finished picture, so later pictures may not replace it.
    bool finished = false;
  };

  std::int64_t now() const { return counts_ * settings_.countNs; }
  std::int64_t nowInHundredths() const;

  void startRecording();
  void stopRecording();
  void takeFrame(std::int64_t start, bool finished);
  void writePending(std::int64_t until);
  void fail();

  ScheduleSettings settings_;
  Frames& frames_;
  Phase phase_ = Phase::Waiting;
  std::int64_t counts_ = 0;          // show time so far, in pause counts
  std::int64_t recordingStart_ = 0;  // in hundredths
  std::optional<PendingFrame> pending_;
  bool anyFrameWritten_ = false;
  bool failed_ = false;
};

}  // namespace mg::gif
