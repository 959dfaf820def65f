// One eigenvector for each eigenvalue estimate, from a single solve with the
// corner-perturbed matrix A - lambda*I + c*e3*e3'.
#pragma once

#include <array>

#include "numbers/arith.h"
#include "screen/matrix.h"

namespace mg {

// One third rounded to Single precision, held as a Double: the corner perturbation
// and the scale of each eigenvector.
inline constexpr Double kCornerThird = 0.3333333432674408;

// t1..t9 at indices 1 to 9 (index 0 unused): t1-t3 for lambda1, t4-t6 for lambda2,
// t7-t9 for lambda3. f is the fill index of the last entry stored.
struct EigenvectorTable {
  std::array<Double, 10> t{};
  Double f = 0;
};

// Appends c times the third column of the inverse of B = A - lambda*I + c*e3*e3'
// to the table: the eigenvector of lambda scaled so that its third entry is 1. A
// singular B raises "Division by zero".
void appendEigenvector(EigenvectorTable& table, const Matrix3& a, Double lambda);

}  // namespace mg
