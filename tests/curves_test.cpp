// The sphere grid, the circle with its perpendicular and the Hilbert curve, watched
// through what they draw, print and pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "curves/circle_perpendicular.h"
#include "frame/demos.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

using test::DrawnLine;
using test::EventKind;
using test::PlottedPoint;
using test::PrintedItem;
using test::ShowRig;

// ---------------------------------------------------------------------------------
// Sphere grid

constexpr int kDotsPerRing = 101;

// The dot of ring `row` (row counter / 0.5) at column `column` (column counter / 0.5).
const PlottedPoint& SphereDot(const test::EventRecorder& r, int row, int column) {
  return r.points.at(static_cast<std::size_t>(row * kDotsPerRing + column));
}

TEST(SphereGrid, Plots31RingsOf101DotsAllOnTheScreen) {
  ShowRig rig;
  SphereGridDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  ASSERT_EQ(r.points.size(), 3131u);
  for (const PlottedPoint& p : r.points) ASSERT_TRUE(p.pixel.has_value()) << p.x << " " << p.y;
  EXPECT_TRUE(r.lines.empty());

  std::vector<long> expectedPauses(3131, 1000);
  expectedPauses.push_back(10000000);
  EXPECT_EQ(r.pauses, expectedPauses);
  EXPECT_EQ(rig.screen.mode(), 7);
  EXPECT_EQ(rig.screen.colour(), 10);
}

TEST(SphereGrid, ReferenceDots) {
  ShowRig rig;
  SphereGridDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  // Row counter 7.5, column counter 0: m = 1.570798, just past the equator.
  EXPECT_EQ(SphereDot(r, 15, 0).x, 1.0f);
  EXPECT_NEAR(SphereDot(r, 15, 0).y, -0.0000017f, 0.00000005f);
  // Row counter 7.5, column counter 12.5: N = 1.5707964.
  EXPECT_NEAR(SphereDot(r, 15, 25).x, -0.00000004f, 0.000000005f);
  EXPECT_EQ(SphereDot(r, 15, 25).y, -0.36338195f);
  // Row counter 5, column counter 10.
  EXPECT_EQ(SphereDot(r, 10, 20).x, 0.26761672f);
  EXPECT_EQ(SphereDot(r, 10, 20).y, 0.20070469f);

  // The top ring is a single spot at (0, 1), the bottom one within millionths of
  // (0, -1), and the last dot of a ring comes back onto its first.
  for (int column = 0; column < kDotsPerRing; ++column) {
    EXPECT_EQ(SphereDot(r, 0, column).x, 0.0f);
    EXPECT_EQ(SphereDot(r, 0, column).y, 1.0f);
    EXPECT_NEAR(SphereDot(r, 30, column).x, 0.0f, 0.00001f);
    EXPECT_NEAR(SphereDot(r, 30, column).y, -1.0f, 0.00001f);
  }
  for (int row = 0; row <= 30; ++row) {
    EXPECT_NEAR(SphereDot(r, row, 100).x, SphereDot(r, row, 0).x, 0.000001f);
    EXPECT_NEAR(SphereDot(r, row, 100).y, SphereDot(r, row, 0).y, 0.000001f);
  }
}

TEST(SphereGrid, RingColoursFollowTheLatitude) {
  ShowRig rig;
  SphereGridDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  // 15 for the headings, then one colour per ring: row counter / 1.5 rounded.
  const std::vector<int> expected{15, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4,  5,
                                  5,  5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10};
  EXPECT_EQ(r.colours, expected);
  for (int row = 0; row <= 30; ++row) {
    EXPECT_EQ(SphereDot(r, row, 0).colour, expected[static_cast<std::size_t>(row + 1)]);
    EXPECT_EQ(SphereDot(r, row, 100).colour, expected[static_cast<std::size_t>(row + 1)]);
  }
}

