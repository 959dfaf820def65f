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

struct DemoEntry {
  const char* name;
  void (*run)(Show&);
};

// The seven demonstrations, in the order of the show.
std::span<const DemoEntry> showDemos();

// Runs the demonstrations, the final pause and the end of the program.
// `promptOnFault` asks for a key after a fault (only when neither standard input
// nor standard output is redirected).
ShowResult DemoSequence(Show& show, Display& display, bool promptOnFault,
                        std::span<const DemoEntry> demos = showDemos());

}  // namespace mg
