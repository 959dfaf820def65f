// Writes the table that tests/clock_hashes_test.cpp checks: for each clock, each
// demonstration's part of the trace and its snapshots, hashed, as the program makes
// them now. Run it only when a change of the show's outputs is meant:
//   build/mathgallery_clock_hashes > tests/golden/clock_hashes.txt
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "tests/support/show_parts.h"

namespace {

constexpr int kHundredthsADay = 24 * 60 * 60 * 100;

mg::TimeOfDay fromHundredths(int c) { return {c / 360000, c / 6000 % 60, c / 100 % 60, c % 100}; }

// The day's ends, the clocks of the golden shows, those where the reseeds from
// Timer - 100 and Timer / 100 change sign or cross a whole number, and a spread of
// others from a fixed stride through the day's hundredths.
std::vector<int> clocks() {
  std::vector<int> c = {0,       1,       99,      100,     9999,    10000, 10001,
                        2613025, 4529678, 4320000, 8639998, 8639999, 60000, 360000};
  constexpr int kSpread = 250;
  for (int k = 0; k < kSpread; ++k)
    c.push_back(static_cast<int>((k * 3456791LL + 4321) % kHundredthsADay));
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  return c;
}

}  // namespace

int main() {
  const std::vector<int> all = clocks();
  std::printf(
      "# The show's outputs at %zu clocks: for each clock and demonstration, the FNV-1a 64\n"
      "# hash of its part of the trace and of its snapshots (tests/support/show_parts.h).\n"
      "# Written by build/mathgallery_clock_hashes > tests/golden/clock_hashes.txt\n"
      "# clock demonstration trace snapshots\n",
      all.size());
  for (const int c : all) {
    const mg::TimeOfDay clock = fromHundredths(c);
    const mg::test::ShowParts parts = mg::test::showPartsAt(clock);
    for (int demo = 1; demo <= mg::kDemoCount; ++demo) {
      const mg::test::DemoPart& part = parts.demos[demo - 1];
      std::printf("%s %d %016" PRIX64 " %016" PRIX64 "\n", mg::test::clockText(clock).c_str(), demo,
                  part.traceHash, part.snapshotHash);
    }
  }
  return 0;
}
