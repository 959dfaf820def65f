// The waiting loop of the window and the terminal on a made-up clock: when it
// presents, when and how long it sleeps, how often it looks at events, and how it
// hands on what the user asked for. Every case runs at the window's and at the
// terminal's frame interval.
#include "display/frame_pacing.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "display/terminal/terminal_display_on.h"

namespace mg {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using TimePoint = ShowClock::time_point;

struct PacedDisplay {
  const char* name;
  nanoseconds frameInterval;
};

void PrintTo(const PacedDisplay& display, std::ostream* os) { *os << display.name; }

// A display whose clock moves only when it sleeps, presents or is told to.
class FakeDisplay : public WaitPort {
 public:
  TimePoint clock{};
  std::uint64_t picture = 1;
  RequestQueue requests;
  nanoseconds presentCost{0};
  std::vector<TimePoint> presents;
  std::vector<std::uint64_t> presentedPictures;
  std::vector<nanoseconds> eventWaits;
  std::vector<nanoseconds> sleeps;
  int polls = 0;
  // Events that arrive at a given time, while the window waits for events.
  std::multimap<TimePoint, std::function<void(FakeDisplay&)>> events;

  TimePoint now() override { return clock; }
  void pollEvents() override {
    ++polls;
    deliverUpTo(clock);
  }
  void waitForEvents(nanoseconds timeout) override {
    eventWaits.push_back(timeout);
    const TimePoint end = clock + timeout;
    if (!events.empty() && events.begin()->first <= end) {
      clock = std::max(clock, events.begin()->first);
      deliverUpTo(clock);
    } else {
      clock = end;
    }
  }
  void sleep(nanoseconds timeout) override {
    sleeps.push_back(timeout);
    clock += timeout;
  }
  UserRequest takeRequest() override { return requests.take(); }
  std::uint64_t generation() override { return picture; }
  void present() override {
    presents.push_back(clock);
    presentedPictures.push_back(picture);
    clock += presentCost;
  }

