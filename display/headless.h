// No display: the show runs in the screen model only, keeping its pace.
#pragma once

#include "frame/pause.h"

namespace mg {

class HeadlessDisplay : public Display {
 public:
  void waitUntil(ShowClock::time_point deadline, Pacer& pacer) override;
  // Waits for a key on the terminal, when asked to.
  void showFault(bool prompt) override;
};

// After a short fixed delay, discards pending keys and waits for one key on the
// terminal on standard input, without echo.
void awaitKeyOnTerminal();

}  // namespace mg
