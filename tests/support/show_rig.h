// The one show rig for tests: everything a demonstration needs, with a fixed clock,
// pauses that never wait, and a recorder of every event from the start.
#pragma once

#include <chrono>
#include <optional>
#include <type_traits>
#include <utility>

#include "frame/running_show.h"
#include "tests/support/event_recorder.h"

namespace mg::test {

// A display that never waits and shows nothing.
class InstantDisplay : public Display {
 public:
  UserRequest waitUntil(ShowClock::time_point) override { return UserRequest::None; }
  void showFault(bool) override {}
};

struct RigSettings {
  // What the show's clock reads: always noon unless told otherwise.
  TimeOfDaySource clock = [] { return TimeOfDay{12, 0, 0, 0}; };
  std::optional<int> mode = std::nullopt;  // a mode to select first, recorded like any other
};

// The rig's display: an InstantDisplay, or any display made from the screen it
// shows (one that looks at the screen while the show waits).
template <class ShownOn>
ShownOn makeDisplay(const Screen& screen) {
  if constexpr (std::is_constructible_v<ShownOn, const Screen&>) {
    return ShownOn(screen);
  } else {
    return ShownOn();
  }
}

template <class ShownOn>
struct BasicShowRig {
  explicit BasicShowRig(RigSettings settings = {})
      : running(std::move(settings.clock)),
        display(makeDisplay<ShownOn>(screen)),
        show(running.showOn(display, std::chrono::nanoseconds(0))) {
    observe(recorder);
    if (settings.mode) screen.SetMode(*settings.mode);
  }
  BasicShowRig(const BasicShowRig&) = delete;
  BasicShowRig& operator=(const BasicShowRig&) = delete;

  // Who else listens to the show, and who stops listening.
  void observe(ShowObserver& observer) { observers.add(&observer); }
  void stopObserving(ShowObserver& observer) { observers.remove(&observer); }

  RunningShow running;
  // Its parts, by name.
  Observers& observers = running.observers();
  Screen& screen = running.screen();
  Numerics& numerics = running.numerics();
  ShownOn display;
  Show& show;
  Pacer& pacer = show.pacer;
  Carryover& carry = show.carry;
  EventRecorder recorder{&screen};
};

using ShowRig = BasicShowRig<InstantDisplay>;

}  // namespace mg::test
