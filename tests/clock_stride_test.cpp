#include "web/clock_stride.h"

#include <gtest/gtest.h>

namespace mg {
namespace {

using std::chrono::microseconds;

// A clock that moves on by `step` at each reading, counting them.
struct SteppingClock {
  microseconds step;
  ShowClock::time_point now{};
  int readings = 0;
  ShowClock::time_point operator()() {
    ++readings;
    return now += step;
  }
};

// Calls until the stride reads the clock once more; how many calls that took.
int callsToNextReading(ClockStride& stride, SteppingClock& clock) {
  for (int calls = 1;; ++calls)
    if (stride.read(clock)) return calls;
}

TEST(ClockStride, ReadingsCloseTogetherAreSpreadOutUpToTheLargestStride) {
  ClockStride stride(microseconds(250), microseconds(1000));
  SteppingClock clock{microseconds(10)};
  // The first reading has nothing to compare with; each later one 10 us after the
  // one before doubles the stride: 1, 1, 2, 4, ... up to 64.
  EXPECT_EQ(callsToNextReading(stride, clock), 1);
  for (long expected : {1, 2, 4, 8, 16, 32, 64, 64, 64})
    EXPECT_EQ(callsToNextReading(stride, clock), expected);
  EXPECT_EQ(clock.readings, 10);
}

TEST(ClockStride, ReadingsFarApartHalveTheStrideDownToEveryCall) {
  ClockStride stride(microseconds(250), microseconds(1000));
  SteppingClock clock{microseconds(10)};
  for (int i = 0; i < 4; ++i) callsToNextReading(stride, clock);
  ASSERT_EQ(stride.stride(), 8);
  clock.step = microseconds(2000);
  for (long expected : {8, 4, 2, 1, 1}) EXPECT_EQ(callsToNextReading(stride, clock), expected);
  // Between the two limits the stride stays as it is.
  clock.step = microseconds(500);
  EXPECT_EQ(callsToNextReading(stride, clock), 1);
  EXPECT_EQ(stride.stride(), 1);
}

TEST(ClockStride, AReadingTakenElsewhereStartsTheCountAgain) {
  ClockStride stride(microseconds(250), microseconds(1000));
  SteppingClock clock{microseconds(10)};
  for (int i = 0; i < 3; ++i) callsToNextReading(stride, clock);
  ASSERT_EQ(stride.stride(), 4);
  EXPECT_FALSE(stride.read(clock));
  EXPECT_FALSE(stride.read(clock));
  stride.restart(clock.now);
  EXPECT_EQ(callsToNextReading(stride, clock), 4);
}

}  // namespace
}  // namespace mg
