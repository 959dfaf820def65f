// The one show rig for tests: everything a demonstration needs, with a fixed clock,
// pauses that never wait, and a recorder of every event from the start.
#pragma once

#include <chrono>
#include <optional>

#include "frame/show.h"
#include "tests/support/event_recorder.h"

namespace mg::test {

// A display that never waits and shows nothing.
class InstantDisplay : public Display {
 public:
  void waitUntil(ShowClock::time_point, Pacer&) override {}
  void showFault(bool) override {}
};

struct RigSettings {
  TimeOfDay clock{12, 0, 0, 0};  // what the show's clock always reads
  std::optional<int> mode;       // a mode to select first, recorded like any other
};

struct ShowRig {
  explicit ShowRig(RigSettings settings = {})
      : numerics([clock = settings.clock] { return clock; }),
        pacer(std::chrono::nanoseconds(0), display, screen.observers()),
        show{screen, numerics, pacer, carry} {
    observe(recorder);
    if (settings.mode) screen.SetMode(*settings.mode);
  }
  ShowRig(const ShowRig&) = delete;
  ShowRig& operator=(const ShowRig&) = delete;

  // Who else listens to the show, and who stops listening.
  void observe(ShowObserver& observer) { screen.observers().add(&observer); }
  void stopObserving(ShowObserver& observer) { screen.observers().remove(&observer); }

  Screen screen;
  Numerics numerics;
  InstantDisplay display;
  Pacer pacer;
  Carryover carry;
  Show show;
  EventRecorder recorder{&screen};
};

}  // namespace mg::test
