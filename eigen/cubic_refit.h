// The least-squares cubic through five samples at x = 5, 10, 15, 20, 25, from the
// 4 x 4 normal equations solved with the inverse formed from cofactors.
#pragma once

#include <array>

#include "numbers/arith.h"
#include "screen/matrix.h"

namespace mg {

struct CubicFit {
  std::array<Double, 6> x{};              // x[1..5] = 5, 10, 15, 20, 25
  std::array<Double, 7> S{};              // power sums S[1..6]; S0 is the constant 5
  Matrix4 N{};                            // the normal matrix, N(r, c) = S(r + c - 2)
  std::array<Double, 5> b{};              // right-hand side b[1..4]
  Double D = 0;                           // det N
  Matrix4 G{};                            // the inverse of N
  Double c0 = 0, c1 = 0, c2 = 0, c3 = 0;  // c3*x^3 + c2*x^2 + c1*x + c0
};

// The value of a 3 x 3 minor of N, expanded along its first column:
// t1 = (m22*m33 - m32*m23)*m11, t2 = (m12*m33 - m32*m13)*m21 and
// t3 = (m12*m23 - m22*m13)*m31, each stored as a Double, then (t1 - t2) + t3. This
// order differs from Det3's and gives other last digits; the refit keeps to it.
Double MinorValue(const Matrix3& m);

// y[1..5] are the samples at x = 5, 10, 15, 20, 25 (y[0] unused).
CubicFit CubicRefit(const std::array<Double, 6>& y);

}  // namespace mg
