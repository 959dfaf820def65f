// Pause: the show's only notion of time. A pause of N counts lasts N times the
// count length; the deadline carries over from pause to pause, so a long run of
// short pauses does not drift. The pacer also carries out what the user asks for
// while the show waits (see frame/user_request.h): the display only reports it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "frame/display.h"
#include "numbers/arith.h"
#include "screen/observer.h"

namespace mg {

// Thrown out of a pause when the user asks to end the program.
struct QuitRequested {};

// Thrown out of a pause when the user asks for the demonstration under way or an
// earlier one: the show plays again from its start, unseen up to `target`.
struct JumpBackRequested {
  int target;
};

// The demonstration under way and the part of the show that plays, which the jumps
// (previous, restart, Home, a chosen one) are measured from and kept within.
struct DemoPlace {
  int number = 0;  // 0 until the sequence says: no demonstration to name
  int first = 1;
  int last = 1;
};

// Where the pacer reads the time: the steady clock, or a made-up one in tests.
using ClockSource = std::function<ShowClock::time_point()>;

class Pacer {
 public:
  Pacer(std::chrono::nanoseconds countLength, Display& display, const Observers& observers,
        ClockSource clock = ShowClock::now);

  // Counts from 1 to `count`; returns the counter's last value, count + 1, which a
  // demonstration may leave behind for a later one. Waits out the pause on the
  // display, applying what the user asks for meanwhile: Space ends it, N skips the
  // rest of the demonstration, P freezes it until P again (the deadline moves on by
  // the time frozen), + and - change the count length from the next pause on, Q
  // throws QuitRequested. A jump forward skips as N does, up to its target; a jump
  // to this demonstration or an earlier one throws JumpBackRequested. A pending stop
  // signal throws StopSignalReceived.
  Single Pause(long count);

  // Where the show is, before startDemo: the jumps are measured from it.
  void setPlace(const DemoPlace& place) { place_ = place; }

  // A new demonstration begins and is timed from now when the one before was
  // skipped. One that is not `shown` runs without waiting, as after N, and so does
  // one before the target of a jump forward. A shown one becomes the status's demo.
  void startDemo(bool shown = true);

  bool skipping() const { return skipping_; }
  bool frozen() const { return status_.frozen; }
  std::chrono::nanoseconds countLength() const { return countLength_; }

 private:
  void waitOut();
  // Applies one request; true when the pause under way ends with it.
  bool apply(UserRequest request);
  // Applies a jump to `target`; true when the pause under way ends with it.
  bool jump(int target);
  void skipRest();
  void freeze();
  void goOn();
  void changePace(UserRequest request);
  void dropNoticeIfDue(ShowClock::time_point now);
  void publish(const ShowStatus& status);
  void checkStop() const;
  // The clock, noted as the last reading.
  ShowClock::time_point read();
  // Whether the deadline is behind the last reading, so that no wait is due and no
  // new reading is needed to know it.
  bool deadlinePassed() const { return deadlineStarted_ && deadline_ <= lastReading_; }

  std::chrono::nanoseconds countLength_;
  Display& display_;
  const Observers& observers_;
  ClockSource clock_;
  ShowClock::time_point deadline_;
  ShowClock::time_point lastReading_;
  bool deadlineStarted_ = false;
  bool skipping_ = false;
  DemoPlace place_;
  int skipUntil_ = 0;  // a jump forward skips the demonstrations before this one
  ShowStatus status_;
  ShowClock::time_point frozenAt_;
  std::optional<ShowClock::time_point> noticeUntil_;  // when the new count length stops showing
};

}  // namespace mg
