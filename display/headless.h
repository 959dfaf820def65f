// No display: the show runs in the screen model only, keeping its pace.
#pragma once

#include "frame/display.h"

namespace mg {

class HeadlessDisplay : public Display {
 public:
  // Sleeps until the deadline, however near; there are no keys to read.
  UserRequest waitUntil(ShowClock::time_point deadline) override;
  bool looksAtKeys() const override { return false; }
  // Writes a new count length on standard error (it can only come from a display
  // with keys; headless, this is where it would be seen).
  void showStatus(const ShowStatus& status) override;
  // Waits for a key on the terminal, when asked to.
  void showFault(bool prompt) override;

 private:
  ShowStatus shown_;
};

// After a short fixed delay, discards pending keys and waits for one key on the
// terminal on standard input, without echo.
void awaitKeyOnTerminal();

}  // namespace mg
