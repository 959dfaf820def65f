// RunningShow: one show from its start to its end, and everything it plays with.
#pragma once

#include <chrono>
#include <optional>
#include <span>

#include "frame/display.h"
#include "frame/pause.h"
#include "frame/sequence.h"
#include "frame/show.h"
#include "numbers/numerics.h"
#include "screen/observer.h"
#include "screen/screen.h"

namespace mg {

// Owns a show: its listeners, the screen it draws on, its numbers (read from
// `clock`), the values carried between demonstrations and its variables, and, once
// it is put on a display, the pacing of its pauses there. Whoever plays a show (the
// program, the web page, the tests) makes one, lets its listeners and display look
// at the screen, puts it on the display and plays it.
class RunningShow {
 public:
  explicit RunningShow(TimeOfDaySource clock = systemTimeOfDay);
  RunningShow(const RunningShow&) = delete;
  RunningShow& operator=(const RunningShow&) = delete;

  Observers& observers() { return observers_; }
  Screen& screen() { return screen_; }
  Numerics& numerics() { return numerics_; }

  // Paces the show on `display`, which shows screen(), at `countLength` a count;
  // returns what the demonstrations work with. Once only.
  Show& showOn(Display& display, std::chrono::nanoseconds countLength);

  // Plays the part of `demos` that `plan` names on the display given to showOn, and
  // says how the show ended. `promptOnFault`: someone is there to answer a fault's
  // prompt.
  ShowResult play(std::span<const DemoEntry> demos, const ShowPlan& plan, bool promptOnFault);

 private:
  Observers observers_;
  Screen screen_{observers_};
  Numerics numerics_;
  Carryover carry_;
  ShowVariables variables_;
  Display* display_ = nullptr;
  std::optional<Pacer> pacer_;
  std::optional<Show> show_;
};

}  // namespace mg
