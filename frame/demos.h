// The seven demonstrations, in the order the show runs them.
#pragma once

#include "frame/show.h"

namespace mg {

// How the demonstrations are written, so that each reads beside the formulas it
// computes:
// - Every formula starts from an `Ext` and is evaluated left to right in extended
//   precision; it is rounded only where it is stored, by asSingle or asDouble into a
//   variable of that type (frame/arith.h).
// - A constant's suffix gives its precision: 0.2f is the Single 0.2
//   (0.20000000298023224), 0.2 the Double; a Single value held as a Double is written
//   out in full (0.05000000074505806).
// - Names the show itself uses keep the case it gives them: the variables of its
//   formulas (x, Y, m, an, D1, Span, TimeStep, FitMatrix), the demonstrations and
//   their named steps (RosslerDemo, Det4, Det3, MinorValue, QrIteration, CubicRefit)
//   and the services (SetMode, PlotPoint, Rnd). Every other variable and function is
//   camelCase, so a PascalCase name in a formula is one to look up in the show.
// - Matrices are addressed from 1, m(row, column), as the formulas write them
//   (frame/matrix.h).
// - A file begins with its entry procedure; the helpers follow it.

void RosslerDemo(Show& show);
void SphereGridDemo(Show& show);
void CirclePerpendicularDemo(Show& show);
void HilbertCurveDemo(Show& show);
void FivePointFitDemo(Show& show);
void LorenzDemo(Show& show);
void MatrixEigenDemo(Show& show);

}  // namespace mg
