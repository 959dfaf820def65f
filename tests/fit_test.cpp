#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fit/det4.h"
#include "fit/five_point_fit.h"
#include "frame/demos.h"
#include "frame/show.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

using namespace fivepoint;

using test::EventKind;
using test::ShowRig;

// A screen as the fit leaves it: mode 1, 40 columns, the window (-10, 10)-(10, -10).
struct FitScreen {
  FitScreen() {
    screen.SetMode(1);
    screen.SetWorldWindow(-10, 10, 10, -10);
    screen.ClearScreen();
  }
  ShowRig rig;
  Screen& screen = rig.screen;
  const test::EventRecorder& rec = rig.recorder;
};

std::string row(const Screen& screen, int r) {
  std::string text = screen.textRow(r);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The polynomial at a whole x, carried in extended precision.
Ext valueAt(const FitCoefficients& a, int x) {
  const Ext X = x;
  return X * X * X * X * a.a4 + X * X * X * a.a3 + X * X * a.a2 + X * a.a1 + a.a0;
}

// --- Normal equations and cofactors -----------------------------------------

TEST(FitNormalEquations, PowerSumsAndMatrixAreExact) {
  const PowerSums S = powerSums();
  const Double expected[] = {5, 15, 55, 225, 979, 4425, 20515, 96825, 462979};
  for (int m = 0; m <= 8; ++m) EXPECT_EQ(S(m), expected[m]) << "S(" << m << ")";

  const Matrix5 A = normalMatrix(S);
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(A(r, c), expected[r + c - 2]) << r << "," << c;
  }
}

TEST(FitNormalEquations, MinorsAndDeterminant) {
  const Cofactors k = cofactorsOf(normalMatrix(powerSums()));
  EXPECT_EQ(k.M1, 20818944);
  EXPECT_EQ(k.M2, 38016000);
  EXPECT_EQ(k.M3, 22498560);
  EXPECT_EQ(k.M4, 5322240);
  EXPECT_EQ(k.M5, 435456);
  EXPECT_EQ(k.P1, 5.0 * 20818944);
  EXPECT_EQ(k.P5, 979.0 * 435456);
  EXPECT_EQ(k.D, 82944);  // 288 squared
}

TEST(FitNormalEquations, CofactorsFormTheAdjugate) {
  // A times the transposed cofactor matrix is D times the identity: every one of the
  // 25 cofactors is in its place with its sign. The products are whole numbers
  // below 2^64, exact in extended precision.
  const Matrix5 A = normalMatrix(powerSums());
  const Cofactors k = cofactorsOf(A);
  for (int i = 1; i <= 5; ++i) {
    for (int c = 1; c <= 5; ++c) {
      Ext sum = 0;
      for (int r = 1; r <= 5; ++r) sum = sum + Ext(A(r, i)) * k.C(r, c);
      EXPECT_EQ(asDouble(sum), i == c ? 82944.0 : 0.0)
          << "column " << i << " against cofactors of " << c;
    }
  }
}

// --- Det4 ----------------------------------------------------------------------