TEST(SphereGrid, HeadingsAtTheTopLeftTheSecondWrapping) {
  ShowRig rig;
  SphereGridDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  ASSERT_EQ(r.prints.size(), 2u);
  EXPECT_EQ(r.prints[0].row, 1);
  EXPECT_EQ(r.prints[0].column, 1);
  EXPECT_EQ(r.prints[0].text, "x = SIN(m) * COS(N)");
  EXPECT_EQ(r.prints[0].colour, 15);
  const std::string second = "Y = ((SIN(m)) * (((-1) + (2 / 3.141592654)) * ((SIN(N))))) + COS(m)";
  EXPECT_EQ(r.prints[1].row, 2);
  EXPECT_EQ(r.prints[1].column, 1);
  EXPECT_EQ(r.prints[1].text, second);
  EXPECT_EQ(r.prints[1].separator, Separator::NewLine);
  EXPECT_EQ(rig.screen.textRow(2), second.substr(0, 40));
  EXPECT_EQ(rig.screen.textRow(3).substr(0, 27), second.substr(40));
}

// ---------------------------------------------------------------------------------
// Circle and perpendicular

constexpr std::size_t kCirclePoints = 400;
constexpr std::size_t kLinePasses = 260;

TEST(CirclePerpendicular, PassCountsAndDriftingControlValues) {
  ShowRig rig;
  rig.numerics.setSeed(99);
  CirclePerpendicularDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  ASSERT_EQ(r.points.size(), kCirclePoints + 2 * kLinePasses);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_TRUE(r.colours.empty());
  for (const PlottedPoint& p : r.points) EXPECT_EQ(p.colour, 3);

  // The circle: an upper and a lower point per pass, left to right.
  for (std::size_t k = 0; k < kCirclePoints; k += 2) {
    EXPECT_EQ(r.points[k].x, r.points[k + 1].x);
    EXPECT_EQ(r.points[k].y, -r.points[k + 1].y);
    EXPECT_GE(r.points[k].y, 0.0f);
    if (k > 0) {
      EXPECT_GT(r.points[k].x, r.points[k - 2].x);
    }
  }
  EXPECT_EQ(r.points[0].x, -10.0f);
  EXPECT_EQ(r.points[0].y, 0.0f);
  EXPECT_EQ(r.points[1].y, 0.0f);
  EXPECT_EQ(r.points[2 * 100].x, 0.0000018626451f);  // x never takes the value 0
  EXPECT_EQ(r.points[kCirclePoints - 2].x, 9.9000034f);
  EXPECT_EQ(asSingle(Ext(9.9000034f) + 0.1f), 10.000004f);  // ends the loop

  // The two lines: a point of each per pass.
  for (std::size_t k = 0; k < kLinePasses; ++k) {
    EXPECT_EQ(r.points[kCirclePoints + 2 * k].x, r.points[kCirclePoints + 2 * k + 1].x);
  }
  EXPECT_EQ(r.points[kCirclePoints].x, -13.0f);
  EXPECT_EQ(r.points.back().x, 12.900027f);
  EXPECT_EQ(asSingle(Ext(12.900027f) + 0.1f), 13.000028f);  // ends the loop

  EXPECT_EQ(r.pauses, std::vector<long>{10000000});
  EXPECT_EQ(rig.screen.mode(), 1);
}

TEST(CirclePerpendicular, AngleComesFromTheReseedWithoutAdvancing) {
  ShowRig rig;  // 12:00:00.00: Timer 43200, reseeded with the Double 432
  rig.numerics.setSeed(0xABCD63);
  CirclePerpendicularDemo(rig.show);

  // 432 is 0x407B000000000000: bits 48 to 63 give 0x407B, bits 32 to 47 nothing.
  // Rnd(0) leaves the seed where the reseed put it.
  EXPECT_EQ(rig.numerics.seed(), 0x407B63u);
  EXPECT_EQ(rig.carry.degrees, asSingle(Ext(300.0f) * (Single(0x407B63) / 16777216.0f)));

  // What the next demonstration draws follows on from that seed.
  Numerics next;
  next.setSeed(0x407B63);
  const Single following = next.Rnd();
  EXPECT_EQ(rig.numerics.Rnd(), following);
}

