// The signals that end a program (Ctrl+C, SIGTERM, a hangup, Ctrl+\, a broken
// pipe, the real-time signals, ...): the show stops at its next pause, so that
// displays are restored and outputs completed before the program ends with the
// conventional status (128 + the signal's number).
#pragma once

#include <signal.h>

#include <span>

namespace mg {

// Every signal whose default action ends the program, but for the faults of the
// program's own (below) and SIGXFSZ (ignored: a write past the file size limit
// fails, and is reported, instead). SIGTRAP and SIGSYS are in both lists: sent by
// another process they stop the show; raised by the system they are faults.
// The one list that every part holding the process's signals goes by.
std::span<const int> stopSignals();

// The faults of the program itself: SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
// SIGSEGV, SIGSYS. They take their default course (a core dump where the system
// keeps them), once a display that holds the terminal has given it back.
std::span<const int> faultSignals();

// Whether `signal` is in faultSignals().
bool isFaultSignal(int signal);

// Whether a signal was sent (kill, sigqueue, tgkill) rather than raised by the
// system for a fault of the program's own.
bool sentByAProcess(const siginfo_t& info);

// Gives `signal` its default action again, for a handler that lets it take its
// course (async-signal-safe).
void restoreDefaultAction(int signal);

// Catches the stop signals from now on, except those that were ignored when the
// program started (a background job of a script), which stay ignored. A write past
// the file size limit then fails, and is reported, instead of ending the program.
void installStopSignals();

// The stop signal received so far, or 0.
int pendingStopSignal();

// Stops the show as `signal` would, for an ending that comes another way (a lost
// connection to the display ends the show as a hangup does).
void requestStop(int signal);

// Thrown out of a pause when a stop signal has arrived.
struct StopSignalReceived {
  int signal;
};

}  // namespace mg
