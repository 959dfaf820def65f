#include "frame/pause.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/event_recorder.h"

namespace mg {
namespace {

using namespace std::chrono_literals;

// Remembers every deadline it was asked to wait for, and can act like a user.
class ScriptedDisplay : public Display {
 public:
  void waitUntil(ShowClock::time_point deadline, Pacer& pacer) override {
    deadlines.push_back(deadline);
    if (action) action(pacer);
  }
  void showFault(bool) override {}

  std::vector<ShowClock::time_point> deadlines;
  std::function<void(Pacer&)> action;
};

TEST(Pacer, DeadlinesCarryOverFromPauseToPause) {
  ScriptedDisplay display;
  Observers observers;
  Pacer pacer(1000ns, display, observers);
  EXPECT_EQ(pacer.Pause(20), 21.0f);
  EXPECT_EQ(pacer.Pause(10000000), 10000001.0f);
  pacer.Pause(1000);
  ASSERT_EQ(display.deadlines.size(), 3u);
  EXPECT_EQ(display.deadlines[1] - display.deadlines[0], 10000000 * 1000ns);
  EXPECT_EQ(display.deadlines[2] - display.deadlines[1], 1000 * 1000ns);
}

TEST(Pacer, ZeroCountLengthNeverWaitsButStillCounts) {
  ScriptedDisplay display;
  Observers observers;
  test::EventRecorder recorder;
  observers.add(&recorder);
  Pacer pacer(0ns, display, observers);
  pacer.Pause(300000);
  pacer.Pause(20);
  EXPECT_TRUE(display.deadlines.empty());
  EXPECT_EQ(recorder.pauses, (std::vector<long>{300000, 20}));
}

TEST(Pacer, SkippingRunsTheRestOfADemonstrationWithoutWaiting) {
  ScriptedDisplay display;
  display.action = [](Pacer& pacer) { pacer.skipToNextDemo(); };
  Observers observers;
  test::EventRecorder recorder;
  observers.add(&recorder);
  Pacer pacer(1000ns, display, observers);
  pacer.Pause(1000);
  pacer.Pause(1000);
  pacer.Pause(1000);
  EXPECT_EQ(display.deadlines.size(), 1u);
  EXPECT_EQ(recorder.pauses.size(), 3u);  // every pause still happens, with its count
  pacer.startDemo();
  display.action = nullptr;
  pacer.Pause(1000);
  EXPECT_EQ(display.deadlines.size(), 2u);
}

TEST(Pacer, AnEndedPauseTimesTheNextOneFromNow) {
  ScriptedDisplay display;
  display.action = [](Pacer& pacer) { pacer.endCurrentPause(); };
  Observers observers;
  Pacer pacer(1s, display, observers);
  pacer.Pause(3600);  // an hour, ended at once
  const auto before = ShowClock::now();
  pacer.Pause(1);
  ASSERT_EQ(display.deadlines.size(), 2u);
  EXPECT_LT(display.deadlines[1], before + 2s);
}

TEST(Pacer, QuitLeavesThePause) {
  ScriptedDisplay display;
  display.action = [](Pacer& pacer) { pacer.quit(); };
  Observers observers;
  Pacer pacer(1000ns, display, observers);
  EXPECT_THROW(pacer.Pause(1000), QuitRequested);
}

}  // namespace
}  // namespace mg