TEST(CirclePerpendicular, PrintsTheAngleInTheSecondZoneThenTheFormula) {
  ShowRig rig;
  rig.numerics.setSeed(99);
  CirclePerpendicularDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  ASSERT_EQ(r.prints.size(), 3u);
  EXPECT_EQ(r.prints[0].row, 1);
  EXPECT_EQ(r.prints[0].column, 1);
  EXPECT_EQ(r.prints[0].text, "degrees =");
  EXPECT_EQ(r.prints[0].separator, Separator::Zone);
  EXPECT_EQ(r.prints[1].row, 1);
  EXPECT_EQ(r.prints[1].column, 15);
  EXPECT_EQ(r.prints[1].text, NumberText(rig.carry.degrees) + " ");
  EXPECT_EQ(r.prints[1].text, " 75.56482 ");
  EXPECT_EQ(r.prints[1].separator, Separator::NewLine);
  const std::string formula =
      "perpendicular = (-b / TAN(an)) + (10 * (1 / (COS((3.14159265 / 2) - (an)))))";
  EXPECT_EQ(r.prints[2].row, 2);
  EXPECT_EQ(r.prints[2].column, 1);
  EXPECT_EQ(r.prints[2].text, formula);
  for (const PrintedItem& p : r.prints) EXPECT_EQ(p.colour, 3);
  EXPECT_EQ(rig.screen.textRow(3).substr(0, 36), formula.substr(40));
}

TEST(CirclePerpendicular, TheLinesAreARadiusAndTheTangentAtItsEnd) {
  ShowRig rig;
  rig.numerics.setSeed(99);
  CirclePerpendicularDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  ASSERT_EQ(r.points.size(), kCirclePoints + 2 * kLinePasses);
  const double an = static_cast<double>(rig.carry.degrees) * 0.017453292500000002;
  for (std::size_t k = 0; k < kLinePasses; ++k) {
    const PlottedPoint& line = r.points[kCirclePoints + 2 * k];
    const PlottedPoint& perpendicular = r.points[kCirclePoints + 2 * k + 1];
    EXPECT_NEAR(line.y, line.x * std::tan(an), 1e-4);
    EXPECT_NEAR(perpendicular.x * std::cos(an) + perpendicular.y * std::sin(an), 10.0, 1e-4);
  }
}

// The angle and the lines for one state of the generator right after a reseed.
struct AngleRun {
  Single degrees = 0;
  bool seedKept = false;
  std::string fault;
};

// Runs the part after the circle for the generator states first, first + stride, ... on one show
// in mode 1 with the circle's window, clearing the screen between runs.
void RunAngleAndLines(std::vector<AngleRun>& runs, std::uint32_t first, std::uint32_t stride) {
  ShowRig rig;
  rig.stopObserving(rig.recorder);
  rig.screen.SetMode(1);
  rig.screen.SetWorldWindow(-22, 15, 22, -15);
  for (std::uint32_t bits = first; bits < runs.size(); bits += stride) {
    const std::uint32_t seed = bits << 8 | 99u;
    rig.screen.ClearScreen();
    rig.numerics.setSeed(seed);
    rig.carry.degrees = 0;
    AngleRun& run = runs[bits];
    try {
      drawAngleAndLines(rig.show);
    } catch (const Fault& f) {
      run.fault = f.what();
    }
    run.degrees = rig.carry.degrees;
    run.seedKept = rig.numerics.seed() == seed;
  }
}

// A reseed sets bits 8 to 23 of the generator and keeps bits 0 to 7, which the Rössler
// attractor leaves at 99: 65536 possible angles. Everything before the angle is the
// same for all of them, so only the part that depends on the generator is run for
// each, spread over the machine's cores.
TEST(CirclePerpendicular, EveryReseedGivesAnAngleInRangeAndNoFault) {
  constexpr std::uint32_t kReseeds = 65536;
  std::vector<AngleRun> runs(kReseeds);
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&runs, w, workers] { RunAngleAndLines(runs, w, workers); });
  }
  for (std::thread& thread : threads) thread.join();

  Single smallest = 1000;
  Single largest = -1;
  int failures = 0;
  for (std::uint32_t bits = 0; bits < kReseeds && failures < 10; ++bits) {
    const AngleRun& run = runs[bits];
    if (!run.fault.empty() || !run.seedKept) {
      ADD_FAILURE() << "reseed " << bits << ": " << run.fault
                    << (run.seedKept ? "" : " seed moved");
      ++failures;
    }
    smallest = std::min(smallest, run.degrees);
    largest = std::max(largest, run.degrees);
  }
  EXPECT_EQ(smallest, 0.0017702579f);
  EXPECT_EQ(largest, 299.99719f);
}

