// The pacer on a made-up clock: deadlines that carry over, and what it does with the
// user's requests (end the pause, skip, stop, freeze, change the pace); and the key
// and pace rules every display shares.
#include "frame/pause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "frame/user_request.h"
#include "tests/support/event_recorder.h"

namespace mg {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using TimePoint = ShowClock::time_point;

constexpr TimePoint kStart = TimePoint{} + 1h;
constexpr TimePoint kFrozen = TimePoint::max();

// A display whose clock moves only while it waits: to the deadline, or to the
// moment of the next scripted request when that comes first. `wakeError`, when set,
// makes wait number n (from 0) end that much after its deadline, or before it when
// negative (a wake with nothing to report, as a display may have).
class ScriptedDisplay : public Display {
 public:
  TimePoint clock = kStart;
  std::multimap<TimePoint, UserRequest> script;
  std::vector<TimePoint> deadlines;  // every wait asked for, in order
  std::function<nanoseconds(std::size_t)> wakeError;
  struct StatusAt {
    TimePoint when;
    ShowStatus status;
  };
  std::vector<StatusAt> statuses;

  UserRequest waitUntil(TimePoint deadline) override {
    deadlines.push_back(deadline);
    if (!script.empty() && script.begin()->first <= deadline) {
      clock = std::max(clock, script.begin()->first);
      const UserRequest request = script.begin()->second;
      script.erase(script.begin());
      return request;
    }
    if (deadline == kFrozen) throw std::logic_error("frozen, and nobody will ever press P");
    clock = std::max(clock, deadline + (wakeError ? wakeError(deadlines.size() - 1) : 0ns));
    return UserRequest::None;
  }
  void showStatus(const ShowStatus& status) override { statuses.push_back({clock, status}); }
  void showFault(bool) override {}

  void at(nanoseconds sinceStart, UserRequest request) {
    script.emplace(kStart + sinceStart, request);
  }
};

class PacerTest : public ::testing::Test {
 protected:
  Pacer pacer(nanoseconds countLength) {
    return Pacer(countLength, display, observers, [this] { return display.clock; });
  }
  nanoseconds elapsed() const { return display.clock - kStart; }

