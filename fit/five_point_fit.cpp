#include "fit/five_point_fit.h"

#include "fit/fit.h"

namespace mg {

void FivePointFitDemo(Show& show) {
  using namespace fivepoint;
  Screen& screen = show.screen;
  Numerics& numerics = show.numerics;

  screen.ClearScreen();
  screen.SetMode(1);
  screen.SetWorldWindow(-10, 10, 10, -10);
  screen.ClearScreen();

  // Five random points at x = 1 to 5.
  numerics.Randomize(asDouble(Ext(numerics.Timer()) / 100.0f));
  const Ordinates y = drawOrdinates(numerics);
  printOrdinates(screen, y);
  drawAxesAndPoints(screen, y);
  show.Pause(1000000);

  // The polynomial of degree 4 through them, from the normal equations.
  const FitCoefficients a = solveFit(y);

  // Its curve over the points, and its equation.
  plotFittedCurve(screen, a);
  screen.PrintText("Equation of line fitting these five plots is", Separator::NewLine);
  printEquation(screen, a);
  show.Pause(2000000);
}

namespace fivepoint {
namespace {

// The abscissae of the five points.
constexpr Double x1 = 1.0;
constexpr Double x2 = 2.0;
constexpr Double x3 = 3.0;
constexpr Double x4 = 4.0;
constexpr Double x5 = 5.0;

// One entry of adj(A) b / D, from the cofactors of column c: each term is a
// cofactor times its right-hand side divided by D, and the five terms are added
// in extended precision and rounded once.
Double coefficient(const Matrix5& C, int c, const RightHandSide& b, Double D) {
  return asDouble(Ext(C(1, c)) * b.b1 / D + Ext(C(2, c)) * b.b2 / D + Ext(C(3, c)) * b.b3 / D +
                  Ext(C(4, c)) * b.b4 / D + Ext(C(5, c)) * b.b5 / D);
}

}  // namespace

Ordinates drawOrdinates(Numerics& numerics) {
  // Ten times each random value: the Double y1 holds the product exactly, the
  // Singles round it.
  Ordinates y;
  y.y1 = asDouble(Ext(numerics.Rnd()) * 10.0f);
  y.y2 = asSingle(Ext(numerics.Rnd()) * 10.0f);
  y.y3 = asSingle(Ext(numerics.Rnd()) * 10.0f);
  y.y4 = asSingle(Ext(numerics.Rnd()) * 10.0f);
  y.y5 = asSingle(Ext(numerics.Rnd()) * 10.0f);
  return y;
}

void printOrdinates(Screen& screen, const Ordinates& y) {
  screen.PrintNumber(y.y1, Separator::Zone);  // as a Double: up to 16 digits
  screen.PrintNumber(y.y2, Separator::Zone);
  screen.PrintNumber(y.y3, Separator::Zone);
  screen.PrintNumber(y.y4, Separator::Zone);
  screen.PrintNumber(y.y5, Separator::NewLine);
}

void drawAxesAndPoints(Screen& screen, const Ordinates& y) {
  screen.DrawLine(-10, 0, 10, 0);
  screen.DrawLine(0, 10, 0, -10);
  screen.PlotPoint(asSingle(x1), asSingle(y.y1));
  screen.PlotPoint(asSingle(x2), y.y2);
  screen.PlotPoint(asSingle(x3), y.y3);
  screen.PlotPoint(asSingle(x4), y.y4);
  screen.PlotPoint(asSingle(x5), y.y5);
}

PowerSums powerSums() {
  PowerSums S;
  S(0) = 5.0;  // the number of points
  S(1) = asDouble(Ext(x1) + x2 + x3 + x4 + x5);
  for (int m = 2; m <= 8; ++m) {
    S(m) = asDouble(Power(x1, m) + Power(x2, m) + Power(x3, m) + Power(x4, m) + Power(x5, m));
  }
  return S;
}

Matrix5 normalMatrix(const PowerSums& S) {
  Matrix5 FitMatrix;
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 5; ++c) FitMatrix(r, c) = S(r + c - 2);
  }
  return FitMatrix;
}

