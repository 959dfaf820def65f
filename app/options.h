// The program's command line.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "app/option_values.h"
#include "demos/demos.h"
#include "frame/pause.h"
#include "frame/sequence.h"
#include "numbers/numerics.h"

namespace mg {

enum class DisplayChoice { Automatic, Terminal, Headless };

// Every setting with its default: the one place the defaults are written (the
// help text shows them from here).
struct Options {
  std::chrono::nanoseconds countLength = kDefaultCountLength;
  std::optional<TimeOfDay> clock;  // a fixed time of day for Timer
  DisplayChoice display = DisplayChoice::Automatic;
  int windowWidth = 960;
  int windowHeight = 720;
  std::string tracePath;  // "-" for standard output
  std::string snapshotFolder;
  std::string recordPath;
  ShowPlan plan{1, kDemoCount, false};  // --from, --to, --loop
  // The demonstrations recorded: the shown range unless the command line narrows it.
  int recordFrom = plan.from;
  int recordTo = plan.to;
};

struct ParseResult {
  std::optional<Options> options;  // empty: exit with `exitStatus`
  int exitStatus = 0;
};

// Parses the command line. --help and --version print and give status 0; a bad
// option prints one line on stderr and gives status 2.
ParseResult parseOptions(int argc, char** argv);

// The parsers behind the options, for their error messages (parseClock and
// parseCountLength in option_values.h).
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text);

}  // namespace mg