  ScriptedDisplay display;
  Observers observers;
};

TEST_F(PacerTest, DeadlinesCarryOverFromPauseToPause) {
  Pacer p = pacer(1000ns);
  EXPECT_EQ(p.Pause(20), 21.0f);
  EXPECT_EQ(p.Pause(10000000), 10000001.0f);
  p.Pause(1000);
  EXPECT_EQ(display.deadlines, (std::vector<TimePoint>{kStart + 20us, kStart + 20us + 10s,
                                                       kStart + 20us + 10s + 1ms}));
}

// Woken late by a different amount each time (up to a tenth of a millisecond, a
// tenth of the usual pause) and early at every third wait: each deadline still
// follows from the one before, never from the moment the display woke, so the show
// lasts its counts times the count length, not that plus every wake's lateness.
TEST_F(PacerTest, DeadlinesCarryOverWhenTheDisplayWakesLateOrEarly) {
  display.wakeError = [](std::size_t wait) -> nanoseconds {
    if (wait % 3 == 2) return -50us;
    return nanoseconds(wait * 7919 % 100000);
  };
  Pacer p = pacer(1000ns);
  std::vector<TimePoint> expected;
  TimePoint deadline = kStart;
  for (int round = 0; round < 100; ++round) {
    for (const long count : {1000L, 20L, 1000L, 300L, 5000L, 1000L, 20L, 1000L}) {
      p.Pause(count);
      deadline += count * 1000ns;
      expected.push_back(deadline);
    }
  }
  // An early wake asks for the same deadline again.
  std::vector<TimePoint> asked = display.deadlines;
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  EXPECT_EQ(asked, expected);
  EXPECT_GT(display.deadlines.size(), expected.size());  // there were early wakes
  EXPECT_GE(display.clock, deadline);
  EXPECT_LT(display.clock, deadline + 100us);  // only the last wake's lateness
}

TEST_F(PacerTest, ZeroCountLengthNeverWaitsButStillCountsAndLooksAtTheKeys) {
  test::EventRecorder recorder;
  observers.add(&recorder);
  Pacer p = pacer(0ns);
  p.Pause(300000);
  p.Pause(20);
  EXPECT_EQ(recorder.pauses, (std::vector<long>{300000, 20}));
  // The display is asked only for deadlines already reached: it may read keys, not wait.
  EXPECT_EQ(display.deadlines, (std::vector<TimePoint>{kStart, kStart}));
  EXPECT_EQ(display.clock, kStart);
}

TEST_F(PacerTest, SkippingRunsTheRestOfADemonstrationWithoutWaiting) {
  test::EventRecorder recorder;
  observers.add(&recorder);
  display.at(400us, UserRequest::SkipDemo);
  Pacer p = pacer(1000ns);
  p.Pause(1000);
  p.Pause(1000);
  p.Pause(1000);
  EXPECT_EQ(display.deadlines.size(), 1u);
  EXPECT_EQ(recorder.pauses.size(), 3u);  // every pause still happens, with its count
  EXPECT_TRUE(p.skipping());
  p.startDemo();
  p.Pause(1000);
  // The next demonstration is timed from the moment it starts.
  EXPECT_EQ(display.deadlines.back(), kStart + 400us + 1ms);
}

TEST_F(PacerTest, ADemonstrationNotShownRunsWithoutWaiting) {
  Pacer p = pacer(1ms);
  p.startDemo(false);
  p.Pause(1000);
  p.Pause(1000);
  EXPECT_TRUE(display.deadlines.empty());
  p.startDemo(true);
  p.Pause(10);
  EXPECT_EQ(display.deadlines, (std::vector<TimePoint>{kStart + 10ms}));
}

TEST_F(PacerTest, AnEndedPauseTimesTheNextOneFromNow) {
  display.at(5s, UserRequest::EndPause);
  Pacer p = pacer(1s);
  p.Pause(3600);  // an hour, ended after 5 s
  p.Pause(1);
  EXPECT_EQ(display.deadlines, (std::vector<TimePoint>{kStart + 3600s, kStart + 6s}));
}

TEST_F(PacerTest, QuitLeavesThePause) {
  display.at(1ms, UserRequest::Quit);
  Pacer p = pacer(1000ns);
  EXPECT_THROW(p.Pause(1000000), QuitRequested);
  EXPECT_EQ(elapsed(), 1ms);
}

TEST_F(PacerTest, FreezingHoldsThePauseAndTheRestOfItFollowsTheResume) {
  display.at(300ms, UserRequest::ToggleFreeze);
  display.at(5300ms, UserRequest::ToggleFreeze);
  Pacer p = pacer(1ms);
  p.Pause(1000);  // one second, frozen for five of them
  EXPECT_EQ(elapsed(), 6s);
  EXPECT_EQ(display.deadlines, (std::vector<TimePoint>{kStart + 1s, kFrozen, kStart + 6s}));
  ASSERT_EQ(display.statuses.size(), 2u);
  EXPECT_EQ(display.statuses[0].when, kStart + 300ms);
  EXPECT_TRUE(display.statuses[0].status.frozen);
  EXPECT_EQ(display.statuses[1].when, kStart + 5300ms);
  EXPECT_FALSE(display.statuses[1].status.frozen);
  // The show's time goes on from the shifted deadline.
  p.Pause(500);
  EXPECT_EQ(display.deadlines.back(), kStart + 6500ms);
}

TEST_F(PacerTest, WhileFrozenSpaceNAndQStillAnswer) {
  struct Case {
    UserRequest request;
    nanoseconds expectedEnd;  // of a 10 s pause frozen at 1 s, asked at 4 s
    bool skipping;
  };
  const Case cases[] = {
      {UserRequest::EndPause, 4s, false},
      {UserRequest::SkipDemo, 4s, true},
      {UserRequest::Slower, 15s, false},  // still frozen until P at 6 s: 5 s frozen
  };
  for (const Case& c : cases) {
    ScriptedDisplay fresh;
    display = fresh;
    display.at(1s, UserRequest::ToggleFreeze);
    display.at(4s, c.request);
    if (c.request == UserRequest::Slower) display.at(6s, UserRequest::ToggleFreeze);
    Pacer p = pacer(1ms);
    p.Pause(10000);
    EXPECT_EQ(elapsed(), c.expectedEnd) << int(c.request);
    EXPECT_EQ(p.skipping(), c.skipping) << int(c.request);
    EXPECT_FALSE(p.frozen()) << int(c.request);
  }
  ScriptedDisplay fresh;
  display = fresh;
  display.at(1s, UserRequest::ToggleFreeze);
  display.at(4s, UserRequest::Quit);
  Pacer p = pacer(1ms);
  EXPECT_THROW(p.Pause(10000), QuitRequested);
}

TEST_F(PacerTest, PaceKeysChangeTheNextPauseAndShowTheNewLengthForASecond) {
  display.at(2s, UserRequest::Slower);
  Pacer p = pacer(1ms);
  p.Pause(10000);  // 10 s: its deadline stays
  EXPECT_EQ(elapsed(), 10s);
  EXPECT_EQ(p.countLength(), 2ms);
  ASSERT_EQ(display.statuses.size(), 2u);
  EXPECT_EQ(display.statuses[0].when, kStart + 2s);
  EXPECT_EQ(display.statuses[0].status.newCountLength, 2ms);
  EXPECT_EQ(display.statuses[1].when, kStart + 3s);  // shown for a second, then gone
  EXPECT_EQ(display.statuses[1].status, ShowStatus{});
  p.Pause(1000);
  EXPECT_EQ(display.deadlines.back(), kStart + 12s);

  display.at(12s + 100ms, UserRequest::Faster);
  display.at(12s + 200ms, UserRequest::Faster);
  p.Pause(1000);
  EXPECT_EQ(p.countLength(), 500us);
}

TEST_F(PacerTest, NothingTheUserDoesChangesTheCounts) {
  test::EventRecorder recorder;
  observers.add(&recorder);
  display.at(1ms, UserRequest::ToggleFreeze);
  display.at(3s, UserRequest::ToggleFreeze);
  display.at(4s, UserRequest::Slower);
  display.at(5s, UserRequest::EndPause);
  display.at(6s, UserRequest::SkipDemo);
  Pacer p = pacer(1ms);
  float last = 0;
  for (long n = 1; n <= 10; ++n) last = p.Pause(n * 1000);
  EXPECT_EQ(last, 10001.0f);
  EXPECT_EQ(recorder.pauses,
            (std::vector<long>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}));
}

