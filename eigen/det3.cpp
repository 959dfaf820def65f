/*
 * Evaluates 3 x 3 determinants, with CharPoly shifting the diagonal of a copy and rounding each
 * shifted entry to Double before Det3 expands it, so the caller's matrix stays unchanged.
 */
#include "eigen/det3.h"

namespace mg {

Double Det3(const Matrix3& b) {
  const Double t1 = asDouble((Ext(b(2, 2)) * b(3, 3) - Ext(b(2, 3)) * b(3, 2)) * b(1, 1));
  const Double t2 = asDouble((Ext(b(2, 1)) * b(3, 3) - Ext(b(2, 3)) * b(3, 1)) * -1.0 * b(1, 2));
  const Double t3 = asDouble((Ext(b(2, 1)) * b(3, 2) - Ext(b(2, 2)) * b(3, 1)) * b(1, 3));
  return asDouble(Ext(t1) + t2 + t3);
}

Double CharPoly(const Matrix3& a, Double x) {
  Matrix3 b = a;
  b(1, 1) = asDouble(Ext(a(1, 1)) - x);
  b(2, 2) = asDouble(Ext(a(2, 2)) - x);
  b(3, 3) = asDouble(Ext(a(3, 3)) - x);
  return Det3(b);
}

}  // namespace mg
