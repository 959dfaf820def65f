#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "demos/demos.h"
#include "eigen/cubic_refit.h"
#include "eigen/det3.h"
#include "eigen/eigenvector_table.h"
#include "eigen/matrix_eigen.h"
#include "eigen/qr_iteration.h"
#include "frame/show.h"
#include "numbers/numerics.h"
#include "tests/support/faults.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

Matrix3 Transpose(const Matrix3& m) {
  Matrix3 t;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) t(r, c) = m(c, r);
  return t;
}

// A = P diag(1, 2, 4) P^-1 with P = [[2,1,1],[1,2,1],[1,1,2]]: eigenvectors (2,1,1),
// (1,2,1) and (1,1,2), all entries exact in binary.
const Matrix3 kRealEigenvalues{{{0, 0, 2}, {-1.25, 1.75, 1.75}, {-1.75, -0.75, 5.25}}};
// A = P B P^-1 with the same P and B = [[1,-2,0],[2,1,0],[0,0,3]]: eigenvalues 3 and
// 1 +- 2i; the eigenvector of 3 is (1,1,2).
const Matrix3 kComplexPair{{{3, -4, 2}, {3, -2, 1}, {1, -3, 4}}};

Numerics ClockAtNoon() {
  return Numerics([] { return TimeOfDay{12, 0, 0, 0}; });
}

// ---------------------------------------------------------------------------
// Det3 and the refit's minors

TEST(Det3, StoresEachTermBeforeTheSum) {
  // t1 = (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60 is stored as 1 + 2^-29, then t3 = -1
  // cancels the 1: the stored term leaves 2^-29, the exact determinant 2^-29 + 2^-60.
  const Double e = std::ldexp(1.0, -30);
  const Matrix3 b{{{1 + e, 0, 1}, {0, 1, 0}, {1, 0, 1 + e}}};
  EXPECT_EQ(Det3(b), std::ldexp(1.0, -29));
}

TEST(Det3, KeepsItsOwnOrderApartFromTheRefitMinors) {
  // The refit's first-column expansion of B is Det3's first-row expansion of B's
  // transpose, term by term; on random matrices the two orders differ in the last
  // digits now and then.
  Numerics numerics = ClockAtNoon();
  int differing = 0;
  for (int i = 0; i < 1000; ++i) {
    Matrix3 b = drawMatrix(numerics);
    b(1, 1) = asDouble(Ext(b(1, 1)) - 3.3);  // make the terms cancel a little
    EXPECT_EQ(MinorValue(b), Det3(Transpose(b)));
    if (MinorValue(b) != Det3(b)) ++differing;
  }
  EXPECT_GT(differing, 0);
}

TEST(CharPoly, IsTheDeterminantOfAMinusX) {
  EXPECT_EQ(CharPoly(kRealEigenvalues, 1), 0);
  EXPECT_EQ(CharPoly(kRealEigenvalues, 2), 0);
  EXPECT_EQ(CharPoly(kRealEigenvalues, 4), 0);
  EXPECT_EQ(CharPoly(kRealEigenvalues, 0), 8);
  EXPECT_EQ(CharPoly(kRealEigenvalues, 5), -4 * 3 * 1);
}

// ---------------------------------------------------------------------------
// QrIteration

TEST(QrIteration, SettlesOnRealEigenvaluesAndStopsByTheThreshold) {
  const QrResult qr = QrIteration(kRealEigenvalues);
  EXPECT_TRUE(qr.byThreshold);
  EXPECT_EQ(qr.n, 100);
  EXPECT_LT(qr.updates, 99);
  EXPECT_NEAR(qr.lambda1, 1, 1e-12);
  EXPECT_NEAR(qr.lambda2, 2, 1e-12);
  EXPECT_EQ(qr.lambda3, 4);  // the shifted eigenvalue, to the last digit
}

TEST(QrIteration, RunsAllNinetyNineUpdatesOnAComplexPair) {
  const QrResult qr = QrIteration(kComplexPair);
  EXPECT_FALSE(qr.byThreshold);
  EXPECT_EQ(qr.updates, 99);
  EXPECT_EQ(qr.n, 99);
  // One estimate is the real eigenvalue 3; the other two are the diagonal of the
  // 2 x 2 block of the pair, whose mean is the pair's real part 1.
  const std::array<Double, 3> lambda{qr.lambda1, qr.lambda2, qr.lambda3};
  int real = -1;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(lambda[i] - 3) < 1e-9) real = i;
  ASSERT_GE(real, 0) << lambda[0] << " " << lambda[1] << " " << lambda[2];
  EXPECT_NEAR(lambda[0] + lambda[1] + lambda[2] - lambda[real], 2, 1e-9);
}

