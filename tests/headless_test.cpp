// The headless display: a wait, however short, ends only at its deadline, so that
// the pacer, which asks until the deadline has passed, never spins.
#include "display/headless.h"

#include <gtest/gtest.h>

#include <chrono>

namespace mg {
namespace {

using namespace std::chrono_literals;

TEST(HeadlessDisplay, AWaitShorterThanAMillisecondEndsAtItsDeadline) {
  HeadlessDisplay display;
  for (const auto wait : {1us, 50us, 300us, 900us}) {
    const ShowClock::time_point deadline = ShowClock::now() + wait;
    EXPECT_EQ(display.waitUntil(deadline), UserRequest::None);
    EXPECT_GE(ShowClock::now(), deadline) << wait.count() << " us given back early";
  }
  EXPECT_FALSE(display.looksAtKeys());
}

}  // namespace
}  // namespace mg