// ---------------------------------------------------------------------------
// Clock reads: a pause whose deadline is behind the last reading needs none.

// A clock that moves on 1 us at every read, and counts them.
struct CountingClock {
  TimePoint time = kStart;
  int reads = 0;
  TimePoint read() {
    ++reads;
    return time += 1us;
  }
};

// A display that only answers: `request` at its `answerAt`-th call, None otherwise.
class AnsweringDisplay : public Display {
 public:
  explicit AnsweringDisplay(bool keys) : keys_(keys) {}
  int calls = 0;
  int answerAt = 0;
  UserRequest request = UserRequest::None;

  UserRequest waitUntil(TimePoint) override {
    return ++calls == answerAt ? request : UserRequest::None;
  }
  bool looksAtKeys() const override { return keys_; }
  void showFault(bool) override {}

 private:
  bool keys_;
};

class PacerReadsTest : public ::testing::Test {
 protected:
  Pacer pacer(nanoseconds countLength, Display& display) {
    return Pacer(countLength, display, observers, [this] { return clock.read(); });
  }

  CountingClock clock;
  Observers observers;
};

TEST_F(PacerReadsTest, PausesOfNoLengthReadTheClockOnceAndStillGiveTheKeysEveryPause) {
  for (const bool keys : {true, false}) {
    clock = {};
    AnsweringDisplay display(keys);
    Pacer p = pacer(0ns, display);
    for (int n = 0; n < 1000; ++n) p.Pause(n % 7);
    // Once, where the first deadline starts; it used to be once more at every pause.
    EXPECT_EQ(clock.reads, 1) << keys;
    // A display with keys is still asked at every pause; headless, at none.
    EXPECT_EQ(display.calls, keys ? 1000 : 0);
  }
}