TEST(QrIteration, AFirstPassOnASingularShiftUpdatesNothing) {
  // w33 = 3 is an eigenvalue and the third column is e3 * 3: s3 is zero at once, so
  // the loop stops before the first update and the estimates are still zero.
  const Matrix3 a{{{1, 2, 0}, {3, 4, 0}, {5, 6, 3}}};
  const QrResult qr = QrIteration(a);
  EXPECT_TRUE(qr.byThreshold);
  EXPECT_EQ(qr.updates, 0);
  EXPECT_EQ(qr.lambda1, 0);
  EXPECT_EQ(qr.lambda2, 0);
  EXPECT_EQ(qr.lambda3, 0);
}

TEST(QrIteration, AZeroNormIsADivisionByZero) {
  // First column (w33, 0, 0): s1 = 0 and r11 = 0.
  EXPECT_THAT(
      [] {
        QrIteration(Matrix3{{{1, 2, 3}, {0, 4, 5}, {0, 6, 1}}});
      },
      test::FaultsWith(kDivisionByZero));
  // mu = 0, s1 = (2, 0, 0) and s2 = (4, 0, 0): s2 - r12*q1 = 0 and r22 = 0.
  EXPECT_THAT(
      [] {
        QrIteration(Matrix3{{{2, 4, 3}, {0, 0, 5}, {0, 0, 0}}});
      },
      test::FaultsWith(kDivisionByZero));
}

// ---------------------------------------------------------------------------
// EigenvectorTable

TEST(EigenvectorTable, HoldsTheEigenvectorsScaledToAThirdEntryOfOne) {
  const QrResult qr = QrIteration(kRealEigenvalues);
  const EigenvectorTable table = eigenvectorsOf(kRealEigenvalues, qr);
  EXPECT_EQ(table.f, 9);
  const auto& t = table.t;
  // Columns of P over their third entries: (2,1,1), (1,2,1), (1,1,2)/2.
  const std::array<Double, 10> expected{0, 2, 1, 1, 1, 2, 1, 0.5, 0.5, 1};
  for (int i = 1; i <= 9; ++i) EXPECT_NEAR(t[i], expected[i], 1e-12) << "t" << i;
  // The third row is 1 in every column, up to rounding.
  EXPECT_NEAR(t[3], 1, 1e-13);
  EXPECT_NEAR(t[6], 1, 1e-13);
  EXPECT_NEAR(t[9], 1, 1e-15);
}

TEST(EigenvectorTable, RoundsEachQuotientBeforeTheScale) {
  // B = diag(2 - lambda, 3 - lambda, 1 - lambda + c): the third entry is
  // (C33 / d) * c with C33 = (2 - lambda)(3 - lambda). Stored first, the quotient
  // gives ...1094 (printed .2635393390297109); kept extended it would give
  // 0.263539339029711.
  EigenvectorTable table;
  appendEigenvector(table, Matrix3{{{2, 0, 0}, {0, 3, 0}, {0, 0, 5}}}, 4.0685);
  EXPECT_EQ(table.t[3], 0.26353933902971094);
  EXPECT_EQ(NumberText(table.t[3]), " .2635393390297109");
  EXPECT_EQ(table.t[1], 0);
  EXPECT_EQ(table.t[2], 0);
}

TEST(EigenvectorTable, AZeroDeterminantIsADivisionByZero) {
  // A = 0 and lambda = 0: B = diag(0, 0, c).
  EigenvectorTable table;
  EXPECT_THAT([&] { appendEigenvector(table, Matrix3{}, 0); }, test::FaultsWith(kDivisionByZero));
}

// ---------------------------------------------------------------------------
// CubicRefit