// ---------------------------------------------------------------------------------
// Hilbert curve

// Screens in the order cleared: the first clear comes before the mode is chosen, so
// iteration n is drawn on screen n + 1.
int ScreenOfIteration(int n) { return n + 1; }

std::vector<int> ColoursOf(const std::vector<DrawnLine>& lines) {
  std::vector<int> colours;
  for (const DrawnLine& line : lines) colours.push_back(line.colour);
  return colours;
}

TEST(HilbertCurve, SegmentsPerIteration) {
  ShowRig rig;
  HilbertCurveDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  EXPECT_EQ(r.clears, 6);
  EXPECT_TRUE(r.linesOfScreen(1).empty());
  int segments = 4;
  for (int n = 1; n <= 5; ++n, segments *= 4) {
    EXPECT_EQ(r.linesOfScreen(ScreenOfIteration(n)).size(), static_cast<std::size_t>(segments))
        << "iteration " << n;
  }
  EXPECT_TRUE(r.points.empty());
  EXPECT_EQ(rig.screen.mode(), 7);
}

TEST(HilbertCurve, ColoursOfIterationsOneToThree) {
  ShowRig rig;
  HilbertCurveDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  EXPECT_EQ(ColoursOf(r.linesOfScreen(ScreenOfIteration(1))), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(ColoursOf(r.linesOfScreen(ScreenOfIteration(2))),
            (std::vector<int>{5, 5, 5, 5, 6, 7, 8, 9, 5, 6, 7, 8, 4, 5, 6, 7}));
  const std::vector<int> firstHalf{1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7, 8, 8, 8};
  std::vector<int> third = firstHalf;
  third.insert(third.end(), firstHalf.begin(), firstHalf.end());
  for (int c : {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5}) third.push_back(c);
  for (int c : {2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5}) third.push_back(c);
  EXPECT_EQ(ColoursOf(r.linesOfScreen(ScreenOfIteration(3))), third);
}

TEST(HilbertCurve, RandomColoursDrawOncePerSegmentOfIterationsFourAndFive) {
  ShowRig rig;
  rig.numerics.setSeed(0x5A5A63);
  Numerics reference = rig.numerics;
  HilbertCurveDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  std::vector<int> expected;
  for (int k = 0; k < 256 + 1024; ++k) {
    expected.push_back(RoundToInteger(Ext(reference.Rnd()) * 10.0f));
  }
  std::vector<int> drawn = ColoursOf(r.linesOfScreen(ScreenOfIteration(4)));
  const std::vector<int> fifth = ColoursOf(r.linesOfScreen(ScreenOfIteration(5)));
  drawn.insert(drawn.end(), fifth.begin(), fifth.end());
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(rig.numerics.seed(), reference.seed());  // exactly 1280 draws
  for (int colour : drawn) {
    EXPECT_GE(colour, 0);
    EXPECT_LE(colour, 10);
  }
}

TEST(HilbertCurve, PointsOfIterationTwo) {
  ShowRig rig;
  HilbertCurveDemo(rig.show);
  const std::vector<DrawnLine> lines = rig.recorder.linesOfScreen(ScreenOfIteration(2));

  const std::vector<std::pair<Single, Single>> expected{
      {-0.75f, -0.75f}, {-0.25f, -0.75f}, {-0.25f, -0.25f}, {-0.75f, -0.25f},
      {-0.75f, 0.25f},  {-0.75f, 0.75f},  {-0.25f, 0.75f},  {-0.25f, 0.25f},
      {0.25f, 0.25f},   {0.25f, 0.75f},   {0.75f, 0.75f},   {0.75f, 0.25f},
      {0.75f, -0.25f},  {0.25f, -0.25f},  {0.25f, -0.75f},  {0.75f, -0.75f}};
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(std::make_pair(lines[k].x2, lines[k].y2), expected[k]) << "point " << k;
  }
}

