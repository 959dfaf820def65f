// DemoSequence: the show from its first demonstration to its end.
#pragma once

#include "frame/pause.h"
#include "frame/show.h"

namespace mg {

enum class ShowOutcome { Ended, Faulted, Quit };

struct ShowResult {
  ShowOutcome outcome = ShowOutcome::Ended;
  int exitStatus = 0;
};

// Runs the seven demonstrations, the final pause and the end of the program.
// `promptOnFault` asks for a key after a fault (only when neither standard input
// nor standard output is redirected).
ShowResult DemoSequence(Show& show, Display& display, bool promptOnFault);

}  // namespace mg