TEST(CubicRefit, NormalMatrixAndItsDeterminantAreFixed) {
  const CubicFit fit = CubicRefit({});
  const std::array<Double, 7> sums{0, 75, 1375, 28125, 611875, 13828125, 320546875};
  for (int m = 1; m <= 6; ++m) EXPECT_EQ(fit.S[m], sums[m]) << "S" << m;
  EXPECT_EQ(fit.N(1, 1), 5);
  EXPECT_EQ(fit.N(1, 4), 28125);
  EXPECT_EQ(fit.N(4, 4), 320546875);
  EXPECT_EQ(fit.D, 2460937500000);
  // G is the inverse of N.
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      Ext sum = 0;
      for (int k = 1; k <= 4; ++k) sum = sum + Ext(fit.G(i, k)) * fit.N(k, j);
      EXPECT_NEAR(asDouble(sum), i == j ? 1 : 0, 1e-9) << i << "," << j;
    }
}

TEST(CubicRefit, ReproducesTheCharacteristicPolynomial) {
  Numerics numerics = ClockAtNoon();
  for (const Matrix3& a : {kRealEigenvalues, kComplexPair, drawMatrix(numerics)}) {
    const std::array<Double, 6> y = sampleCharPoly(a);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(y[k], CharPoly(a, 5.0 * k)) << "y" << k;
    const CubicFit fit = CubicRefit(y);
    const Double trace = a(1, 1) + a(2, 2) + a(3, 3);
    const Double minors = (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) +
                          (a(1, 1) * a(3, 3) - a(1, 3) * a(3, 1)) +
                          (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2));
    EXPECT_NEAR(fit.c3, -1, 1e-12);
    EXPECT_NEAR(fit.c2, trace, 1e-9);
    EXPECT_NEAR(fit.c1, -minors, 1e-8);
    EXPECT_NEAR(fit.c0, Det3(a), 1e-6);
  }
}

// ---------------------------------------------------------------------------
// The draws

TEST(DrawMatrix, FillsColumnByColumn) {
  Numerics numerics = ClockAtNoon();
  Numerics reference = ClockAtNoon();
  const Matrix3 a = drawMatrix(numerics);
  std::array<Double, 9> draws;
  for (Double& d : draws) d = static_cast<Double>(reference.Rnd()) * 10;
  EXPECT_EQ(a(1, 1), draws[0]);
  EXPECT_EQ(a(2, 1), draws[1]);
  EXPECT_EQ(a(3, 1), draws[2]);
  EXPECT_EQ(a(1, 2), draws[3]);
  EXPECT_EQ(a(3, 3), draws[8]);
  EXPECT_EQ(numerics.seed(), reference.seed());
}

// ---------------------------------------------------------------------------
// Every seed the reseed can give

// The low byte of the seed when the demonstration reseeds: a Randomize keeps bits 0
// to 7, and the low byte of each advance depends only on the low byte before, so
// only the count of the draws before matters (Rossler 20001, Hilbert 1280, the fit
// 5, Lorenz 18998).
std::uint32_t LowByteAtReseed() {
  Numerics numerics = ClockAtNoon();
  for (int i = 0; i < 20001 + 1280 + 5 + 18998; ++i) numerics.Rnd();
  return numerics.seed() & 0xFF;
}

bool Finite(const QrResult& qr, const EigenvectorTable& table, const CubicFit& fit) {
  bool finite = std::isfinite(qr.lambda1) && std::isfinite(qr.lambda2) &&
                std::isfinite(qr.lambda3) && std::isfinite(fit.c0) && std::isfinite(fit.c1) &&
                std::isfinite(fit.c2) && std::isfinite(fit.c3);
  for (Double t : table.t) finite = finite && std::isfinite(t);
  return finite;
}

// How the arithmetic of one seed ended.
struct SweepCounts {
  int byThreshold = 0;
  int byBound = 0;
  int faulted = 0;
  int notFinite = 0;
  int foreignFaults = 0;    // a Fault whose message is not one of the program's three
  int shortOfTheBound = 0;  // ended without the threshold before the 99th update
};

void SweepSeed(Numerics& numerics, std::uint32_t seed, SweepCounts& counts) {
  numerics.setSeed(seed);
  try {
    const Matrix3 a = drawMatrix(numerics);
    const QrResult qr = QrIteration(a);
    const EigenvectorTable table = eigenvectorsOf(a, qr);
    const CubicFit fit = CubicRefit(sampleCharPoly(a));
    if (!Finite(qr, table, fit)) ++counts.notFinite;
    if (qr.byThreshold) {
      ++counts.byThreshold;
    } else {
      ++counts.byBound;
      if (qr.updates != 99) ++counts.shortOfTheBound;
    }
  } catch (const Fault& fault) {
    const std::string message = fault.what();
    if (message != kDivisionByZero && message != kOverflow && message != kIllegalFunctionCall)
      ++counts.foreignFaults;
    ++counts.faulted;
  }
}