TEST(FitDet4, DeterminantsOfWholeNumberMatrices) {
  struct Case {
    const char* name;
    Double rows[4][4];
    Double det;
  };
  const Case cases[] = {
      {"identity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1},
      {"two rows swapped", {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, -1},
      {"reversed rows", {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}, 1},
      {"upper triangular", {{2, 7, -3, 5}, {0, 3, 1, 8}, {0, 0, -4, 6}, {0, 0, 0, 5}}, -120},
      {"singular", {{1, 2, 3, 4}, {2, 4, 6, 8}, {5, 1, 0, 2}, {7, 3, 1, 1}}, 0},
      {"general", {{2, -1, 0, 3}, {1, 4, -2, 0}, {0, 3, 5, -1}, {2, 0, 1, 1}}, -95},
  };
  for (const Case& c : cases) EXPECT_EQ(Det4(Matrix4(c.rows)), c.det) << c.name;
}

TEST(FitDet4, PartialProductsAreStoredAsDoubles) {
  // Only row 1 counts (the rest of column 1 is zero). Its 3 x 3 minor is
  // (2^27 + 1)(2^27 - 1) - 2 (2^53 - 1) = 1, but the first partial product,
  // 2^54 - 1, is stored as the Double 2^54, so the fixed order gives 2.
  const Double a = 134217729;         // 2^27 + 1
  const Double c = 134217727;         // 2^27 - 1
  const Double b = 9007199254740991;  // 2^53 - 1
  const Matrix4 B{{{1, 0, 0, 0}, {0, 1, -2, 0}, {0, 0, a, b}, {0, 1, 0, c}}};
  EXPECT_EQ(Det4(B), 2);
}

TEST(FitDet4, RowTermsAreGroupedInPairs) {
  // The row terms are 1, 0, 2^64 and 2^64: (E1 - E2) + (E3 - E4) keeps the 1 that
  // a running sum from left to right would lose against 2^64.
  const Double X = 4294967296;  // 2^32
  const Matrix4 B{{{1, 0, -X, X}, {0, 1, 0, 0}, {X, 0, 1, 0}, {X, 0, 0, 1}}};
  EXPECT_EQ(Det4(B), 1);
}

// --- Coefficients ----------------------------------------------------------------

TEST(FitCoefficients, EqualOrdinatesGiveAConstant) {
  for (const Single v : {0.0f, 1.0f, 7.5f, 9.999999f, 0.3f}) {
    const FitCoefficients a = solveFit({v, v, v, v, v});
    EXPECT_NEAR(a.a0, v, 1e-12) << v;
    EXPECT_NEAR(a.a1, 0, 1e-12) << v;
    EXPECT_NEAR(a.a2, 0, 1e-12) << v;
    EXPECT_NEAR(a.a3, 0, 1e-12) << v;
    EXPECT_NEAR(a.a4, 0, 1e-12) << v;
  }
}

TEST(FitCoefficients, OrdinatesOnALineGiveItsSlope) {
  const FitCoefficients a = solveFit({1, 2, 3, 4, 5});
  EXPECT_NEAR(a.a0, 0, 1e-12);
  EXPECT_NEAR(a.a1, 1, 1e-12);
  EXPECT_NEAR(a.a2, 0, 1e-12);
  EXPECT_NEAR(a.a3, 0, 1e-12);
  EXPECT_NEAR(a.a4, 0, 1e-12);
}

// Every value the reseed can give the generator: it sets bits 8 to 23 of the seed,
// while bits 0 to 7 are what the earlier demonstrations' draws left (those bits of
// the generator depend only on themselves, and the reseeds keep them).
TEST(FitCoefficients, CurvePassesThroughThePointsForEveryReseed) {
  Numerics numerics([] { return TimeOfDay{}; });
  const int drawsBefore = 20001 + 1280;  // the Rossler attractor and the Hilbert curve
  for (int i = 0; i < drawsBefore; ++i) numerics.Rnd();
  const std::uint32_t lowBits = numerics.seed() & 0xFF;

  // The Double coefficients carry the rounding of b1 .. b5 through the inverse of
  // the normal matrix: the polynomial misses by up to about 1.2e-12 in the worst case.
  const Ext tolerance = 1e-11;
  for (std::uint32_t high = 0; high < 65536; ++high) {
    numerics.setSeed(high << 8 | lowBits);
    const Ordinates y = drawOrdinates(numerics);
    const FitCoefficients a = solveFit(y);
    const Double ordinates[] = {y.y1, y.y2, y.y3, y.y4, y.y5};
    for (int k = 1; k <= 5; ++k) {
      const Double yk = ordinates[k - 1];
      const Ext miss = Abs(valueAt(a, k) - yk);
      // The curve's Single value there is the ordinate itself; for the Double y1,
      // one of the two Singles nearest it (the other one when y1 is a tie).
      const Single Y = curveValue(k, a);
      const Double halfUnit = (std::nextafter(static_cast<Single>(yk), 20.0f) -
                               static_cast<Double>(static_cast<Single>(yk))) /
                              2;
      const bool onCurve = k == 1 ? std::fabs(Y - yk) <= halfUnit : Y == static_cast<Single>(yk);
      if (miss > tolerance || !onCurve) {
        ADD_FAILURE() << "seed bits " << high << ": y" << k << " = " << yk
                      << ", polynomial misses by " << asDouble(miss) << ", curve value " << Y;
        return;
      }
    }
    // The curve's ends evaluate without a fault.
    (void)curveValue(-10.0, a);
    (void)curveValue(9.950000297278166, a);
  }
}

// --- The curve -------------------------------------------------------------------

TEST(FitCurve, FourHundredDotsThatPassOverThePoints) {
  const Ordinates y{7.055475115776062, 5.33424f, 5.795186f, 2.895625f, 3.019264f};
  const FitCoefficients a = solveFit(y);
  FitScreen s;
  plotFittedCurve(s.screen, a);

  const auto& dots = s.rec.points;
  ASSERT_EQ(dots.size(), 400u);
  EXPECT_EQ(dots.front().x, -10.0f);
  EXPECT_EQ(dots.back().x, static_cast<Single>(9.950000297278166));
  for (const auto& dot : dots) EXPECT_NE(dot.x, 10.0f);

  // The dots at x = 1 to 5 are the 221st, 241st, ... 301st, a little right of the
  // whole numbers; there the curve is at the ordinates within its slope's reach.
  const Double abscissae[] = {1.0000001639127731, 2.000000178813934, 3.0000001937150955,
                              4.000000208616257, 5.000000223517418};
  const Double ordinates[] = {y.y1, y.y2, y.y3, y.y4, y.y5};
  for (int k = 1; k <= 5; ++k) {
    const auto& dot = dots[220 + 20 * (k - 1)];
    EXPECT_EQ(dot.x, static_cast<Single>(abscissae[k - 1])) << k;
    EXPECT_EQ(dot.y, curveValue(abscissae[k - 1], a)) << k;
    EXPECT_NEAR(dot.y, ordinates[k - 1], 1e-5) << k;
  }
}

// --- Printing --------------------------------------------------------------------

TEST(FitEquation, ItemsRunOnWithoutPlusSigns) {
  FitScreen s;
  printEquation(s.screen, {-3, 1.25, 0, 2, -0.5});
  EXPECT_EQ(row(s.screen, 1), "-.5 x^4 2 x^3 0 x^2 1.25 x-3");
  EXPECT_EQ(s.screen.textRow(1).substr(0, 29), "-.5 x^4 2 x^3 0 x^2 1.25 x-3 ");
  EXPECT_EQ(s.screen.cursor().row, 2);
  EXPECT_EQ(s.screen.cursor().column, 1);

  const char* texts[] = {"-.5 ", "x^4", " 2 ", "x^3", " 0 ", "x^2", " 1.25 ", "x", "-3 "};
  ASSERT_EQ(s.rec.prints.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(s.rec.prints[i].text, texts[i]);
    EXPECT_EQ(s.rec.prints[i].separator, i < 8 ? Separator::Semicolon : Separator::NewLine);
  }
}

TEST(FitEquation, SixteenDigitCoefficientsTakeFourRows) {
  FitScreen s;
  printEquation(s.screen, {-1.234567890123456, 1.0 / 3, -2.718281828459045, 7.055475115776062,
                           3.141592653589793});
  EXPECT_EQ(row(s.screen, 1), " 3.141592653589793 x^4");
  EXPECT_EQ(row(s.screen, 2), " 7.055475115776062 x^3");
  EXPECT_EQ(row(s.screen, 3), "-2.718281828459045 x^2");
  EXPECT_EQ(row(s.screen, 4), " .3333333333333333 x-1.234567890123456");
  EXPECT_EQ(s.screen.cursor().row, 5);
}

// --- The whole demonstration -----------------------------------------------------

TEST(FivePointFitDemo, DrawsPrintsAndPausesInOrder) {
  ShowRig rig;
  const test::EventRecorder& rec = rig.recorder;

  FivePointFitDemo(rig.show);

  // Clear, mode 1, window, clear; five ordinates, two axes, five points, pause;
  // 400 dots, the heading and the nine items of the equation, pause.
  std::vector<std::string> order{"cls", "mode 1", "window", "cls"};
  test::appendRepeated(order, 5, {"print"});
  test::appendRepeated(order, 2, {"line"});
  test::appendRepeated(order, 5, {"point"});
  test::appendRepeated(order, 1, {"pause 1000000"});
  test::appendRepeated(order, 400, {"point"});
  test::appendRepeated(order, 10, {"print"});
  test::appendRepeated(order, 1, {"pause 2000000"});
  EXPECT_EQ(rec.log({EventKind::Clear, EventKind::Mode, EventKind::Window, EventKind::Point,
                     EventKind::Line, EventKind::Print, EventKind::Pause}),
            order);
  EXPECT_EQ(rec.modes, std::vector<int>{1});
  EXPECT_EQ(rec.windows, (std::vector<std::array<Single, 4>>{{-10.0f, 10.0f, 10.0f, -10.0f}}));
  EXPECT_EQ(rec.pauses, (std::vector<long>{1000000, 2000000}));
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0].ends(), (std::array<Single, 4>{-10, 0, 10, 0}));
  EXPECT_EQ(rec.lines[1].ends(), (std::array<Single, 4>{0, 10, 0, -10}));

  // At 12:00:00.00 the reseed is from 43200 / 100 = 432; the five ordinates are ten
  // times the next five values, the first kept as a Double.
  Numerics expected;
  expected.Randomize(432.0);
  const Single r[] = {expected.Rnd(), expected.Rnd(), expected.Rnd(), expected.Rnd(),
                      expected.Rnd()};
  EXPECT_EQ(rig.numerics.seed(), expected.seed()) << "five values drawn";
  const Double y1 = static_cast<Double>(r[0]) * 10;  // exact: r is a multiple of 2^-24
  EXPECT_EQ(rec.prints[0].text, NumberText(y1) + " ");
  for (int k = 2; k <= 5; ++k) {
    const Single yk = static_cast<Single>(static_cast<Double>(r[k - 1]) * 10);
    EXPECT_EQ(rec.prints[k - 1].text, NumberText(yk) + " ") << "y" << k;
    EXPECT_EQ(rec.points[k - 1].x, static_cast<Single>(k));
    EXPECT_EQ(rec.points[k - 1].y, yk);
  }
  EXPECT_EQ(rec.points[0].y, static_cast<Single>(y1));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rec.prints[i].separator, i < 4 ? Separator::Zone : Separator::NewLine);
  }

  // A 16-digit y1 fills 19 of the 40 columns, so its zone starts a new line: y2 and
  // y3 share the second row, y4 and y5 the third, and the heading starts the fourth.
  const int places[][2] = {{1, 1}, {2, 1}, {2, 15}, {3, 1}, {3, 15}, {4, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rec.prints[i].row, places[i][0]) << "item " << i;
    EXPECT_EQ(rec.prints[i].column, places[i][1]) << "item " << i;
  }
  EXPECT_EQ(rec.prints[5].text, "Equation of line fitting these five plots is");
  EXPECT_EQ(rec.prints[5].separator, Separator::NewLine);
  EXPECT_EQ(row(rig.screen, 5), "s is");
}

}  // namespace
}  // namespace mg
