// Every demonstration pinned at hundreds of clocks: its part of the trace and its
// snapshots must hash to the values of tests/golden/clock_hashes.txt. The golden
// shows pin four clocks byte for byte; a rounding that changes a random
// demonstration's numbers only at some clocks shows here. The table is written by
// build/mathgallery_clock_hashes (tests/clock_hashes_tool.cpp), never by this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/option_values.h"
#include "tests/support/files.h"
#include "tests/support/show_parts.h"

namespace mg {
namespace {

namespace fs = std::filesystem;

struct PinnedPart {
  std::uint64_t trace = 0;
  std::uint64_t snapshots = 0;
};

struct PinnedClock {
  TimeOfDay clock;
  std::map<int, PinnedPart> demos;  // by number, from 1
};

// The table: "HH:MM:SS.CC DEMO TRACE SNAPSHOTS" a line, hashes in hexadecimal; # comments.
std::vector<PinnedClock> readTable(const std::string& text) {
  std::vector<PinnedClock> table;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    char clock[16];
    int demo = 0;
    std::uint64_t trace = 0, snapshots = 0;
    if (std::sscanf(line.c_str(), "%15s %d %" SCNx64 " %" SCNx64, clock, &demo, &trace,
                    &snapshots) != 4) {
      ADD_FAILURE() << "unreadable line: " << line;
      continue;
    }
    const std::optional<TimeOfDay> time = parseClock(clock);
    if (!time) {
      ADD_FAILURE() << "not a clock: " << line;
      continue;
    }
    if (table.empty() || test::clockText(table.back().clock) != clock) table.push_back({*time, {}});
    table.back().demos[demo] = {trace, snapshots};
  }
  return table;
}

std::string hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIX64, v);
  return text;
}

// The shows at all the clocks, on as many threads as there are cores (each show
// has its own screen and numbers).
std::vector<test::ShowParts> showsAt(const std::vector<PinnedClock>& table) {
  std::vector<test::ShowParts> shows(table.size());
  std::atomic<std::size_t> next{0};
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::jthread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < table.size(); i = next++)
        shows[i] = test::showPartsAt(table[i].clock);
    });
  }
  workers.clear();  // joins them
  return shows;
}

TEST(ClockHashes, TheTableCoversTheDayAndEveryDemonstration) {
  const std::vector<PinnedClock> table = readTable(
      test::readFile(fs::path(MATHGALLERY_SOURCE_DIR) / "tests" / "golden" / "clock_hashes.txt"));
  EXPECT_GE(table.size(), 256u);
  std::vector<std::string> clocks;
  for (const PinnedClock& pinned : table) {
    clocks.push_back(test::clockText(pinned.clock));
    EXPECT_EQ(pinned.demos.size(), std::size_t{kDemoCount}) << clocks.back();
  }
  for (const char* end : {"00:00:00.00", "23:59:59.99"})
    EXPECT_NE(std::find(clocks.begin(), clocks.end(), end), clocks.end()) << end;
}

TEST(ClockHashes, EveryDemonstrationGivesItsPinnedTraceAndSnapshotsAtEveryClock) {
  const std::vector<PinnedClock> table = readTable(
      test::readFile(fs::path(MATHGALLERY_SOURCE_DIR) / "tests" / "golden" / "clock_hashes.txt"));
  ASSERT_FALSE(table.empty());
  const std::vector<test::ShowParts> shows = showsAt(table);
  int failures = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (const auto& [demo, pinned] : table[i].demos) {
      const test::DemoPart& part = shows[i].demos[demo - 1];
      const bool traceSame = part.traceHash == pinned.trace;
      const bool snapshotsSame = part.snapshotHash == pinned.snapshots;
      if (traceSame && snapshotsSame) continue;
      if (++failures > 20) continue;  // the first twenty say enough
      ADD_FAILURE() << "demonstration " << demo << " (" << part.name << ") at "
                    << test::clockText(table[i].clock) << ": "
                    << (traceSame ? ""
                                  : "trace " + hex(part.traceHash) + ", pinned " +
                                        hex(pinned.trace) + "; ")
                    << (snapshotsSame ? ""
                                      : "snapshots " + hex(part.snapshotHash) + ", pinned " +
                                            hex(pinned.snapshots) + "; ")
                    << "see " << test::reproducingCommand(table[i].clock, demo);
    }
  }
  EXPECT_EQ(failures, 0) << "demonstrations differing at some clock";
}

}  // namespace
}  // namespace mg
