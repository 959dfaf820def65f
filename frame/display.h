// Display: what the show needs of whatever shows it (a window, a terminal, a web
// page, or nothing). A display presents the screen it was opened on while the show
// waits, and reports what the user asked for; it knows nothing of the pacing.
#pragma once

#include <chrono>

#include "frame/user_request.h"

namespace mg {

using ShowClock = std::chrono::steady_clock;

// How long a fault's key prompt lets keys go by before it takes one: keys typed
// while the show was running are not the answer, nor one already on its way down
// before the question could be read.
inline constexpr std::chrono::milliseconds kFaultPromptDelay{500};

class Display {
 public:
  virtual ~Display() = default;

  // Keeps the display alive (presenting the screen, reading keys) until `deadline`
  // and returns UserRequest::None then; or returns early with the first thing the
  // user asks for, leaving any further requests for the next call. Also returns
  // early, with None, when a stop signal (Ctrl+C, SIGTERM) is pending. The deadline
  // may already have passed (then it only looks at its keys when it is time to), or
  // lie at ShowClock::time_point::max() (the show is frozen: wait for a request,
  // blocking, not spinning).
  virtual UserRequest waitUntil(ShowClock::time_point deadline) = 0;

  // Whether the display has something to do in a pause that adds no time, its
  // deadline already behind the pacer's last reading of the clock: look at its keys,
  // present its picture. One that has not (no keys, no picture) is not asked to wait
  // for such pauses, and the pacer then reads no clock for them. Asked at every
  // pause: the answer may change from one to the next.
  virtual bool looksAtKeys() const { return true; }

  // The user's requests changed what the show is in (frozen, a new count length):
  // show `statusText(status)` beside the picture, or nothing when it is empty. Only
  // called when the status changes.
  virtual void showStatus(const ShowStatus& /*status*/) {}

  // A fault was printed on the screen: show it. When `prompt` is set, the screen
  // also asks for a key, and this waits for one.
  virtual void showFault(bool prompt) = 0;

  // The show is over: return the display to how it was before the program started.
  virtual void close() {}
};

}  // namespace mg
