#include "frame/stop_signals.h"

#include <csignal>

namespace mg {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

// Every signal whose default action ends the program without a core dump, and
// Ctrl+\ and the CPU time limit, which end it with one.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

extern "C" void noteStopSignal(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}

bool ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleeping pause wakes up to see it
  for (const int signal : kEndingSignals) {
    if (!ignored(signal)) sigaction(signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int pendingStopSignal() { return stopSignal; }

void requestStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}

}  // namespace mg
