// When a display waiting out a pause presents its picture, how long it sleeps and
// when it looks at its keys: the one waiting loop of the window and the terminal.
// Kept apart from SDL and terminals so that it can run on a made-up clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "frame/display.h"

namespace mg {

// What the waiting loop needs from a display: a clock, its events and its picture.
class WaitPort {
 public:
  virtual ~WaitPort() = default;

  virtual ShowClock::time_point now() = 0;
  // Handles the events already waiting, without blocking.
  virtual void pollEvents() = 0;
  // Sleeps for `timeout`, or less when an event arrives, and handles what arrived.
  // Only asked for waits of at least kEventWaitResolution. May return sooner (to
  // see a stop signal, say); the loop then waits again.
  virtual void waitForEvents(std::chrono::nanoseconds timeout) = 0;
  // Sleeps for `timeout` without looking at events.
  virtual void sleep(std::chrono::nanoseconds timeout) = 0;
  // The oldest request that the events handled so far brought, or None.
  virtual UserRequest takeRequest() = 0;
  // Changes whenever the picture in the window would change.
  virtual std::uint64_t generation() = 0;
  virtual void present() = 0;
};

// Presents at most once per frame interval and only when the picture changed, so a
// run of 1 ms pauses costs little more than its sleeps; a pause longer than a frame
// always shows its picture, within one frame of its start. Between presents it
// sleeps until the deadline or the next frame it has something for, whichever comes
// first.
class FramePacing {
 public:
  // How often the window's events are looked at when pauses come faster than that.
  static constexpr std::chrono::milliseconds kEventCheckInterval{1};
  // The shortest wait for events a window system offers; shorter waits just sleep.
  static constexpr std::chrono::milliseconds kEventWaitResolution{1};

  explicit FramePacing(std::chrono::nanoseconds frameInterval) : frameInterval_(frameInterval) {}

  std::chrono::nanoseconds frameInterval() const { return frameInterval_; }
  void setFrameInterval(std::chrono::nanoseconds interval) { frameInterval_ = interval; }

  // Waits until `deadline`, presenting and handling events; returns None then, or
  // earlier with the first request the port has.
  UserRequest waitUntil(ShowClock::time_point deadline, WaitPort& port);

  // The window presented picture `generation` at `now` outside the waiting loop.
  void presented(ShowClock::time_point now, std::uint64_t generation);

  // Whether a present at `now` is due for picture `generation`.
  bool presentDue(ShowClock::time_point now, std::uint64_t generation) const;
  // When to wake up next while waiting for `deadline`.
  ShowClock::time_point nextWake(ShowClock::time_point now, ShowClock::time_point deadline,
                                 std::uint64_t generation) const;

 private:
  bool changed(std::uint64_t generation) const {
    return !lastPresent_ || generation != presentedGeneration_;
  }
  ShowClock::time_point nextFrame() const { return *lastPresent_ + frameInterval_; }

  std::chrono::nanoseconds frameInterval_;
  std::optional<ShowClock::time_point> lastPresent_;
  std::uint64_t presentedGeneration_ = 0;
  std::optional<ShowClock::time_point> lastEventCheck_;
};

}  // namespace mg
