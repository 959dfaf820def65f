// The window's pacing on a made-up clock: when it presents, when and how long it
// sleeps, and how often it looks at events.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "display/window/frame_pacing.h"

namespace mg {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using TimePoint = ShowClock::time_point;

constexpr nanoseconds kFrame = 16'666'667ns;  // 60 Hz

// A window whose clock moves only when it sleeps, presents or is told to.
class FakeWindow : public WaitPort {
 public:
  TimePoint clock{};
  std::uint64_t picture = 1;
  bool stop = false;
  nanoseconds presentCost{0};
  std::vector<TimePoint> presents;
  std::vector<std::uint64_t> presentedPictures;
  std::vector<nanoseconds> eventWaits;
  std::vector<nanoseconds> sleeps;
  int polls = 0;
  // Events that arrive at a given time, while the window waits for events.
  std::multimap<TimePoint, std::function<void(FakeWindow&)>> events;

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
  bool stopWaiting() override { return stop; }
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
TimePoint runPointByPoint(FramePacing& pacing, FakeWindow& window, int pauses, nanoseconds length,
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

TEST(WindowPacing, PointByPointPresentsOncePerFrameAndKeepsTime) {
  FakeWindow window;
  window.presentCost = 300us;
  FramePacing pacing(kFrame);
  const TimePoint start = window.clock;
  const TimePoint last = runPointByPoint(pacing, window, 20001, 1ms, 20us);

  // Never two presents within one refresh, and none skipped for long.
  ASSERT_FALSE(window.presents.empty());
  for (std::size_t i = 1; i < window.presents.size(); ++i) {
    const nanoseconds gap = window.presents[i] - window.presents[i - 1];
    EXPECT_GE(gap, kFrame) << "present " << i;
    EXPECT_LT(gap, kFrame + 2ms) << "present " << i;
  }
  const double expectedPresents = double((last - start).count()) / kFrame.count();
  EXPECT_NEAR(double(window.presents.size()), expectedPresents, expectedPresents * 0.07);
  // The pauses keep their deadlines: the run ends on the last one, not later.
  EXPECT_EQ(window.clock, last);
  // A millisecond pause waits for events with a ~1 ms timeout or sleeps a fraction of one.
  for (nanoseconds wait : window.eventWaits) EXPECT_LE(wait, 1ms);
  for (nanoseconds sleep : window.sleeps) EXPECT_LT(sleep, 1ms);
  // Events are looked at about once a millisecond, so keys answer at once.
  EXPECT_GE(window.polls + int(window.eventWaits.size()), 20001 * 9 / 10);
}

TEST(WindowPacing, TinyPausesLookAtEventsAboutOnceAMillisecond) {
  FakeWindow window;
  FramePacing pacing(kFrame);
  const TimePoint start = window.clock;
  runPointByPoint(pacing, window, 10000, 10us, 1us);  // 100 ms in all
  const double milliseconds = double((window.clock - start).count()) / 1e6;
  EXPECT_NEAR(double(window.polls), milliseconds, 3.0);
  EXPECT_TRUE(window.eventWaits.empty());  // every wait is shorter than SDL can wait for events
  // One sleep a pause, split in two where a frame falls due inside it.
  EXPECT_GE(window.sleeps.size(), 10000u);
  EXPECT_LE(window.sleeps.size(), 10000u + window.presents.size());
}

TEST(WindowPacing, LongPauseShowsItsPictureAtOnceThenSleepsToTheDeadline) {
  FakeWindow window;
  FramePacing pacing(kFrame);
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

TEST(WindowPacing, LongPauseRightAfterAPresentShowsItsPictureOnTheNextFrame) {
  FakeWindow window;
  FramePacing pacing(kFrame);
  pacing.presented(window.clock, window.picture);
  const TimePoint lastPresent = window.clock;
  window.clock += 5ms;
  ++window.picture;
  const TimePoint start = window.clock;
  pacing.waitUntil(start + 3s, window);

  ASSERT_EQ(window.presents.size(), 1u);
  EXPECT_EQ(window.presents[0], lastPresent + kFrame);
  ASSERT_EQ(window.eventWaits.size(), 2u);
  EXPECT_EQ(window.eventWaits[0], lastPresent + kFrame - start);  // min(deadline, next frame) - now
  EXPECT_EQ(window.eventWaits[1], start + 3s - (lastPresent + kFrame));
}

TEST(WindowPacing, NothingChangedNothingPresented) {
  FakeWindow window;
  FramePacing pacing(kFrame);
  pacing.presented(window.clock, window.picture);
  window.clock += 1s;
  pacing.waitUntil(window.clock + 2s, window);
  pacing.waitUntil(window.clock + 5ms, window);
  EXPECT_TRUE(window.presents.empty());
  EXPECT_EQ(window.eventWaits, (std::vector<nanoseconds>{2s, 5ms}));
}

TEST(WindowPacing, ARedrawAskedForDuringAHoldIsPresentedOnce) {
  FakeWindow window;
  FramePacing pacing(kFrame);
  pacing.presented(window.clock, window.picture);
  const TimePoint start = window.clock + 1s;
  window.clock = start;
  // The window is uncovered 2 s into the hold.
  window.events.emplace(start + 2s, [](FakeWindow& w) { ++w.picture; });
  pacing.waitUntil(start + 10s, window);
  ASSERT_EQ(window.presents.size(), 1u);
  EXPECT_EQ(window.presents[0], start + 2s);
  EXPECT_EQ(window.clock, start + 10s);
}

TEST(WindowPacing, UserEndingThePauseReturnsAtOnce) {
  FakeWindow window;
  FramePacing pacing(kFrame);
  pacing.presented(window.clock, window.picture);
  const TimePoint start = window.clock + 1s;
  window.clock = start;
  window.events.emplace(start + 1500ms, [](FakeWindow& w) { w.stop = true; });
  pacing.waitUntil(start + 10s, window);
  EXPECT_EQ(window.clock, start + 1500ms);
  EXPECT_EQ(window.eventWaits.size(), 1u);
  EXPECT_TRUE(window.sleeps.empty());
}

TEST(WindowPacing, DeadlineAlreadyPassedReturnsWithoutSleeping) {
  FakeWindow window;
  FramePacing pacing(kFrame);
  pacing.presented(window.clock, window.picture);
  window.clock += 1s;
  ++window.picture;
  pacing.waitUntil(window.clock - 1ms, window);  // behind schedule: catch up
  EXPECT_EQ(window.presents.size(), 1u);         // still shows what is new, once a frame
  EXPECT_TRUE(window.eventWaits.empty());
  EXPECT_TRUE(window.sleeps.empty());
}

TEST(WindowPacing, NextWakeIsTheEarlierOfDeadlineAndNextFrame) {
  const TimePoint t0{};
  struct Case {
    const char* what;
    nanoseconds sinceLastPresent;
    nanoseconds untilDeadline;
    bool changed;
    nanoseconds expectedWait;
  };
  const Case cases[] = {
      {"changed, frame comes first", 4ms, 1s, true, kFrame - 4ms},
      {"changed, deadline comes first", 4ms, 2ms, true, 2ms},
      {"unchanged: sleep to the deadline", 4ms, 1s, false, 1s},
      {"changed, frame already due", 20ms, 1s, true, 0ns},
  };
  for (const Case& c : cases) {
    FramePacing pacing(kFrame);
    pacing.presented(t0, 7);
    const TimePoint now = t0 + c.sinceLastPresent;
    const std::uint64_t picture = c.changed ? 8 : 7;
    EXPECT_EQ(pacing.nextWake(now, now + c.untilDeadline, picture) - now, c.expectedWait) << c.what;
    EXPECT_EQ(pacing.presentDue(now, picture), c.changed && c.sinceLastPresent >= kFrame) << c.what;
  }
}

}  // namespace
}  // namespace mg
