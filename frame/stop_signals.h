// The signals that end a program (Ctrl+C, SIGTERM, a hangup, Ctrl+\, a broken
// pipe, ...): the show stops at its next pause, so that displays are restored and
// outputs completed before the program ends with the conventional status (128 + the
// signal's number).
#pragma once

namespace mg {

// Catches the ending signals from now on, except those that were ignored when the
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
