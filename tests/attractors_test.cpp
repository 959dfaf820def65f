#include <gtest/gtest.h>

#include "frame/demos.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

using test::ShowRig;

// The time loops of both attractors, run by the demonstrations themselves: each pass
// plots one point and pauses 1000 counts. The Single sum of the rounded step decides
// the pass count: 18998 for the Lorenz system, not the 19001 that exact steps of
// 100 / 19000 would make.
TEST(Attractors, TimeLoopsMakeTheirPassCounts) {
  struct Case {
    const char* name;
    void (*demo)(Show&);
    Single span;
    Double steps;
    long passes;
    // The loop's control value on its last pass and after it, one rounded step on.
    Single last, after;
  };
  const Case cases[] = {{"Rossler", RosslerDemo, 550, 20000, 20001, 550.9786987f, 551.0062256f},
                        {"Lorenz", LorenzDemo, 100, 19000, 18998, 100.9969330f, 101.0021973f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRig rig;
    rig.carry.pauseCounter = 1000001;  // as the Hilbert curve leaves it for the Lorenz system
    c.demo(rig.show);
    EXPECT_EQ(rig.recorder.points.size(), static_cast<std::size_t>(c.passes));
    EXPECT_EQ(rig.recorder.pauses, std::vector<long>(c.passes, 1000));

    // The last pass is the last one that stays within Start + Span.
    const Single limit = asSingle(Ext(1.0f) + c.span);
    const Single step = asSingle(Ext(c.span) / c.steps);
    EXPECT_LE(c.last, limit);
    EXPECT_EQ(asSingle(Ext(c.last) + step), c.after);
    EXPECT_GT(c.after, limit);
  }
}

TEST(Rossler, DrawsItsPointsInsideTheWindowInRandomColours) {
  ShowRig rig;
  RosslerDemo(rig.show);
  const auto& points = rig.recorder.points;
  ASSERT_EQ(points.size(), 20001u);
  EXPECT_EQ(points[0].x, 0.0f);
  EXPECT_EQ(points[0].y, 0.0055f);
  const std::vector<int> firstColours(rig.recorder.colours.begin(),
                                      rig.recorder.colours.begin() + 5);
  EXPECT_EQ(firstColours, (std::vector<int>{7, 5, 6, 3, 3}));
  for (const auto& p : points) {
    EXPECT_TRUE(p.pixel.has_value()) << p.x << " " << p.y;
    EXPECT_GE(p.colour, 0);
    EXPECT_LE(p.colour, 10);
  }
  EXPECT_EQ(rig.recorder.pauses, std::vector<long>(20001, 1000));
  EXPECT_EQ(rig.numerics.seed() & 0xFF, 99u);  // the low byte that later reseeds keep
  ASSERT_EQ(rig.recorder.prints.size(), 3u);
  EXPECT_EQ(rig.recorder.prints[2].text, "D3 = 1 / 5 + Z * (x - 5.7)");
  EXPECT_EQ(rig.recorder.prints[2].row, 3);
  EXPECT_EQ(rig.screen.colour(), rig.recorder.colours.back());
}

TEST(Lorenz, StepsFromFiveFiveFiveAndDropsPointsBelowTheWindow) {
  ShowRig rig;
  rig.carry.pauseCounter = 1000001;
  rig.numerics.setSeed(0x123463);
  const std::uint32_t seedBefore = rig.numerics.seed();
  LorenzDemo(rig.show);

  const auto& points = rig.recorder.points;
  ASSERT_EQ(points.size(), 18998u);
  EXPECT_EQ(points[0].x, 5.0f);
  EXPECT_EQ(points[0].y, 5.6052632f);
  // Below the bottom edge by more than half a pixel (1 / 2.65 of a unit) is off the
  // screen; closer than that still rounds onto the last row.
  long below = 0;
  for (const auto& p : points) {
    if (p.y < -25.19f) {
      ++below;
      EXPECT_FALSE(p.pixel.has_value()) << p.y;
    } else if (p.y < -25) {
      ASSERT_TRUE(p.pixel.has_value()) << p.y;
      EXPECT_EQ(p.pixel->row, 199) << p.y;
    }
  }
  EXPECT_GT(below, 0);

  // The generator advanced once per step.
  Numerics reference;
  reference.setSeed(seedBefore);
  for (int i = 0; i < 18998; ++i) reference.Rnd();
  EXPECT_EQ(rig.numerics.seed(), reference.seed());
  EXPECT_EQ(rig.recorder.colours.size(), 18998u);
}

TEST(Lorenz, TakesItsRandomArgumentFromTheCarriedPauseCounter) {
  // With the counter still zero, Rnd would return the same value every step.
  ShowRig rig;
  rig.carry.pauseCounter = 0;
  LorenzDemo(rig.show);
  EXPECT_EQ(rig.numerics.seed(), Numerics::kInitialSeed);
}

}  // namespace
}  // namespace mg
