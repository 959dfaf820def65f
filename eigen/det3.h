// The 3 x 3 matrices of the eigen-analysis and their determinant.
#pragma once

#include "frame/arith.h"

namespace mg {

// A 3 x 3 matrix of Doubles, entry mRC in row R, column C.
struct Matrix3 {
  Double m11 = 0, m12 = 0, m13 = 0;
  Double m21 = 0, m22 = 0, m23 = 0;
  Double m31 = 0, m32 = 0, m33 = 0;
};

// The determinant, expanded along the first row in a fixed order: each of the three
// terms is stored as a Double before they are added, so every caller gets the same
// digits.
Double Det3(const Matrix3& b);

// The characteristic polynomial det(A - xI), through Det3.
Double CharPoly(const Matrix3& a, Double x);

}  // namespace mg
