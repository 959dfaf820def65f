/*
 * Turns the first stop signal into a number that ordinary code polls through pendingStopSignal.
 * installStopSignals gives the listed signals one handler; that handler and requestStop both write
 * the shared stopSignal, which keeps its first nonzero value. A fault signal that no process sent
 * takes its default action instead.
 */
#include "frame/stop_signals.h"

#include <algorithm>
#include <array>
#include <csignal>

namespace mg {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

constexpr std::array kFaultSignals{SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// The signals with a name that end the program; the real-time ones, whose range
// is known only when the program runs, follow them in stopSignals().
constexpr std::array kNamedStopSignals{
    SIGHUP,    SIGINT,  SIGQUIT,   SIGTRAP, SIGPIPE, SIGALRM, SIGTERM,
    SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGSYS,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

struct StopSignalList {
  std::array<int, NSIG> signals{};
  std::size_t count = 0;
};

StopSignalList makeStopSignalList() {
  StopSignalList list;
  for (const int signal : kNamedStopSignals) list.signals[list.count++] = signal;
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) list.signals[list.count++] = signal;
  return list;
}

void takeDefaultCourse(int signal) {
  // Must precede the raise: a raised signal counts as sent by a process, so this handler would
  // merely record it.
  restoreDefaultAction(signal);
  raise(signal);  // arrives as this handler returns
}

extern "C" void noteStopSignal(int signal, siginfo_t* info, void*) {
  // SIGTRAP and SIGSYS are on both lists: a breakpoint's SIGTRAP takes the default course, one
  // sent with kill is recorded.
  if (isFaultSignal(signal) && !sentByAProcess(*info)) {
    takeDefaultCourse(signal);
    return;
  }
  if (stopSignal == 0) stopSignal = signal;
}

bool ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

std::span<const int> stopSignals() {
  // Built on the first call and kept, so the returned span stays valid.
  static const StopSignalList list = makeStopSignalList();
  return {list.signals.data(), list.count};
}

std::span<const int> faultSignals() { return kFaultSignals; }

bool isFaultSignal(int signal) {
  return std::find(kFaultSignals.begin(), kFaultSignals.end(), signal) != kFaultSignals.end();
}

bool sentByAProcess(const siginfo_t& info) {
  return info.si_code == SI_USER || info.si_code == SI_QUEUE || info.si_code == SI_TKILL;
}

void restoreDefaultAction(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
}

void installStopSignals() {
  struct sigaction action {};
  action.sa_sigaction = noteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a sleeping pause wakes up to see it
  for (const int signal : stopSignals()) {
    // A signal already ignored, such as SIGHUP under nohup, stays ignored.
    if (!ignored(signal)) sigaction(signal, &action, nullptr);
  }
  // Ignored, so a write past the file size limit fails with EFBIG instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
}

int pendingStopSignal() { return stopSignal; }

void requestStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}

}  // namespace mg
