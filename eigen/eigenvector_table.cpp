#include "eigen/eigenvector_table.h"

#include "eigen/det3.h"
#include "numbers/numerics.h"

namespace mg {
namespace {

void append(EigenvectorTable& table, Double entry);
Double scaledQuotient(Double cofactor, Double d);

}  // namespace

void appendEigenvector(EigenvectorTable& table, const Matrix3& a, Double lambda) {
  Matrix3 b = a;
  b(1, 1) = asDouble(Ext(a(1, 1)) - lambda);
  b(2, 2) = asDouble(Ext(a(2, 2)) - lambda);
  b(3, 3) = asDouble(Ext(a(3, 3)) - lambda + kCornerThird);
  const Double d = Det3(b);
  // Cofactors of B's third row.
  const Double c31 = asDouble(Ext(b(1, 2)) * b(2, 3) - Ext(b(1, 3)) * b(2, 2));
  const Double c32 = asDouble(-(Ext(b(1, 1)) * b(2, 3) - Ext(b(1, 3)) * b(2, 1)));
  const Double c33 = asDouble(Ext(b(1, 1)) * b(2, 2) - Ext(b(1, 2)) * b(2, 1));
  append(table, scaledQuotient(c31, d));
  append(table, scaledQuotient(c32, d));
  append(table, scaledQuotient(c33, d));
}

namespace {

void append(EigenvectorTable& table, Double entry) {
  table.f = asDouble(Ext(table.f) + 1.0);
  table.t[RoundToInteger(table.f)] = entry;
}

// (C / d) * c with the quotient stored first: it is a variable of its own.
Double scaledQuotient(Double cofactor, Double d) {
  const Double quotient = asDouble(Ext(cofactor) / d);
  return asDouble(Ext(quotient) * kCornerThird);
}

}  // namespace

}  // namespace mg
