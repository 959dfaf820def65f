// DemoSequence: the show from its first demonstration to its end.
#pragma once

#include <limits>
#include <span>
#include <string>

#include "frame/pause.h"
#include "frame/show.h"

namespace mg {

// The fault of a show that could not have the memory it asked for.
inline constexpr const char* kOutOfMemory = "Out of memory";

// How a show ended: played to its end; stopped by a fault of a demonstration; by the
// user (Escape, Q, a closed window); by a stop signal; or by an output that could
// not be written (an OutputError out of a pause, or out of the end of a round).
enum class ShowOutcome { Ended, Faulted, Quit, Interrupted, OutputFailed };

struct ShowResult {
  ShowOutcome outcome = ShowOutcome::Ended;
  // 0 at the end and when the user stopped the show; 1 after a fault, which is a
  // failure and must not read as success; 128 + the signal after Ctrl+C or SIGTERM;
  // 2 when an output failed.
  int exitStatus = 0;
  std::string faultLine;      // the fault's message and place, as printed on the screen
  std::string outputFailure;  // why the output that failed could not be written
};

// One demonstration as the sequence runs it; the list itself comes from above
// the runtime (demos/demos.h holds the show's).
struct DemoEntry {
  const char* name;
  void (*run)(Show&);
};

// Which part of the show plays, and how often. Demonstrations are numbered from 1,
// in the order of the list given to DemoSequence.
struct ShowPlan {
  // The demonstrations before this one still run, so that every random draw and
  // every carried value is the same as in the whole show, but without waiting: the
  // display shows nothing of them.
  int from = 1;
  // The last demonstration run (past the list's end: its last); the final pause
  // follows it.
  int to = std::numeric_limits<int>::max();
  // After the final pause the show starts again, from the screen, random generator
  // and carried values of the program's start, until stopped.
  bool loop = false;
};

// Runs the demonstrations in the order given, the final pause and the end of the
// program (each round of them, with `plan.loop`). `promptOnFault` asks for a key
// after a fault (only when neither standard input nor standard output is
// redirected).
ShowResult DemoSequence(Show& show, Display& display, bool promptOnFault,
                        std::span<const DemoEntry> demos, const ShowPlan& plan = {});

}  // namespace mg
