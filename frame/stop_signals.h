// Ctrl+C and SIGTERM: the show stops at its next pause, so that displays are
// restored and recordings completed before the program ends with the conventional
// status (128 + the signal's number).
#pragma once

namespace mg {

// Catches SIGINT and SIGTERM from now on.
void installStopSignals();

// The stop signal received so far, or 0.
int pendingStopSignal();

// Thrown out of a pause when a stop signal has arrived.
struct StopSignalReceived {
  int signal;
};

}  // namespace mg
