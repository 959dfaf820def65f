// DemoSequence: the show from its first demonstration to its end.
#pragma once

#include <span>
#include <string>

#include "frame/pause.h"
#include "frame/show.h"

namespace mg {

enum class ShowOutcome { Ended, Faulted, Quit, Interrupted };

struct ShowResult {
  ShowOutcome outcome = ShowOutcome::Ended;
  // 0 at the end and when the user stopped the show; 1 after a fault, which is a
  // failure and must not read as success; 128 + the signal after Ctrl+C or SIGTERM.
  int exitStatus = 0;
  std::string faultLine;  // the fault's message and place, as printed on the screen
};

// One demonstration as the sequence runs it; the list itself comes from above
// the frame (demos/demos.h holds the show's).
struct DemoEntry {
  const char* name;
  void (*run)(Show&);
};

// Runs the demonstrations in the order given, the final pause and the end of the
// program. `promptOnFault` asks for a key after a fault (only when neither standard
// input nor standard output is redirected).
ShowResult DemoSequence(Show& show, Display& display, bool promptOnFault,
                        std::span<const DemoEntry> demos);

}  // namespace mg