TEST_F(PacerReadsTest, AKeyAtAPauseOfNoLengthAnswersAtThatPause) {
  AnsweringDisplay display(true);
  display.answerAt = 500;
  display.request = UserRequest::Quit;
  Pacer p = pacer(0ns, display);
  int pauses = 0;
  EXPECT_THROW(
      for (;;) {
        ++pauses;
        p.Pause(1000);
      },
      QuitRequested);
  EXPECT_EQ(pauses, 500);
}

TEST_F(PacerReadsTest, ADeadlineAheadOfTheLastReadingIsWaitedForAsBefore) {
  // The clock moves 1 us a read: pauses of 3 us lie ahead of every reading.
  for (const bool keys : {true, false}) {
    clock = {};
    AnsweringDisplay display(keys);
    Pacer p = pacer(1us, display);
    for (int n = 0; n < 10; ++n) p.Pause(3);
    EXPECT_EQ(display.calls, 30) << keys;          // each pause waited out, a microsecond a call
    EXPECT_EQ(clock.time, kStart + 31us) << keys;  // 30 us of pauses from the first reading
  }
}

TEST_F(PacerReadsTest, AfterALateStretchTheDeadlineStillCarriesOver) {
  // Late by 1 ms, short pauses add up to it before the pacer waits again.
  AnsweringDisplay display(false);
  Pacer p = pacer(1us, display);
  p.Pause(0);  // the first deadline: kStart + 1 us
  clock.time += 1ms;
  p.Pause(1000);  // to kStart + 1001 us: the clock is there (reads 1002 us)
  EXPECT_EQ(clock.reads, 2);
  for (int n = 0; n < 100; ++n) p.Pause(0);  // no time: no read
  EXPECT_EQ(clock.reads, 2);
  p.Pause(1);  // kStart + 1002 us: the last reading is there already
  EXPECT_EQ(clock.reads, 2);
  p.Pause(1);  // kStart + 1003 us: ahead of it
  EXPECT_EQ(clock.reads, 3);
  EXPECT_EQ(display.calls, 2);  // the two pauses ahead of a reading
}

// ---------------------------------------------------------------------------
// The rules every display shares.

TEST(UserRequests, TheShowsKeys) {
  using R = UserRequest;
  const std::pair<char, UserRequest> cases[] = {
      {' ', R::EndPause},     {'n', R::SkipDemo},     {'N', R::SkipDemo},
      {'q', R::Quit},         {'Q', R::Quit},         {'\x1b', R::Quit},
      {'+', R::Faster},       {'=', R::Faster},       {'-', R::Slower},
      {'p', R::ToggleFreeze}, {'P', R::ToggleFreeze}, {'b', R::PreviousDemo},
      {'B', R::PreviousDemo}, {'r', R::RestartDemo},  {'R', R::RestartDemo},
      {'a', R::None},         {'\r', R::None},        {'\0', R::None},
      {'_', R::None},         {'h', R::None},
  };
  for (const auto& [key, request] : cases) EXPECT_EQ(requestForKey(key), request) << int(key);
  EXPECT_EQ(requestForMoveKey(MoveKey::Right), R::SkipDemo);
  EXPECT_EQ(requestForMoveKey(MoveKey::Left), R::PreviousDemo);
  EXPECT_EQ(requestForMoveKey(MoveKey::Home), R::RestartShow);
  EXPECT_TRUE(repeatsWhenHeld(R::EndPause));
  EXPECT_TRUE(repeatsWhenHeld(R::Faster));
  EXPECT_TRUE(repeatsWhenHeld(R::Slower));
  EXPECT_FALSE(repeatsWhenHeld(R::SkipDemo));
  EXPECT_FALSE(repeatsWhenHeld(R::PreviousDemo));
  EXPECT_FALSE(repeatsWhenHeld(requestForDemo(3)));
  EXPECT_FALSE(repeatsWhenHeld(R::ToggleFreeze));
}

