// The program from the outside, for tests: the built program run with a command
// line, a child process that runs a piece of the program, and a demonstration
// that faults.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/show.h"
#include "tests/support/files.h"

namespace mg::test {

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when the program did not exit
  std::string out;  // what it wrote on standard output
  std::string err;  // and on standard error
};

// The built program as a shell command: behind its emulator in a cross build.
std::string programCommand();

// Runs the built program (through the emulator of a cross build) with `arguments`,
// words as a shell reads them, standard input from /dev/null, and its standard
// output and error caught in files in `folder`.
ProgramRun runProgram(const std::string& arguments, const TempFolder& folder);

// Runs `body` in a child process, which exits with what it returns. Output buffered
// so far is flushed first, so the child does not repeat it.
pid_t startChild(const std::function<int()>& body);

// Starts the built program (through the emulator of a cross build) in a child
// process with `arguments`, a word each; `prepare` runs in the child first, to set up
// its descriptors, limits or signals. A child that cannot start exits with 99.
pid_t startProgram(const std::vector<std::string>& arguments,
                   const std::function<void()>& prepare = {});

// Waits at most `timeout` for `child` to end, and kills it after that. Its exit
// status, or nothing when it did not exit by itself.
std::optional<int> waitForExit(pid_t child, std::chrono::milliseconds timeout);

// Polls `condition` every 10 ms for up to `limit`: generous, for a machine under load.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(60));

// For a wait on `child` that gave up: whether it was still running (it is killed
// then) or how it ended, and what it wrote on standard error, the file `err` (none
// when empty). Meant for a failing assertion's message: it reaps the child.
std::string howItWent(pid_t child, const std::filesystem::path& err = {});

// The child's raw wait status once it ended (for tests of which signal ended it);
// when it does not end within `limit`, kills it and fails the test, saying what it
// wrote on standard error (`err`).
int waitForEnd(pid_t child, const std::filesystem::path& err = {},
               std::chrono::milliseconds limit = std::chrono::seconds(120));

// A demonstration that prints "dividing", then divides by zero as a zero norm would.
void DividingDemo(Show& show);

// A demonstration that pauses, then runs into a breakpoint: a SIGTRAP the system
// raises, not one a process sent.
#if defined(__x86_64__) || defined(__i386__)
#define MATHGALLERY_HAS_BREAKPOINT_DEMO 1
void BreakpointDemo(Show& show);
#else
#define MATHGALLERY_HAS_BREAKPOINT_DEMO 0
#endif

}  // namespace mg::test
