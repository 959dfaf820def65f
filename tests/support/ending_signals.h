// Every signal whose default action ends a program and that another process may
// send to end it, as signal(7) lists them for Linux: the named ones, SIGTRAP and
// SIGSYS sent by a process among them, and every real-time signal.
#pragma once

#include <signal.h>

#include <vector>

namespace mg::test {

// `withRealTime` false leaves the real-time ones out: an emulator (qemu-user) keeps
// some of them for itself and renumbers the others.
inline std::vector<int> signalsThatEndAProgram(bool withRealTime = true) {
  std::vector<int> signals{SIGHUP,  SIGINT,  SIGQUIT, SIGTRAP,   SIGPIPE, SIGALRM,
                           SIGTERM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
                           SIGIO,   SIGPWR,  SIGSYS,  SIGSTKFLT};
  if (withRealTime)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

// Whether this process ignores `signal`: its children start with it ignored, and an
// ignored signal stays ignored.
inline bool ignoredHere(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace mg::test
