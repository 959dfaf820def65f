#include "eigen/eigenvector_table.h"

#include "frame/numerics.h"

namespace mg {
namespace {

void Append(EigenvectorTable& table, Double entry) {
  table.f = asDouble(Ext(table.f) + 1.0);
  table.t[RoundToInteger(table.f)] = entry;
}

// (C / d) * c with the quotient stored first: it is a variable of its own.
Double ScaledQuotient(Double cofactor, Double d) {
  const Double quotient = asDouble(Ext(cofactor) / d);
  return asDouble(Ext(quotient) * kCornerThird);
}

}  // namespace

void AppendEigenvector(EigenvectorTable& table, const Matrix3& a, Double lambda) {
  Matrix3 b = a;
  b.m11 = asDouble(Ext(a.m11) - lambda);
  b.m22 = asDouble(Ext(a.m22) - lambda);
  b.m33 = asDouble(Ext(a.m33) - lambda + kCornerThird);
  const Double d = Det3(b);
  // Cofactors of B's third row.
  const Double c31 = asDouble(Ext(b.m12) * b.m23 - Ext(b.m13) * b.m22);
  const Double c32 = asDouble(-(Ext(b.m11) * b.m23 - Ext(b.m13) * b.m21));
  const Double c33 = asDouble(Ext(b.m11) * b.m22 - Ext(b.m12) * b.m21);
  Append(table, ScaledQuotient(c31, d));
  Append(table, ScaledQuotient(c32, d));
  Append(table, ScaledQuotient(c33, d));
}

}  // namespace mg