TEST(MatrixEigenSweep, EverySeedEndsOrFaultsWithTheProgramsOwnMessage) {
  const std::uint32_t low = LowByteAtReseed();
  EXPECT_EQ(low, 220u);
  // The 65536 seeds in interleaved shares, one worker each; counts are added after.
  const unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<SweepCounts> shares(workers);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      Numerics numerics = ClockAtNoon();
      for (std::uint32_t v = w; v < 65536; v += workers)
        SweepSeed(numerics, v << 8 | low, shares[w]);
    });
  }
  for (std::thread& t : threads) t.join();
  SweepCounts total;
  for (const SweepCounts& s : shares) {
    total.byThreshold += s.byThreshold;
    total.byBound += s.byBound;
    total.faulted += s.faulted;
    total.notFinite += s.notFinite;
    total.foreignFaults += s.foreignFaults;
    total.shortOfTheBound += s.shortOfTheBound;
  }
  std::cout << "low byte " << low << ": seeds ending by the threshold " << total.byThreshold
            << ", after the 99th update " << total.byBound << ", with a fault " << total.faulted
            << "\n";
  RecordProperty("byThreshold", total.byThreshold);
  RecordProperty("byBound", total.byBound);
  RecordProperty("faulted", total.faulted);
  EXPECT_EQ(total.byThreshold + total.byBound + total.faulted, 65536);
  EXPECT_EQ(total.notFinite, 0);
  EXPECT_EQ(total.foreignFaults, 0);
  EXPECT_EQ(total.shortOfTheBound, 0);
}

// ---------------------------------------------------------------------------
// The whole demonstration on the screen

// The demonstration run once from a fresh show at noon.
struct DemoRun {
  test::ShowRig rig;
  const test::EventRecorder& rec = rig.recorder;

  DemoRun() { MatrixEigenDemo(rig.show); }
};

TEST(MatrixEigenDemo, ScreensPausesAndColours) {
  DemoRun run;
  const auto& rec = run.rec;
  EXPECT_EQ(rec.modes, (std::vector<int>{7, 2, 0, 7}));
  EXPECT_EQ(rec.pauses, (std::vector<long>{3000000, 100000, 2000000, 5000000, 2000, 1000}));
  ASSERT_EQ(rec.windows.size(), 2u);
  EXPECT_EQ(rec.windows[0], (std::array<Single, 4>{-1000, 1000, 1000, -1000}));
  EXPECT_EQ(rec.windows[1], (std::array<Single, 4>{-20, 35, 20, -20}));
  ASSERT_EQ(rec.colours.size(), 1003u);
  EXPECT_EQ(rec.colours.front(), 7);
  EXPECT_EQ(rec.colours[1], 7);
  EXPECT_EQ(rec.colours.back(), 7);
  for (std::size_t i = 2; i < 1002; ++i) {
    EXPECT_GE(rec.colours[i], 0);
    EXPECT_LE(rec.colours[i], 10);
  }
  // The axes, after the first curve.
  ASSERT_EQ(rec.lines.size(), 2u);
  EXPECT_EQ(rec.lines[0].ends(), (std::array<Single, 4>{0, 1000, 0, -1000}));
  EXPECT_EQ(rec.lines[1].ends(), (std::array<Single, 4>{-100, 0, 100, 0}));
  const std::vector<std::string> drawn = rec.log({test::EventKind::Point, test::EventKind::Line});
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "line") - drawn.begin(), 250)
      << "points before the first line";
  // One Randomize from the clock minus 100, then nine draws and one per dot.
  Numerics reference = ClockAtNoon();
  reference.Randomize(43100.0);
  for (int i = 0; i < 1009; ++i) reference.Rnd();
  EXPECT_EQ(run.rig.numerics.seed(), reference.seed());
}

