// The sequence's plan: a range of the demonstrations, the ones before it run unseen,
// and rounds that start again from the program's start-up state.
#include "frame/sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shown_part.h"
#include "demos/demos.h"
#include "frame/running_show.h"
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
struct StopAfterRounds : ShowListener {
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
  struct RoundCounter : ShowListener {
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

// ---------------------------------------------------------------------------
// Moving in the show: next, previous, restart, from the start, a chosen one.

// A display that asks for `request` once, at its `wait`-th wait while demonstration
// `demo` is shown (as the pacer's status says), and otherwise never waits.
class AskingDisplay : public Display {
 public:
  struct Cue {
    int demo;
    int wait;
    UserRequest request;
  };
  explicit AskingDisplay(Cue cue) : cue_(cue) {}
  UserRequest waitUntil(ShowClock::time_point) override {
    if (asked_ || shownDemo_ != cue_.demo || ++waits_ != cue_.wait) return UserRequest::None;
    asked_ = true;
    return cue_.request;
  }
  void showStatus(const ShowStatus& status) override {
    if (status.demo != shownDemo_) waits_ = 0;
    shownDemo_ = status.demo;
    shownOrder.push_back(status.demo);
  }
  void showFault(bool) override {}

  std::vector<int> shownOrder;  // the demonstrations the status named, in turn

