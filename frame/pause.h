// Pause: the show's only notion of time. A pause of N counts lasts N times the
// count length; the deadline carries over from pause to pause, so a long run of
// short pauses does not drift.
#pragma once

#include <chrono>

#include "frame/arith.h"
#include "frame/observer.h"

namespace mg {

using ShowClock = std::chrono::steady_clock;

class Pacer;

// Shows the screen while the show waits. The headless display just sleeps; a window
// presents the screen it was opened on and handles its events until the deadline.
class Display {
 public:
  virtual ~Display() = default;

  // Wait until `deadline`, keeping the display alive. May return early when the
  // user asks to end the pause, skip the demonstration or quit (through `pacer`).
  virtual void waitUntil(ShowClock::time_point deadline, Pacer& pacer) = 0;
  // A fault was printed on the screen: show it. When `prompt` is set, the screen
  // also asks for a key, and this waits for one.
  virtual void showFault(bool prompt) = 0;
  // The show is over: return the display to how it was before the program started.
  virtual void close() {}
};

// Thrown out of a pause when the user asks to end the program.
struct QuitRequested {};

class Pacer {
 public:
  Pacer(std::chrono::nanoseconds countLength, Display& display, const Observers& observers);

  // Counts from 1 to `count`; returns the counter's last value, count + 1, which a
  // demonstration may leave behind for a later one.
  Single Pause(long count);

  // A new demonstration begins: stop skipping and time its pauses from now.
  void startDemo();

  // Requests a display may make while it waits.
  void endCurrentPause() { endPause_ = true; }
  void skipToNextDemo() { skipping_ = true; }
  void quit() { quit_ = true; }
  // True when the wait under way should end now.
  bool pauseEnding() const;
  bool skipping() const { return skipping_; }

  std::chrono::nanoseconds countLength() const { return countLength_; }
  void setCountLength(std::chrono::nanoseconds length);

 private:
  void checkRequests() const;

  std::chrono::nanoseconds countLength_;
  Display& display_;
  const Observers& observers_;
  ShowClock::time_point deadline_;
  bool deadlineStarted_ = false;
  bool endPause_ = false;
  bool skipping_ = false;
  bool quit_ = false;
};

}  // namespace mg
