// The show's pinned outputs: the whole headless show at a few clocks must write the
// committed trace and snapshots exactly. A failure names the first trace line, the
// first snapshot pixel or the first text row that differs, and the demonstration
// whose part it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/option_values.h"
#include "tests/support/comparisons.h"
#include "tests/support/files.h"
#include "tests/support/program_runner.h"
#include "tests/support/show_parts.h"

namespace mg {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::SameText;

const fs::path kGoldenDir = fs::path(MATHGALLERY_SOURCE_DIR) / "tests" / "golden";

struct GoldenShow {
  const char* clock;
  const char* folder;
};

void PrintTo(const GoldenShow& show, std::ostream* os) { *os << show.clock; }

class GoldenShowTest : public ::testing::TestWithParam<GoldenShow> {
 protected:
  test::ProgramRun runShow() {
    return test::runProgram(std::string("--headless --count-ns 0 --clock ") + GetParam().clock +
                                " --trace " + (work_ / "trace.txt").string() + " --snapshots " +
                                (work_ / "shots").string(),
                            work_);
  }

  test::TempFolder work_{"golden"};
};

std::string demonstrationOf(const test::ShowParts& parts, int demo) {
  return "demonstration " + std::to_string(demo) + ", " + parts.demos[demo - 1].name;
}

TEST_P(GoldenShowTest, TraceAndSnapshotsMatchThePinnedOutputs) {
  const fs::path golden = kGoldenDir / GetParam().folder;
  const test::ProgramRun run = runShow();
  ASSERT_EQ(run.status, 0) << run.err;
  // The same show run here, to say whose part of the outputs a difference is in.
  const test::ShowParts parts = test::showPartsAt(*parseClock(GetParam().clock));

  const std::string expectedTrace = test::readGzipFile(golden / "trace.txt.gz");
  ASSERT_FALSE(expectedTrace.empty()) << "no golden trace in " << golden;
  const std::string trace = readFile(work_ / "trace.txt");
  if (const std::optional<int> line = test::firstDifferingLine(expectedTrace, trace)) {
    ADD_FAILURE() << "trace, in " << demonstrationOf(parts, test::demoOfTraceLine(parts, *line))
                  << ": " << SameText(expectedTrace, trace).message();
  }
  // What the clocks' table hashes is what the program writes.
  EXPECT_TRUE(SameText(expectedTrace, parts.trace)) << "the show run in the tests' rig";

  ASSERT_EQ(parts.snapshotDemo.size(), 13u);
  for (int n = 1; n <= 13; ++n) {
    char number[4];
    std::snprintf(number, sizeof number, "%02d", n);
    const std::string name = number;
    SCOPED_TRACE("snapshot " + name + " (" + demonstrationOf(parts, parts.snapshotDemo[n - 1]) +
                 ")");
    const fs::path shots = work_ / "shots";
    ASSERT_TRUE(fs::exists(shots / (name + ".png"))) << "missing snapshot";
    EXPECT_TRUE(test::SamePngFiles(golden / (name + ".png"), shots / (name + ".png")));
    EXPECT_TRUE(SameText(readFile(golden / (name + ".txt")), readFile(shots / (name + ".txt"))));
  }
  EXPECT_FALSE(fs::exists(work_ / "shots" / "14.png")) << "more snapshots than the show takes";
}

INSTANTIATE_TEST_SUITE_P(Clocks, GoldenShowTest,
                         ::testing::Values(GoldenShow{"12:34:56.78", "12345678"},
                                           GoldenShow{"00:00:00.00", "00000000"},
                                           GoldenShow{"23:59:59.99", "23595999"},
                                           GoldenShow{"07:15:30.25", "07153025"}),
                         [](const auto& info) { return std::string("At") + info.param.folder; });

// The recording of the README's first three demonstrations, byte for byte.
TEST(GoldenRecording, FirstThreeDemonstrationsMatchTheReadmeGif) {
  const test::TempFolder work("golden-gif");
  const fs::path gif = work / "show.gif";
  const test::ProgramRun run =
      test::runProgram("--headless --count-ns 0 --clock 12:34:56.78 --record " + gif.string() +
                           " --record-from 1 --record-to 3",
                       work);
  if (run.status == 2) GTEST_SKIP() << "this build does not record";
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string actual = readFile(gif),
                    expected = readFile(fs::path(MATHGALLERY_SOURCE_DIR) / "docs" / "show.gif");
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(test::SameBytes(expected, actual)) << "the GIF differs from docs/show.gif";
}

}  // namespace
}  // namespace mg