TEST(MatrixEigenDemo, PlotsTwoHundredFiftyThenAThousandPointsShortOfTwentyFive) {
  DemoRun run;
  const auto& points = run.rec.points;
  ASSERT_EQ(points.size(), 1250u);
  EXPECT_EQ(points.front().x, -25);
  EXPECT_EQ(points[249].x, asSingle(24.800000742077827));
  EXPECT_EQ(points[250].x, -25);
  EXPECT_EQ(points.back().x, asSingle(24.950000744313002));
  for (const auto& p : points) EXPECT_LT(p.x, 25);
  for (std::size_t i = 0; i < 250; ++i) EXPECT_EQ(points[i].colour, 7);
  for (std::size_t i = 0; i < 1000; ++i) EXPECT_EQ(points[250 + i].colour, run.rec.colours[2 + i]);
}

std::string Number(Double v) { return NumberText(v) + " "; }

TEST(MatrixEigenDemo, PrintsEveryItemInItsOrderAndWithItsSeparator) {
  DemoRun run;
  // The same arithmetic, from the same reseed.
  Numerics numerics = ClockAtNoon();
  numerics.Randomize(43100.0);
  const Matrix3 a = drawMatrix(numerics);
  const QrResult qr = QrIteration(a);
  const EigenvectorTable table = eigenvectorsOf(a, qr);
  const CubicFit fit = CubicRefit(sampleCharPoly(a));
  const auto& t = table.t;

  using S = Separator;
  std::vector<std::pair<std::string, Separator>> expected = {
      {"THIS PROGRAM TAKES A RANDOM 3 X 3 MATRIX AND CALCULATES", S::NewLine},
      {"THE EIGENVALUES AND EIGENVECTORS FOR THE MATRIX. IT THEN", S::NewLine},
      {"PLOTS ON A GRAPH THE CHARACTERISTIC   ", S::NewLine},
      {"EQUATION. THEN IT", S::NewLine},
      {"TAKES SAMPLES AND REPLOTS AN EQUATION IN TERMS OF X OVER THE", S::NewLine},
      {"CHARACTERISTIC PLOT.", S::NewLine},
      {"matrix is", S::NewLine}};
  auto row = [&](Double p, Double q, Double r) {
    expected.push_back({Number(p), S::Zone});
    expected.push_back({Number(q), S::Zone});
    expected.push_back({Number(r), S::NewLine});
  };
  row(a(1, 1), a(1, 2), a(1, 3));
  row(a(2, 1), a(2, 2), a(2, 3));
  row(a(3, 1), a(3, 2), a(3, 3));
  expected.push_back({"eigenvalues are", S::NewLine});
  row(qr.lambda1, qr.lambda2, qr.lambda3);
  expected.push_back({"eigenvectors are", S::NewLine});
  expected.push_back({"EIGENVECTORS BY COLUMN AND EIGENVALUE", S::NewLine});
  row(t[1], t[4], t[7]);
  row(t[2], t[5], t[8]);
  row(t[3], t[6], t[9]);
  expected.insert(expected.end(), {{Number(fit.c3), S::Zone},
                                   {"x^3+", S::Zone},
                                   {Number(fit.c2), S::Semicolon},
                                   {"x^2+", S::Semicolon},
                                   {Number(fit.c1), S::Semicolon},
                                   {"x+", S::Semicolon},
                                   {Number(fit.c0), S::NewLine},
                                   {"again", S::Zone}});
  for (Double e : {a(1, 1), a(1, 2), a(1, 3), a(2, 1), a(2, 2), a(2, 3), a(3, 1), a(3, 2)})
    expected.push_back({Number(e), S::Zone});
  expected.push_back({Number(a(3, 3)), S::NewLine});

  const auto& prints = run.rec.prints;
  ASSERT_EQ(prints.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(prints[i].text, expected[i].first) << "item " << i;
    EXPECT_EQ(prints[i].separator, expected[i].second) << "item " << i;
  }
  // In the 40 columns of mode 7 the first, second and fifth heading lines run on to
  // the next row; the third, blanks and all, fits on one.
  const std::array<int, 6> headingRows{1, 3, 5, 6, 7, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(prints[i].row, headingRows[i]) << "heading " << i;
  // Text mode from "matrix is" on, with 80 columns: each row of three numbers on one line.
  EXPECT_EQ(prints[6].row, 1);
  for (std::size_t i = 7; i < 16; ++i) EXPECT_EQ(prints[i].row, 2 + static_cast<int>(i - 7) / 3);
  // The equation starts at the top left of the picture.
  EXPECT_EQ(prints[31].row, 1);
  EXPECT_EQ(prints[31].column, 1);
}

}  // namespace
}  // namespace mg