// Iteration n visits the centre of every cell of a 2^n x 2^n grid once, in steps of
// one cell, from the lower left to the lower right; its first segment is a dot.
TEST(HilbertCurve, EveryIterationIsAHilbertCurve) {
  ShowRig rig;
  HilbertCurveDemo(rig.show);

  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE("iteration " + std::to_string(n));
    const std::vector<DrawnLine> lines = rig.recorder.linesOfScreen(ScreenOfIteration(n));
    ASSERT_EQ(lines.size(), std::size_t{1} << (2 * n));
    const Single half = std::ldexp(1.0f, -n);  // half a cell
    const Single cell = 2 * half;
    EXPECT_EQ(lines.front().x1, lines.front().x2);
    EXPECT_EQ(lines.front().y1, lines.front().y2);
    EXPECT_EQ(lines.front().x2, -1 + half);
    EXPECT_EQ(lines.front().y2, -1 + half);
    EXPECT_EQ(lines.back().x2, 1 - half);
    EXPECT_EQ(lines.back().y2, -1 + half);

    std::set<std::pair<Single, Single>> visited;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const DrawnLine& s = lines[k];
      visited.insert({s.x2, s.y2});
      const Single cellX = (s.x2 + 1 - half) / cell;
      const Single cellY = (s.y2 + 1 - half) / cell;
      EXPECT_EQ(cellX, std::floor(cellX));
      EXPECT_EQ(cellY, std::floor(cellY));
      if (k > 0) {
        EXPECT_EQ(s.x1, lines[k - 1].x2);
        EXPECT_EQ(s.y1, lines[k - 1].y2);
        EXPECT_EQ(std::fabs(s.x2 - s.x1) + std::fabs(s.y2 - s.y1), cell) << "segment " << k;
      }
    }
    EXPECT_EQ(visited.size(), lines.size());
  }
}

TEST(HilbertCurve, HeadingsAndTheirColours) {
  ShowRig rig;
  HilbertCurveDemo(rig.show);
  const test::EventRecorder& r = rig.recorder;

  ASSERT_EQ(r.prints.size(), 4u);
  const char* const headings[] = {"itration 2 to 17 by 4", "iteration 2 to 65 by 15",
                                  "iteration 2 to 257 by 63", "iteration 2 to 1025 by 255"};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(r.prints[k].text, headings[k]);
    EXPECT_EQ(r.prints[k].row, 1);
    EXPECT_EQ(r.prints[k].column, 1);
    EXPECT_EQ(r.prints[k].separator, Separator::NewLine);
  }
  EXPECT_EQ(r.prints[0].colour, 5);
  EXPECT_EQ(r.prints[1].colour, 7);
  EXPECT_EQ(r.prints[2].colour, 5);
  EXPECT_EQ(r.prints[3].colour, r.linesOfScreen(ScreenOfIteration(4)).back().colour);
}

TEST(HilbertCurve, PausesFollowTheSegments) {
  ShowRig rig;
  HilbertCurveDemo(rig.show);

  std::vector<std::string> expected;
  test::appendRepeated(expected, 2, {"cls"});
  test::appendRepeated(expected, 4, {"line", "pause 300000"});
  test::appendRepeated(expected, 1, {"pause 300000", "cls", "print", "pause 300000"});
  test::appendRepeated(expected, 16, {"line", "pause 300000"});
  test::appendRepeated(expected, 1, {"pause 300000", "cls", "print", "pause 300000"});
  test::appendRepeated(expected, 64, {"line"});
  test::appendRepeated(expected, 1, {"pause 300000", "cls", "print", "pause 300000"});
  test::appendRepeated(expected, 192, {"line"});
  test::appendRepeated(expected, 64, {"line", "pause 20"});
  test::appendRepeated(expected, 1, {"pause 300000", "cls", "print", "pause 300000"});
  test::appendRepeated(expected, 768, {"line"});
  test::appendRepeated(expected, 256, {"line", "pause 2000"});
  test::appendRepeated(expected, 1, {"pause 1000000"});
  EXPECT_EQ(
      rig.recorder.log({EventKind::Clear, EventKind::Line, EventKind::Print, EventKind::Pause}),
      expected);

  // LorenzDemo reads the counter of the last pause.
  EXPECT_EQ(rig.carry.pauseCounter, 1000001.0f);
}

}  // namespace
}  // namespace mg
