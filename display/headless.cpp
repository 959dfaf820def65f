#include "display/headless.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iostream>
#include <thread>

#include "frame/stop_signals.h"

namespace mg {

UserRequest HeadlessDisplay::waitUntil(ShowClock::time_point deadline) {
  // However short the wait, it is slept: the pacer asks again until its deadline has
  // passed, so a wait given back early would spin. A sleep that overshoots is made
  // up by the next pauses, whose deadlines carry over from this one and lie behind
  // the clock already. steady_clock is CLOCK_MONOTONIC; an absolute sleep on it
  // cannot drift, returns at once for a deadline that has passed (without a clock
  // read of ours), and a stop signal interrupts it.
  const auto sinceEpoch = deadline.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  const timespec until{static_cast<time_t>(seconds.count()),
                       static_cast<long>((sinceEpoch - seconds).count())};
  while (pendingStopSignal() == 0 &&
         clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
  return UserRequest::None;
}

void HeadlessDisplay::showStatus(const ShowStatus& status) {
  if (bringsNewCountLength(shown_, status))
    std::cerr << "mathgallery: " << speedText(*status.newCountLength) << "\n";
  shown_ = status;
}

void HeadlessDisplay::showFault(bool prompt) {
  if (prompt) awaitKeyOnTerminal();
}

void awaitKeyOnTerminal() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  // Keys typed while the show was running are not the answer.
  std::this_thread::sleep_for(kFaultPromptDelay);
  tcflush(STDIN_FILENO, TCIFLUSH);
  char key = 0;
  [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &key, 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace mg
