#include "display/frame_pacing.h"

#include <algorithm>

#include "frame/stop_signals.h"

namespace mg {

void FramePacing::presented(ShowClock::time_point now, std::uint64_t generation) {
  lastPresent_ = now;
  presentedGeneration_ = generation;
}

bool FramePacing::presentDue(ShowClock::time_point now, std::uint64_t generation) const {
  if (!changed(generation)) return false;
  return !lastPresent_ || now >= nextFrame();
}

ShowClock::time_point FramePacing::nextWake(ShowClock::time_point now,
                                            ShowClock::time_point deadline,
                                            std::uint64_t generation) const {
  // Nothing new to show: sleep through to the deadline (an event still wakes us).
  if (!changed(generation) || !lastPresent_) return deadline;
  return std::max(now, std::min(deadline, nextFrame()));
}

UserRequest FramePacing::waitUntil(ShowClock::time_point deadline, WaitPort& port) {
  for (ShowClock::time_point now = port.now();; now = port.now()) {
    // Pauses of a millisecond or less come thousands of times a second: look at the
    // events only as often as a person could notice.
    if (!lastEventCheck_ || now - *lastEventCheck_ >= kEventCheckInterval) {
      port.pollEvents();
      lastEventCheck_ = now;
    }
    if (const UserRequest request = port.takeRequest(); request != UserRequest::None)
      return request;
    if (pendingStopSignal() != 0) return UserRequest::None;  // the pacer stops the show
    const std::uint64_t generation = port.generation();
    if (presentDue(now, generation)) {
      port.present();
      presented(now, generation);
      now = port.now();
    }
    if (now >= deadline) return UserRequest::None;
    const std::chrono::nanoseconds wait = nextWake(now, deadline, generation) - now;
    if (wait >= kEventWaitResolution) {
      port.waitForEvents(wait);
      lastEventCheck_ = port.now();
    } else {
      port.sleep(wait);
    }
  }
}

}  // namespace mg
