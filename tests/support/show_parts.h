// The whole show at one clock, cut into its demonstrations: each one's part of the
// trace and the snapshots of the pictures it drew, as the program writes them with
// --trace and --snapshots, and hashed so that a table can pin them at many clocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "demos/demos.h"
#include "numbers/numerics.h"

namespace mg::test {

struct DemoPart {
  std::string name;                // as the show's list names it
  int firstTraceLine = 0;          // 1-based: its first line in the whole trace
  std::uint64_t traceHash = 0;     // FNV-1a 64 of its trace lines, byte for byte
  std::uint64_t snapshotHash = 0;  // of its snapshots: each picture's colour numbers,
                                   // palette and size, then its text rows
  int snapshots = 0;
};

struct ShowParts {
  std::array<DemoPart, kDemoCount> demos;
  // For each snapshot, from 01 on, the demonstration (from 1) whose picture it is.
  std::vector<int> snapshotDemo;
  std::string trace;  // the whole trace
};

ShowParts showPartsAt(TimeOfDay clock);

// The demonstration, numbered from 1, whose part of the trace holds line `line`.
int demoOfTraceLine(const ShowParts& parts, int line);

// "HH:MM:SS.CC", as --clock takes it.
std::string clockText(TimeOfDay clock);

// The command that shows one demonstration's part as the program writes it.
std::string reproducingCommand(TimeOfDay clock, int demo);

}  // namespace mg::test
