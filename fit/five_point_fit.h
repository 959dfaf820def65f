// The five-point fit: five random points at x = 1 to 5, the degree-4 polynomial
// through them from the normal equations solved by cofactors, its curve and its
// printed equation. FivePointFitDemo (demos/demos.h) runs these steps in order.
#pragma once

#include <array>

#include "fit/det4.h"
#include "numbers/arith.h"
#include "numbers/numerics.h"
#include "screen/matrix.h"
#include "screen/screen.h"

namespace mg::fivepoint {

// The ordinates of the points at x = 1 to 5. The first is kept as a Double, so it
// holds ten times its random value exactly; the other four are Singles.
struct Ordinates {
  Double y1 = 0;
  Single y2 = 0;
  Single y3 = 0;
  Single y4 = 0;
  Single y5 = 0;
};

// The power sums S(0) .. S(8) of the abscissae, read as S(m).
class PowerSums {
 public:
  Double& operator()(int m) { return S_[m]; }
  Double operator()(int m) const { return S_[m]; }

 private:
  std::array<Double, 9> S_{};
};

// The right-hand side of the normal equations.
struct RightHandSide {
  Double b1 = 0;
  Double b2 = 0;
  Double b3 = 0;
  Double b4 = 0;
  Double b5 = 0;
};

// What the cofactor expansion of FitMatrix yields: the minors M1 .. M5 along the
// first column, their products P1 .. P5 with that column, the determinant D, and
// the signed cofactors C(r, c) of all five columns, column 1 holding the first
// column's minors with their signs.
struct Cofactors {
  Double M1 = 0, M2 = 0, M3 = 0, M4 = 0, M5 = 0;
  Double P1 = 0, P2 = 0, P3 = 0, P4 = 0, P5 = 0;
  Double D = 0;
  Matrix5 C;
};

// The fitted polynomial a4 x^4 + a3 x^3 + a2 x^2 + a1 x + a0.
struct FitCoefficients {
  Double a0 = 0;
  Double a1 = 0;
  Double a2 = 0;
  Double a3 = 0;
  Double a4 = 0;
};

// Draws the five ordinates from the generator, in the order of the points.
Ordinates drawOrdinates(Numerics& numerics);

// The ordinates on one line of print zones, ending the line.
void printOrdinates(Screen& screen, const Ordinates& y);
// The two axes, then the five points.
void drawAxesAndPoints(Screen& screen, const Ordinates& y);

PowerSums powerSums();
Matrix5 normalMatrix(const PowerSums& S);
RightHandSide rightHandSide(const Ordinates& y);
Cofactors cofactorsOf(const Matrix5& FitMatrix);
// The least-squares polynomial of degree 4 through the five points.
FitCoefficients solveFit(const Ordinates& y);

// The fitted polynomial at x, as the curve plots it.
Single curveValue(Double x, const FitCoefficients& a);
// The curve as a row of 400 dots from x = -10 towards 10.
void plotFittedCurve(Screen& screen, const FitCoefficients& a);
// The polynomial's coefficients and powers of x as one run of print items, ending
// the line.
void printEquation(Screen& screen, const FitCoefficients& a);

}  // namespace mg::fivepoint
