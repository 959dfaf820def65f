// The sequence's plan: a range of the demonstrations, the ones before it run unseen,
// and rounds that start again from the program's start-up state.
#include "frame/sequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/shown_part.h"
#include "demos/demos.h"
#include "outputs/trace.h"
#include "tests/support/comparisons.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

using namespace std::chrono_literals;

// What the display was shown, one entry per wait: the first text row on the screen.
class WatchingDisplay : public Display {
 public:
  explicit WatchingDisplay(const Screen& screen) : screen_(screen) {}
  UserRequest waitUntil(ShowClock::time_point) override {
    const std::string& row = screen_.textRow(1);
    seen.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    return UserRequest::None;
  }
  void showFault(bool) override {}

  std::vector<std::string> seen;

 private:
  const Screen& screen_;
};

// A demonstration that prints its number and pauses: which one the display sees.
template <int N>
void numberedDemo(Show& show) {
  show.screen.ClearScreen();
  show.screen.SetMode(7);
  show.screen.PrintText("demo " + std::to_string(N), Separator::NewLine);
  show.Pause(10);
  show.Pause(10);
}

constexpr DemoEntry kNumbered[] = {{"One", numberedDemo<1>},
                                   {"Two", numberedDemo<2>},
                                   {"Three", numberedDemo<3>},
                                   {"Four", numberedDemo<4>}};

// A show with a display that watches, at 0 ns a count (the display is still asked
// to look at every pause).
struct WatchedShow : test::BasicShowRig<WatchingDisplay> {
  WatchedShow() : BasicShowRig({.clock = [] { return TimeOfDay{12, 34, 56, 78}; }}) {}
};

TEST(ShowPlan, NothingBeforeTheFirstShownDemonstrationIsPresentedAndNothingAfterTheLast) {
  WatchedShow s;
  const ShowResult result =
      DemoSequence(s.show, s.display, false, kNumbered, ShowPlan{2, 3, false});
  EXPECT_EQ(result.outcome, ShowOutcome::Ended);
  // Two pauses each of demonstrations 2 and 3, then the final pause on 3's picture.
  EXPECT_EQ(s.display.seen,
            (std::vector<std::string>{"demo 2", "demo 2", "demo 3", "demo 3", "demo 3"}));
}

// The whole show's trace, or a plan's, as the program writes it with --trace.
// The text a trace writer writes while `play` runs with it.
template <class Play>
std::string traceWritten(Play&& play) {
  auto sink = std::make_unique<MemorySink>();
  const MemorySink& text = *sink;
  TraceWriter trace(std::move(sink));
  play(trace);
  trace.flush();
  return text.text();
}

std::string traceOf(const ShowPlan& plan, TimeOfDaySource clock) {
  return traceWritten([&](TraceWriter& trace) {
    test::ShowRig rig({.clock = std::move(clock)});
    ShownPart shown(plan.from);
    shown.add(&trace);
    rig.observe(shown);
    EXPECT_EQ(DemoSequence(rig.show, rig.display, false, showDemos(), plan).outcome,
              ShowOutcome::Ended);
  });
}

TimeOfDaySource fixedClock() {
  return [] { return TimeOfDay{7, 15, 30, 25}; };
}

TEST(ShowPlan, AnUnseenStartLeavesEveryNumberAsInTheWholeShow) {
  const std::string whole = traceOf({1, 7, false}, fixedClock());
  for (int from = 2; from <= 7; ++from) {
    SCOPED_TRACE("from " + std::to_string(from));
    // The lines of demonstrations 1 to from - 1 are what --to (from - 1) writes
    // before its final pause and end.
    const std::string before = traceOf({1, from - 1, false}, fixedClock());
    const std::size_t unseen = before.rfind("pause 10000000\n");
    ASSERT_NE(unseen, std::string::npos);
    EXPECT_TRUE(test::SameText(whole.substr(unseen), traceOf({from, 7, false}, fixedClock())))
        << "the shown part differs from that part of the whole show";
  }
}

// Splits a looping show's trace into its rounds, each ending in "end".
std::vector<std::string> rounds(const std::string& trace) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = trace.find("\nend\n", start)) != std::string::npos;) {
    result.push_back(trace.substr(start, end + 5 - start));
    start = end + 5;
  }
  return result;
}

// Ends a looping show after a number of rounds, as Q would.
struct StopAfterRounds : ShowObserver {
  explicit StopAfterRounds(int n) : left(n) {}
  void ended() override {
    if (--left == 0) throw QuitRequested{};
  }
  int left;
};

// A looping show's trace over `count` rounds; `clock` is the Timer's time of day.
std::string loopTrace(int count, TimeOfDaySource clock, const ShowPlan& plan = {1, 7, true}) {
  return traceWritten([&](TraceWriter& trace) {
    test::ShowRig rig({.clock = std::move(clock)});
    ShownPart shown(plan.from);
    shown.add(&trace);
    StopAfterRounds stop(count);
    rig.observe(shown);
    rig.observe(stop);
    EXPECT_EQ(DemoSequence(rig.show, rig.display, false, showDemos(), plan).outcome,
              ShowOutcome::Quit);
  });
}

TEST(ShowLoop, WithAFixedClockEveryRoundIsTheWholeShowAgain) {
  const std::vector<std::string> r = rounds(loopTrace(3, fixedClock()));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(test::SameText(traceOf({1, 7, false}, fixedClock()), r[0]));
  EXPECT_TRUE(test::SameText(r[0], r[1]));
  EXPECT_TRUE(test::SameText(r[0], r[2]));
}

TEST(ShowLoop, EachRoundReadsTheClockAgain) {
  // A clock that is ten seconds later in each round: the round's first reading of it
  // (the circle's angle) comes after the round's start.
  int round = 0;
  struct RoundCounter : ShowObserver {
    explicit RoundCounter(int& r) : round(r) {}
    void demoStarting(int number, std::string_view) override { round += number == 1; }
    int& round;
  };
  RoundCounter counter(round);
  const auto movingClock = [&round] { return TimeOfDay{12, 0, 10 * round, 0}; };
  const std::vector<std::string> r = rounds(traceWritten([&](TraceWriter& trace) {
    test::ShowRig rig({.clock = movingClock});
    StopAfterRounds stop(2);
    rig.observe(counter);
    rig.observe(trace);
    rig.observe(stop);
    DemoSequence(rig.show, rig.display, false, showDemos(), {1, 7, true});
  }));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(test::SameText(traceOf({1, 7, false}, [] { return TimeOfDay{12, 0, 10, 0}; }), r[0]));
  EXPECT_TRUE(test::SameText(traceOf({1, 7, false}, [] { return TimeOfDay{12, 0, 20, 0}; }), r[1]));
  EXPECT_FALSE(r[0] == r[1]);
}

TEST(ShowLoop, ARangeLoopsToo) {
  const std::vector<std::string> r = rounds(loopTrace(2, fixedClock(), {5, 6, true}));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(test::SameText(traceOf({5, 6, false}, fixedClock()), r[0]));
  EXPECT_TRUE(test::SameText(r[0], r[1]));
}

TEST(ShowLoop, EachRoundStartsFromTheStartUpScreen) {
  WatchedShow s;
  StopAfterRounds stop(2);
  s.observe(stop);
  // Round one leaves demonstration 4's picture; round two's first wipe finds a
  // clean screen, so no picture is wiped (and no snapshot taken) twice.
  DemoSequence(s.show, s.display, false, kNumbered, ShowPlan{1, 4, true});
  EXPECT_EQ(s.recorder.log({test::EventKind::Wipe}).size(), 2u * 3);
}

}  // namespace
}  // namespace mg