RightHandSide rightHandSide(const Ordinates& y) {
  const auto& [y1, y2, y3, y4, y5] = y;
  RightHandSide b;
  b.b1 = asDouble(Ext(y1) + y2 + y3 + y4 + y5);
  b.b2 = asDouble(Ext(x1) * y1 + Ext(x2) * y2 + Ext(x3) * y3 + Ext(x4) * y4 + Ext(x5) * y5);
  b.b3 = asDouble(Power(x1, 2) * y1 + Power(x2, 2) * y2 + Power(x3, 2) * y3 + Power(x4, 2) * y4 +
                  Power(x5, 2) * y5);
  b.b4 = asDouble(Power(x1, 3) * y1 + Power(x2, 3) * y2 + Power(x3, 3) * y3 + Power(x4, 3) * y4 +
                  Power(x5, 3) * y5);
  b.b5 = asDouble(Power(x1, 4) * y1 + Power(x2, 4) * y2 + Power(x3, 4) * y3 + Power(x4, 4) * y4 +
                  Power(x5, 4) * y5);
  return b;
}

Cofactors cofactorsOf(const Matrix5& FitMatrix) {
  const Matrix5& A = FitMatrix;
  Matrix4 MinorBuffer;
  const auto minor = [&](int r, int c) {
    MinorBuffer = WithoutRowAndColumn(A, r, c);
    return Det4(MinorBuffer);
  };

  // The determinant, expanded along the first column.
  const Double M1 = minor(1, 1);
  const Double P1 = asDouble(Ext(M1) * A(1, 1));
  const Double M2 = minor(2, 1);
  const Double P2 = asDouble(Ext(M2) * A(2, 1));
  const Double M3 = minor(3, 1);
  const Double P3 = asDouble(Ext(M3) * A(3, 1));
  const Double M4 = minor(4, 1);
  const Double P4 = asDouble(Ext(M4) * A(4, 1));
  const Double M5 = minor(5, 1);
  const Double P5 = asDouble(Ext(M5) * A(5, 1));
  const Double D = asDouble(((Ext(P1) - P2) + (Ext(P3) - P4)) + P5);

  Matrix5 C;
  for (int c = 2; c <= 5; ++c) {
    for (int r = 1; r <= 5; ++r) {
      const Double det = minor(r, c);
      C(r, c) = (r + c) % 2 == 0 ? det : -det;
    }
  }
  // Column 1's cofactors are the minors already found, with their signs.
  C(1, 1) = M1;
  C(2, 1) = -M2;
  C(3, 1) = M3;
  C(4, 1) = -M4;
  C(5, 1) = M5;

  return Cofactors{M1, M2, M3, M4, M5, P1, P2, P3, P4, P5, D, C};
}

FitCoefficients solveFit(const Ordinates& y) {
  const Matrix5 FitMatrix = normalMatrix(powerSums());
  const RightHandSide b = rightHandSide(y);
  const Cofactors cofactors = cofactorsOf(FitMatrix);
  const Matrix5& C = cofactors.C;
  const Double D = cofactors.D;

  FitCoefficients a;
  a.a0 = coefficient(C, 1, b, D);
  a.a1 = coefficient(C, 2, b, D);
  a.a2 = coefficient(C, 3, b, D);
  a.a3 = coefficient(C, 4, b, D);
  a.a4 = coefficient(C, 5, b, D);
  return a;
}

Single curveValue(Double x, const FitCoefficients& a) {
  return asSingle(
      (((Power(x, 4.0) * a.a4 + Power(x, 3.0) * a.a3) + Power(x, 2.0) * a.a2) + Ext(a.a1) * x) +
      a.a0);
}

void plotFittedCurve(Screen& screen, const FitCoefficients& a) {
  // The step is the Single 0.05 held as a Double: x runs a little above the
  // multiples of 0.05, so the 400th dot is at 9.95000029... and x never reaches 10.
  constexpr Double step = 0.05000000074505806;
  for (Double x = -10.0; x <= 10.0; x = asDouble(Ext(x) + step)) {
    const Single Y = curveValue(x, a);
    screen.PlotPoint(asSingle(x), Y);
  }
}

void printEquation(Screen& screen, const FitCoefficients& a) {
  // One run of items: each coefficient's sign place and trailing space set it off,
  // with no plus sign between the terms.
  screen.PrintNumber(a.a4, Separator::Semicolon);
  screen.PrintText("x^4", Separator::Semicolon);
  screen.PrintNumber(a.a3, Separator::Semicolon);
  screen.PrintText("x^3", Separator::Semicolon);
  screen.PrintNumber(a.a2, Separator::Semicolon);
  screen.PrintText("x^2", Separator::Semicolon);
  screen.PrintNumber(a.a1, Separator::Semicolon);
  screen.PrintText("x", Separator::Semicolon);
  screen.PrintNumber(a.a0, Separator::NewLine);
}

}  // namespace fivepoint
}  // namespace mg
