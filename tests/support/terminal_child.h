// The program on a pseudo-terminal of its own, in a child process: the terminal
// made the child's as a shell would make it, the program run on it, and what the
// display writes when it takes the terminal and when it gives it back.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "app/program.h"
#include "tests/support/pseudo_terminal.h"

namespace mg::test {

// The display's first bytes (the other screen, no cursor) and its last.
inline constexpr std::string_view kTakeOver = "\x1b[?1049h\x1b[?25l";
inline constexpr std::string_view kGiveBack = "\x1b[0m\x1b[?25h\x1b[?1049l";

// In a child: a session of its own, whose controlling terminal is `pty`.
inline void takeAsControllingTerminal(const PseudoTerminal& pty) {
  setsid();
  ioctl(pty.slave(), TIOCSCTTY, 0);
}

// In a child: standard input and output on `pty`, standard error thrown away, and a
// terminal of 256 colours.
inline void useForStandardStreams(const PseudoTerminal& pty) {
  dup2(pty.slave(), STDIN_FILENO);
  dup2(pty.slave(), STDOUT_FILENO);
  const int nullFd = ::open("/dev/null", O_WRONLY);
  dup2(nullFd, STDERR_FILENO);
  setenv("TERM", "xterm-256color", 1);
}

// In a child: the pseudo-terminal becomes the program's own, as a shell would give it.
inline void becomeProgramsOwn(const PseudoTerminal& pty) {
  takeAsControllingTerminal(pty);
  useForStandardStreams(pty);
}

// Runs the program with `demos` as "mathgallery --terminal --count-ns 1000" (a fast
// pace); its exit status.
inline int runOnTerminal(std::span<const DemoEntry> demos = showDemos()) {
  std::string a0 = "mathgallery", a1 = "--terminal", a2 = "--count-ns", a3 = "1000";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  return runProgram(4, argv, demos);
}

}  // namespace mg::test
