// The determinant of the eigen-analysis's 3 x 3 matrices.
#pragma once

#include "numbers/arith.h"
#include "screen/matrix.h"

namespace mg {

// The determinant, expanded along the first row in a fixed order:
// t1 = (b22*b33 - b23*b32)*b11, t2 = ((b21*b33 - b23*b31)*(-1))*b12 and
// t3 = (b21*b32 - b22*b31)*b13, each stored as a Double before they are added as
// (t1 + t2) + t3, so every caller gets the same digits.
Double Det3(const Matrix3& b);

// The characteristic polynomial det(A - xI), through Det3.
Double CharPoly(const Matrix3& a, Double x);

}  // namespace mg
