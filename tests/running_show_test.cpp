// A show from start to end: how it ends, and what belongs to it alone.
#include "frame/running_show.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "frame/output_error.h"
#include "outputs/output_sink.h"
#include "tests/support/comparisons.h"
#include "tests/support/files.h"
#include "tests/support/show_parts.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

using namespace std::chrono_literals;

// A whole show in one process while another plays at another clock, each on its
// own thread: each writes the trace pinned for its clock. Nothing of one show
// (the curves' point lists among them) is another's.
TEST(RunningShow, TwoShowsAtOnceEachWriteTheirOwnWholeTrace) {
  const std::filesystem::path golden =
      std::filesystem::path(MATHGALLERY_SOURCE_DIR) / "tests" / "golden";
  test::ShowParts early, late;
  std::thread other([&] { early = test::showPartsAt(TimeOfDay{0, 0, 0, 0}); });
  late = test::showPartsAt(TimeOfDay{12, 34, 56, 78});
  other.join();
  EXPECT_TRUE(
      test::SameText(test::readGzipFile(golden / "00000000" / "trace.txt.gz"), early.trace));
  EXPECT_TRUE(test::SameText(test::readGzipFile(golden / "12345678" / "trace.txt.gz"), late.trace));
}

// What a demonstration keeps in the show's variables: how many times it ran.
struct RunCount {
  int runs;
};

void countingDemo(Show& show) {
  ++show.variables.of<RunCount>().runs;
  show.Pause(1);
}

constexpr DemoEntry kCounting[] = {{"Counting", countingDemo}};

// Ends a looping show as its `rounds`-th round ends, as Q would.
struct QuitAfterRounds : ShowListener {
  explicit QuitAfterRounds(int rounds) : left(rounds) {}
  void ended() override {
    if (--left == 0) throw QuitRequested{};
  }
  int left;
};

TEST(RunningShow, ItsVariablesStartZeroedAndLastThroughEveryRound) {
  test::ShowRig looping;
  QuitAfterRounds quit(3);
  looping.observe(quit);
  EXPECT_EQ(looping.running.play(kCounting, {1, 1, true}, false).outcome, ShowOutcome::Quit);
  // Unlike the carried values, which start again with each round.
  EXPECT_EQ(looping.show.variables.of<RunCount>().runs, 3);

  test::ShowRig another;
  EXPECT_EQ(another.show.variables.of<RunCount>().runs, 0);
  another.running.play(kCounting, {}, false);
  EXPECT_EQ(another.show.variables.of<RunCount>().runs, 1);
}

// An output that fails as a pause or the end of a round reports it.
struct FailingOutput : ShowListener {
  explicit FailingOutput(bool atTheEnd) : atTheEnd(atTheEnd) {}
  void paused(long) override {
    if (!atTheEnd) throw OutputError("disk full");
  }
  void ended() override {
    if (atTheEnd) throw OutputError("cannot complete the recording");
  }
  bool atTheEnd;
};

TEST(RunningShow, AnOutputThatFailsEndsTheShowAndSaysWhy) {
  struct Case {
    bool atTheEnd;
    const char* why;
    int pauses;  // what the show got to before it stopped
  };
  for (const Case& c :
       {Case{false, "disk full", 1}, Case{true, "cannot complete the recording", 2}}) {
    SCOPED_TRACE(c.why);
    test::ShowRig rig;
    FailingOutput output(c.atTheEnd);
    rig.observe(output);
    const ShowResult result = rig.running.play(kCounting, {}, false);
    EXPECT_EQ(result.outcome, ShowOutcome::OutputFailed);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.outputFailure, c.why);
    EXPECT_EQ(result.faultLine, "");
    EXPECT_EQ(rig.recorder.pauses.size(), static_cast<std::size_t>(c.pauses));
    EXPECT_TRUE(rig.recorder.faults.empty()) << "an output's failure is no fault of the show";
  }
}

TEST(RunningShow, IsPutOnOneDisplayBeforeItPlays) {
  RunningShow show;
  EXPECT_THROW(show.play(kCounting, {}, false), std::logic_error);
  test::InstantDisplay display;
  show.showOn(display, 0ns);
  EXPECT_THROW(show.showOn(display, 0ns), std::logic_error);
  EXPECT_EQ(show.play(kCounting, {}, false).outcome, ShowOutcome::Ended);
}

}  // namespace
}  // namespace mg