 private:
  void deliverUpTo(TimePoint t) {
    while (!events.empty() && events.begin()->first <= t) {
      auto event = events.begin()->second;
      events.erase(events.begin());
      event(*this);
    }
  }
};

// Runs `pauses` pauses of `length` with the deadline carried over, each after
// drawing one point that takes `drawTime`; returns the last deadline.
TimePoint runPointByPoint(FramePacing& pacing, FakeDisplay& window, int pauses, nanoseconds length,
                          nanoseconds drawTime) {
  TimePoint deadline = window.clock;
  for (int i = 0; i < pauses; ++i) {
    window.clock += drawTime;
    ++window.picture;
    deadline += length;
    pacing.waitUntil(deadline, window);
  }
  return deadline;
}

// Each case paces a fake display of its own at the display's frame interval.
class Pacing : public ::testing::TestWithParam<PacedDisplay> {
 protected:
  nanoseconds frame = GetParam().frameInterval;
  FakeDisplay window;
  FramePacing pacing{frame};
};

TEST_P(Pacing, PointByPointPresentsOncePerFrameAndKeepsTime) {
  window.presentCost = 300us;
  const TimePoint start = window.clock;
  const TimePoint last = runPointByPoint(pacing, window, 20001, 1ms, 20us);

  // Never two presents within one refresh, and none skipped for long.
  ASSERT_FALSE(window.presents.empty());
  for (std::size_t i = 1; i < window.presents.size(); ++i) {
    const nanoseconds gap = window.presents[i] - window.presents[i - 1];
    EXPECT_GE(gap, frame) << "present " << i;
    EXPECT_LT(gap, frame + 2ms) << "present " << i;
  }
  const double expectedPresents = double((last - start).count()) / frame.count();
  EXPECT_NEAR(double(window.presents.size()), expectedPresents, expectedPresents * 0.07);
  // The pauses keep their deadlines: the run ends on the last one, not later.
  EXPECT_EQ(window.clock, last);
  // A millisecond pause waits for events with a ~1 ms timeout or sleeps a fraction of one.
  for (nanoseconds wait : window.eventWaits) EXPECT_LE(wait, 1ms);
  for (nanoseconds sleep : window.sleeps) EXPECT_LT(sleep, 1ms);
  // Events are looked at about once a millisecond, so keys answer at once.
  EXPECT_GE(window.polls + int(window.eventWaits.size()), 20001 * 9 / 10);
}

TEST_P(Pacing, TinyPausesLookAtEventsAboutOnceAMillisecond) {
  const TimePoint start = window.clock;
  runPointByPoint(pacing, window, 10000, 10us, 1us);  // 100 ms in all
  const double milliseconds = double((window.clock - start).count()) / 1e6;
  EXPECT_NEAR(double(window.polls), milliseconds, 3.0);
  EXPECT_TRUE(window.eventWaits.empty());  // every wait is shorter than SDL can wait for events
  // One sleep a pause, split in two where a frame falls due inside it.
  EXPECT_GE(window.sleeps.size(), 10000u);
  EXPECT_LE(window.sleeps.size(), 10000u + window.presents.size());
}

TEST_P(Pacing, LongPauseShowsItsPictureAtOnceThenSleepsToTheDeadline) {
  pacing.presented(window.clock, window.picture);
  window.clock += 1s;  // the last present was long ago
  ++window.picture;    // the demonstration finished its figure
  const TimePoint start = window.clock;
  pacing.waitUntil(start + 10s, window);

  ASSERT_EQ(window.presents.size(), 1u);
  EXPECT_EQ(window.presents[0], start);
  ASSERT_EQ(window.eventWaits.size(), 1u);  // nothing new: one sleep to the deadline
  EXPECT_EQ(window.eventWaits[0], 10s);
  EXPECT_EQ(window.clock, start + 10s);
}

TEST_P(Pacing, LongPauseRightAfterAPresentShowsItsPictureOnTheNextFrame) {
  pacing.presented(window.clock, window.picture);
  const TimePoint lastPresent = window.clock;
  window.clock += 5ms;
  ++window.picture;
  const TimePoint start = window.clock;
  pacing.waitUntil(start + 3s, window);

  ASSERT_EQ(window.presents.size(), 1u);
  EXPECT_EQ(window.presents[0], lastPresent + frame);
  ASSERT_EQ(window.eventWaits.size(), 2u);
  EXPECT_EQ(window.eventWaits[0], lastPresent + frame - start);  // min(deadline, next frame) - now
  EXPECT_EQ(window.eventWaits[1], start + 3s - (lastPresent + frame));
}

TEST_P(Pacing, NothingChangedNothingPresented) {
  pacing.presented(window.clock, window.picture);
  window.clock += 1s;
  pacing.waitUntil(window.clock + 2s, window);
  pacing.waitUntil(window.clock + 5ms, window);
  EXPECT_TRUE(window.presents.empty());
  EXPECT_EQ(window.eventWaits, (std::vector<nanoseconds>{2s, 5ms}));
}

TEST_P(Pacing, ARedrawAskedForDuringAHoldIsPresentedOnce) {
  pacing.presented(window.clock, window.picture);
  const TimePoint start = window.clock + 1s;
  window.clock = start;
  // The window is uncovered 2 s into the hold.
  window.events.emplace(start + 2s, [](FakeDisplay& w) { ++w.picture; });
  pacing.waitUntil(start + 10s, window);
  ASSERT_EQ(window.presents.size(), 1u);
  EXPECT_EQ(window.presents[0], start + 2s);
  EXPECT_EQ(window.clock, start + 10s);
}

TEST_P(Pacing, UserEndingThePauseReturnsAtOnce) {
  pacing.presented(window.clock, window.picture);
  const TimePoint start = window.clock + 1s;
  window.clock = start;
  window.events.emplace(start + 1500ms,
                        [](FakeDisplay& w) { w.requests.push(UserRequest::EndPause); });
  EXPECT_EQ(pacing.waitUntil(start + 10s, window), UserRequest::EndPause);
  EXPECT_EQ(window.clock, start + 1500ms);
  EXPECT_EQ(window.eventWaits.size(), 1u);
  EXPECT_TRUE(window.sleeps.empty());
}

TEST_P(Pacing, RequestsThatCameTogetherAreHandedOnOneAtATimeWithoutWaiting) {
  pacing.presented(window.clock, window.picture);
  const TimePoint start = window.clock + 1s;
  window.clock = start;
  window.events.emplace(start + 200ms, [](FakeDisplay& w) {
    for (UserRequest r : {UserRequest::Slower, UserRequest::Slower, UserRequest::Faster})
      w.requests.push(r);
  });
  std::vector<UserRequest> got;
  for (int i = 0; i < 4; ++i) got.push_back(pacing.waitUntil(start + 1s, window));
  EXPECT_EQ(got, (std::vector<UserRequest>{UserRequest::Slower, UserRequest::Slower,
                                           UserRequest::Faster, UserRequest::None}));
  EXPECT_EQ(window.eventWaits, (std::vector<nanoseconds>{1s, 800ms}));
  EXPECT_EQ(window.clock, start + 1s);
}

TEST_P(Pacing, FrozenItBlocksOnEventsUntilARequestComes) {
  pacing.presented(window.clock, window.picture);
  ++window.picture;  // the picture as it was frozen, not yet shown
  const TimePoint start = window.clock + 5ms;
  window.clock = start;
  window.events.emplace(start + 60s,
                        [](FakeDisplay& w) { w.requests.push(UserRequest::ToggleFreeze); });
  EXPECT_EQ(pacing.waitUntil(TimePoint::max(), window), UserRequest::ToggleFreeze);
  EXPECT_EQ(window.clock, start + 60s);
  // The picture is shown once, then a minute passes in one wait for events: no
  // sleeping in small steps, no polling.
  EXPECT_EQ(window.presents.size(), 1u);
  ASSERT_EQ(window.eventWaits.size(), 2u);
  EXPECT_TRUE(window.sleeps.empty());
  EXPECT_LE(window.polls, 2);
}

TEST_P(Pacing, DeadlineAlreadyPassedReturnsWithoutSleeping) {
  pacing.presented(window.clock, window.picture);
  window.clock += 1s;
  ++window.picture;
  pacing.waitUntil(window.clock - 1ms, window);  // behind schedule: catch up
  EXPECT_EQ(window.presents.size(), 1u);         // still shows what is new, once a frame
  EXPECT_TRUE(window.eventWaits.empty());
  EXPECT_TRUE(window.sleeps.empty());
}

TEST_P(Pacing, NextWakeIsTheEarlierOfDeadlineAndNextFrame) {
  const TimePoint t0{};
  struct Case {
    const char* what;
    nanoseconds sinceLastPresent;
    nanoseconds untilDeadline;
    bool changed;
    nanoseconds expectedWait;
  };
  const Case cases[] = {
      {"changed, frame comes first", 4ms, 1s, true, frame - 4ms},
      {"changed, deadline comes first", 4ms, 2ms, true, 2ms},
      {"unchanged: sleep to the deadline", 4ms, 1s, false, 1s},
      {"changed, frame already due", frame + 4ms, 1s, true, 0ns},
  };
  for (const Case& c : cases) {
    FramePacing fresh(frame);
    fresh.presented(t0, 7);
    const TimePoint now = t0 + c.sinceLastPresent;
    const std::uint64_t picture = c.changed ? 8 : 7;
    EXPECT_EQ(fresh.nextWake(now, now + c.untilDeadline, picture) - now, c.expectedWait) << c.what;
    EXPECT_EQ(fresh.presentDue(now, picture), c.changed && c.sinceLastPresent >= frame) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, Pacing,
                         ::testing::Values(PacedDisplay{"Window", 16'666'667ns},
                                           PacedDisplay{"Terminal", kTerminalFrameInterval}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mg
