#include "display/headless.h"

#include <termios.h>
#include <unistd.h>

#include <thread>

namespace mg {

void HeadlessDisplay::waitUntil(ShowClock::time_point deadline, Pacer& /*pacer*/) {
  std::this_thread::sleep_until(deadline);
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
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  tcflush(STDIN_FILENO, TCIFLUSH);
  char key = 0;
  [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &key, 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace mg