 private:
  Cue cue_;
  int shownDemo_ = 0;
  int waits_ = 0;
  bool asked_ = false;
};

// A clock that reads a different time at every reading, as the time of day does: a
// jump back must replay the readings already made, or the numbers change.
TimeOfDaySource movingClock() {
  auto hundredths = std::make_shared<int>(0);
  return [hundredths] {
    *hundredths += 1234;
    const int h = *hundredths;
    return TimeOfDay{9, h / 6000 % 60, h / 100 % 60, h % 100};
  };
}

struct Moved {
  std::string trace;
  std::vector<int> shownOrder;
};

// The trace of the whole show (or of `plan`) with one request asked at `cue`.
Moved traceWithRequest(AskingDisplay::Cue cue, TimeOfDaySource clock, ShowPlan plan = {}) {
  Moved moved;
  moved.trace = traceWritten([&](TraceWriter& trace) {
    RunningShow running(std::move(clock));
    AskingDisplay display(cue);
    Show& show = running.showOn(display, 0ns);
    ShownPart shown(plan.from);
    shown.add(&trace);
    running.observers().add(&shown);
    EXPECT_EQ(DemoSequence(show, display, false, showDemos(), plan).outcome, ShowOutcome::Ended);
    moved.shownOrder = display.shownOrder;
  });
  return moved;
}

// Where demonstration `number` starts in the trace of the whole show: after the
// lines of those before it, which --to (number - 1) writes before its final pause.
std::size_t startOf(int number, TimeOfDaySource clock) {
  if (number == 1) return 0;
  const std::string before = traceOf({1, number - 1, false}, std::move(clock));
  return before.rfind("pause 10000000\n");
}

TEST(ShowMoves, AJumpBackShowsTheDemonstrationAgainWithEveryNumberAsInTheWholeShow) {
  using R = UserRequest;
  struct Case {
    AskingDisplay::Cue cue;
    int target;
    std::vector<int> shownOrder;
  };
  const Case cases[] = {
      {{7, 3, R::PreviousDemo}, 6, {1, 2, 3, 4, 5, 6, 7, 6, 7}},
      {{5, 1, R::RestartDemo}, 5, {1, 2, 3, 4, 5, 6, 7}},  // 5 again: the status stays
      {{6, 500, requestForDemo(3)}, 3, {1, 2, 3, 4, 5, 6, 3, 4, 5, 6, 7}},
      {{4, 20, R::RestartShow}, 1, {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7}},
      {{1, 10, R::PreviousDemo}, 1, {1, 2, 3, 4, 5, 6, 7}},  // the first starts again
      {{7, 5, R::PreviousDemo}, 6, {1, 2, 3, 4, 5, 6, 7, 6, 7}},
  };
  for (const auto& makeClock : {fixedClock, movingClock}) {
    const std::string whole = traceOf({1, 7, false}, makeClock());
    for (const Case& c : cases) {
      SCOPED_TRACE("at demonstration " + std::to_string(c.cue.demo) + ", to " +
                   std::to_string(c.target));
      const Moved moved = traceWithRequest(c.cue, makeClock());
      EXPECT_EQ(moved.shownOrder, c.shownOrder);
      // What was shown before the jump, as in the whole show and into the
      // demonstration under way; then the whole show from the target on.
      const std::string tail = whole.substr(startOf(c.target, makeClock()));
      ASSERT_GT(moved.trace.size(), tail.size());
      const std::string before = moved.trace.substr(0, moved.trace.size() - tail.size());
      EXPECT_TRUE(test::SameText(tail, moved.trace.substr(before.size())));
      EXPECT_TRUE(whole.starts_with(before)) << "the part before the jump differs";
      EXPECT_GT(before.size(), startOf(c.cue.demo, makeClock()));
    }
  }
}

TEST(ShowMoves, AJumpForwardSkipsAsNDoesAndKeepsTheTraceWhole) {
  const std::string whole = traceOf({1, 7, false}, movingClock());
  const Moved forward = traceWithRequest({2, 10, requestForDemo(6)}, movingClock());
  EXPECT_TRUE(test::SameText(whole, forward.trace));
  EXPECT_EQ(forward.shownOrder, (std::vector<int>{1, 2, 6, 7}));
  const Moved next = traceWithRequest({2, 10, UserRequest::SkipDemo}, movingClock());
  EXPECT_TRUE(test::SameText(whole, next.trace));
  EXPECT_EQ(next.shownOrder, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ShowMoves, JumpsStayWithinFromAndTo) {
  // Home from 5 of a show from 3 to 6 plays 3 again; the trace holds 3 to 5 twice.
  const ShowPlan plan{3, 6, false};
  const Moved home = traceWithRequest({5, 2, UserRequest::RestartShow}, movingClock(), plan);
  EXPECT_EQ(home.shownOrder, (std::vector<int>{3, 4, 5, 3, 4, 5, 6}));
  const std::string part = traceOf(plan, movingClock());
  EXPECT_TRUE(home.trace.ends_with(part));
  const Moved back = traceWithRequest({3, 2, UserRequest::PreviousDemo}, movingClock(), plan);
  EXPECT_EQ(back.shownOrder, (std::vector<int>{3, 4, 5, 6}));
  EXPECT_TRUE(back.trace.ends_with(part));
}

// What the outputs are given of a show with one jump back: `firstShown` as the
// trace's shown part is made (--from), 0 as the recorder's.
std::vector<std::string> outputsSeeAfterAJump(AskingDisplay::Cue cue, int firstShown) {
  RunningShow running;
  AskingDisplay display(cue);
  Show& show = running.showOn(display, 0ns);
  test::EventRecorder seen(&running.screen());
  ShownPart shown(firstShown);
  shown.add(&seen);
  running.observers().add(&shown);
  EXPECT_EQ(DemoSequence(show, display, false, kNumbered).outcome, ShowOutcome::Ended);
  using K = test::EventKind;
  return seen.log({K::DemoStart, K::Wipe, K::Pause, K::FinalPause, K::End});
}

TEST(ShowMoves, TheOutputsGetWhatIsShownInTheOrderShown) {
  // Back from the first pause of 3: its picture so far is finished (a snapshot, a
  // frame), the replay of 1 is left out, and 2 and 3 come again in full.
  // (A demonstration's first clear, just after it starts, wipes the picture before.)
  const std::vector<std::string> expected = {
      "demo 1",   "pause 10",    "pause 10",       "demo 2",   "wipe",   "pause 10", "pause 10",
      "demo 3",   "wipe",        "pause 10",       "wipe",     "demo 2", "pause 10", "pause 10",
      "demo 3",   "wipe",        "pause 10",       "pause 10", "demo 4", "wipe",     "pause 10",
      "pause 10", "final pause", "pause 10000000", "end"};
  EXPECT_EQ(outputsSeeAfterAJump({3, 1, UserRequest::PreviousDemo}, 1), expected);
  EXPECT_EQ(outputsSeeAfterAJump({3, 1, UserRequest::PreviousDemo}, 0), expected);
  // From the final pause, R plays the last one again; its finished picture is not
  // finished twice.
  const std::vector<std::string> again = outputsSeeAfterAJump({4, 3, UserRequest::RestartDemo}, 1);
  const std::vector<std::string> tail = {
      "final pause", "pause 10000000", "demo 4",         "pause 10",
      "pause 10",    "final pause",    "pause 10000000", "end"};
  ASSERT_GE(again.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(again.end() - tail.size(), again.end()), tail);
}

}  // namespace
}  // namespace mg