TEST(UserRequests, JumpsStayWithinThePartPlayed) {
  using R = UserRequest;
  struct Case {
    UserRequest request;
    int current, first, last;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {R::PreviousDemo, 5, 1, 7, 4},        {R::PreviousDemo, 1, 1, 7, 1},  // the first restarts
      {R::PreviousDemo, 3, 3, 7, 3},                                        // never before --from
      {R::RestartDemo, 5, 1, 7, 5},         {R::RestartShow, 5, 1, 7, 1},
      {R::RestartShow, 6, 3, 7, 3},         {requestForDemo(2), 5, 1, 7, 2},
      {requestForDemo(6), 2, 1, 7, 6},      {requestForDemo(7), 2, 1, 4, 4},  // past --to
      {requestForDemo(1), 5, 3, 7, 3},      {requestForDemo(0), 5, 1, 7, 1},
      {R::SkipDemo, 5, 1, 7, std::nullopt}, {R::Faster, 5, 1, 7, std::nullopt},
      {R::None, 5, 1, 7, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jumpTarget(c.request, c.current, c.first, c.last), c.expected)
        << static_cast<int>(c.request) << " at " << c.current;
  }
  EXPECT_EQ(requestedDemo(requestForDemo(4)), 4);
  EXPECT_EQ(requestedDemo(R::RestartShow), std::nullopt);
  EXPECT_EQ(requestedDemo(R::None), std::nullopt);
}

TEST(UserRequests, PaceDoublesAndHalvesWithinOneNanosecondAndOneSecond) {
  const UserRequest longer = UserRequest::Slower, shorter = UserRequest::Faster;
  struct Case {
    nanoseconds length;
    UserRequest request;
    nanoseconds expected;
  };
  const Case cases[] = {
      {1000ns, longer, 2000ns}, {1000ns, shorter, 500ns},
      {1ns, shorter, 1ns},      {3ns, shorter, 1ns},    // halving stops at 1 ns
      {800ms, longer, 1s},      {1s, longer, 1s},       // doubling stops at 1 s
      {0ns, longer, 1ns},       {0ns, shorter, 0ns},    // no waiting: + starts it, - leaves it
      {5s, longer, 5s},         {5s, shorter, 2500ms},  // beyond 1 s: only ever shorter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changedCountLength(c.length, c.request), c.expected)
        << c.length.count() << " ns, " << (c.request == longer ? "+" : "-");
  }
}

TEST(UserRequests, SpeedAsAFactorOfTheDefaultCount) {
  const std::pair<nanoseconds, const char*> cases[] = {
      {1000ns, "speed 1\u00d7"},      {500ns, "speed 2\u00d7"},
      {250ns, "speed 4\u00d7"},       {125ns, "speed 8\u00d7"},
      {62ns, "speed 16.13\u00d7"},    {1ns, "speed 1000\u00d7"},
      {3ns, "speed 333.33\u00d7"},    {667ns, "speed 1.5\u00d7"},
      {2000ns, "speed \u00bd\u00d7"}, {4000ns, "speed \u00bc\u00d7"},
      {8000ns, "speed \u215b\u00d7"}, {16000ns, "speed 1/16\u00d7"},
      {1s, "speed 1/1000000\u00d7"},  {3000ns, "speed 1/3\u00d7"},
      {1500ns, "speed 1/1.5\u00d7"},  {1001ns, "speed 1\u00d7"},
      {1999ns, "speed \u00bd\u00d7"}, {0ns, "speed \u221e\u00d7"},
  };
  for (const auto& [length, text] : cases) EXPECT_EQ(speedText(length), text) << length.count();
}

TEST(UserRequests, StatusInWords) {
  EXPECT_EQ(statusText({}), "");
  EXPECT_EQ(statusText({3, true, std::nullopt}), "frozen (P goes on)");
  EXPECT_EQ(statusText({3, false, 500ns}), "speed 2\u00d7");
  EXPECT_EQ(statusText({3, true, 2000ns}), "frozen (P goes on), speed \u00bd\u00d7");
}

}  // namespace
}  // namespace mg
