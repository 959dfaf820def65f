#include "frame/pause.h"

#include "frame/stop_signals.h"

namespace mg {

Pacer::Pacer(std::chrono::nanoseconds countLength, Display& display, const Observers& observers)
    : countLength_(countLength), display_(display), observers_(observers) {}

Single Pacer::Pause(long count) {
  observers_.notify([&](ShowObserver& o) { o.paused(count); });
  checkRequests();
  if (skipping_ || countLength_.count() == 0) return static_cast<Single>(count + 1);

  const ShowClock::time_point now = ShowClock::now();
  if (!deadlineStarted_) {
    deadline_ = now;
    deadlineStarted_ = true;
  }
  deadline_ += count * countLength_;
  endPause_ = false;
  display_.waitUntil(deadline_, *this);
  checkRequests();
  if (endPause_ || skipping_) {
    // The user cut the pause short: later pauses count from now, not from the
    // deadline that was given up.
    deadline_ = ShowClock::now();
    endPause_ = false;
  }
  // Every N in the show is below 2^24, so a Single counter ends exactly at N + 1.
  return static_cast<Single>(count + 1);
}

void Pacer::checkRequests() const {
  if (const int signal = pendingStopSignal()) throw StopSignalReceived{signal};
  if (quit_) throw QuitRequested{};
}

bool Pacer::pauseEnding() const {
  return endPause_ || skipping_ || quit_ || pendingStopSignal() != 0;
}

void Pacer::startDemo() {
  // After a skip the deadline lies in the past: time the new demonstration from now.
  if (skipping_) deadlineStarted_ = false;
  skipping_ = false;
  endPause_ = false;
}

void Pacer::setCountLength(std::chrono::nanoseconds length) {
  // The pause under way keeps its deadline; the new pace applies from the next one.
  countLength_ = length;
}

}  // namespace mg
