// The whole program: options, outputs, display and the show.
#pragma once

#include <span>

#include "demos/demos.h"
#include "frame/sequence.h"

namespace mg {

// Runs the program with its command line and returns its exit status.
int runProgram(int argc, char** argv, std::span<const DemoEntry> demos = showDemos());

}  // namespace mg
