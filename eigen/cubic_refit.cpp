/*
 * Fits a cubic to five samples by building the normal equations and multiplying their right-hand
 * side by an explicit inverse. CubicRefit fills the fields of one CubicFit in order, since each
 * stage reads the ones before: x, S, N and b, then D, G and the coefficients. Sums are carried in
 * Ext and rounded where they are stored, so regrouping a sum can change the last digits.
 */
#include "eigen/cubic_refit.h"

#include "numbers/numerics.h"

namespace mg {
namespace {

Double minorValueOf(const Matrix4& n, int row, int column);
Ext powerSum(const std::array<Double, 6>& x, Double m);
Ext weightedSum(const std::array<Double, 6>& x, Double m, const std::array<Double, 6>& y);

}  // namespace

CubicFit CubicRefit(const std::array<Double, 6>& y) {
  CubicFit fit;
  auto& x = fit.x;
  x = {0, 5, 10, 15, 20, 25};

  auto& S = fit.S;
  S[1] = asDouble(Ext(x[1]) + x[2] + x[3] + x[4] + x[5]);
  // For example, S[2] = 25 + 100 + 225 + 400 + 625 = 1375.
  for (int m = 2; m <= 6; ++m) S[m] = asDouble(powerSum(x, m));

  auto& N = fit.N;
  // S[0] is not filled, so the corner, where r + c - 2 is 0, takes the number of samples directly.
  // The last entry, N(4, 4), reads S[6].
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) N(r, c) = (r + c == 2) ? 5.0 : S[r + c - 2];

  auto& b = fit.b;
  b[1] = asDouble(Ext(y[1]) + y[2] + y[3] + y[4] + y[5]);
  b[2] = asDouble(Ext(x[1]) * y[1] + Ext(x[2]) * y[2] + Ext(x[3]) * y[3] + Ext(x[4]) * y[4] +
                  Ext(x[5]) * y[5]);
  b[3] = asDouble(weightedSum(x, 2.0, y));
  b[4] = asDouble(weightedSum(x, 3.0, y));

  // Expansion along the first column, each product stored before the sum.
  const Double p1 = asDouble(Ext(N(1, 1)) * minorValueOf(N, 1, 1));
  const Double p2 = asDouble(Ext(N(2, 1)) * minorValueOf(N, 2, 1));
  const Double p3 = asDouble(Ext(N(3, 1)) * minorValueOf(N, 3, 1));
  const Double p4 = asDouble(Ext(N(4, 1)) * minorValueOf(N, 4, 1));
  // The cofactor signs of rows 2 and 4 are applied here, as p2 and p4 hold unsigned products.
  fit.D = asDouble((Ext(p1) - p2) + (Ext(p3) - p4));

  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 4; ++j) {
      // Row and column are swapped because the inverse is the transposed cofactor matrix over D:
      // G(1, 2) comes from the minor without row 2 and column 1, negated since 1 + 2 is odd.
      const Double minor = minorValueOf(N, j, i);
      const Ext signedMinor = (i + j) % 2 == 0 ? Ext(minor) : -Ext(minor);
      fit.G(i, j) = asDouble(signedMinor / fit.D);
    }
  }

  const auto& G = fit.G;
  auto coefficient = [&](int i) {
    return asDouble(Ext(G(i, 1)) * b[1] + Ext(G(i, 2)) * b[2] + Ext(G(i, 3)) * b[3] +
                    Ext(G(i, 4)) * b[4]);
  };
  fit.c0 = coefficient(1);
  fit.c1 = coefficient(2);
  fit.c2 = coefficient(3);
  fit.c3 = coefficient(4);
  return fit;
}

Double MinorValue(const Matrix3& m) {
  const Double t1 = asDouble((Ext(m(2, 2)) * m(3, 3) - Ext(m(3, 2)) * m(2, 3)) * m(1, 1));
  const Double t2 = asDouble((Ext(m(1, 2)) * m(3, 3) - Ext(m(3, 2)) * m(1, 3)) * m(2, 1));
  const Double t3 = asDouble((Ext(m(1, 2)) * m(2, 3) - Ext(m(2, 2)) * m(1, 3)) * m(3, 1));
  return asDouble(Ext(t1) - t2 + t3);
}

namespace {

// The value of the minor of N without row `row` and column `column`.
Double minorValueOf(const Matrix4& n, int row, int column) {
  return MinorValue(WithoutRowAndColumn(n, row, column));
}

// Sum over k = 1..5 of xk^m * yk, or of xk^m alone; left to right.
Ext powerSum(const std::array<Double, 6>& x, Double m) {
  return Power(x[1], m) + Power(x[2], m) + Power(x[3], m) + Power(x[4], m) + Power(x[5], m);
}

Ext weightedSum(const std::array<Double, 6>& x, Double m, const std::array<Double, 6>& y) {
  return Power(x[1], m) * y[1] + Power(x[2], m) * y[2] + Power(x[3], m) * y[3] +
         Power(x[4], m) * y[4] + Power(x[5], m) * y[5];
}

}  // namespace

}  // namespace mg
