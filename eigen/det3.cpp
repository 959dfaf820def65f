#include "eigen/det3.h"

namespace mg {

Double Det3(const Matrix3& b) {
  const Double t1 = asDouble((Ext(b.m22) * b.m33 - Ext(b.m23) * b.m32) * b.m11);
  const Double t2 = asDouble((Ext(b.m21) * b.m33 - Ext(b.m23) * b.m31) * -1.0 * b.m12);
  const Double t3 = asDouble((Ext(b.m21) * b.m32 - Ext(b.m22) * b.m31) * b.m13);
  return asDouble(Ext(t1) + t2 + t3);
}

Double CharPoly(const Matrix3& a, Double x) {
  Matrix3 b = a;
  b.m11 = asDouble(Ext(a.m11) - x);
  b.m22 = asDouble(Ext(a.m22) - x);
  b.m33 = asDouble(Ext(a.m33) - x);
  return Det3(b);
}

}  // namespace mg
