// Records the show as an animated GIF, in show time.
//
// The recorder listens to the show. Time is counted in pause counts, never read from
// a clock, so a headless show at full speed makes the same file as one watched in a
// window. Every frame covers the logical screen of 640 x 480, the screen at 4:3 as
// the displays show it (a 320-wide pixel 2 wide, a 640-wide one 1 wide; the rows
// taking 2, 3, 2, 3, 2 rows in turn), stores only the rectangle that changed over
// the frame before it, and lasts the show time until the next frame.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "screen/observer.h"

namespace mg {

class Screen;

// What to record, as the command line checked it (app/options.cpp).
struct RecordSettings {
  std::string path;
  int fromDemo = 0;  // first demonstration recorded, from 1
  int toDemo = 0;    // last demonstration recorded, no earlier than `fromDemo`
  // Length of one pause count in show time: the --count-ns setting; 0 (a show that
  // does not wait) records at the default length.
  std::chrono::nanoseconds countLength{0};
};

class GifRecorder : public ShowListener {
 public:
  // Starts a recording of the show drawn on `screen`, which must outlive the
  // recorder; register the result with the show's `Observers`. Creates the file's
  // temporary companion in the same folder (or opens a device or FIFO to write
  // through), so a path that cannot be written is refused here, before the show
  // starts: then returns null and puts a one-line reason naming the option in
  // `error`. The demonstration numbers are not checked again here.
  static std::unique_ptr<GifRecorder> open(const RecordSettings& settings, const Screen& screen,
                                           std::string& error);

  // Completes the file and renames it into place, also for a show stopped early (a
  // quit or a fault), so that what was shown plays. Returns false and a one-line
  // reason in `error` when the file could not be written. A recorder destroyed
  // without finish() removes its temporary file and leaves nothing behind.
  virtual bool finish(std::string& error) = 0;
  // Why the recording failed during the show, or empty; nothing more is recorded
  // after a failure.
  virtual std::string failure() const = 0;
};

}  // namespace mg
