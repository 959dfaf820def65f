// Small square matrices of Doubles and the 4 x 4 determinant that the fit expands
// its cofactors with.
#pragma once

#include <array>

#include "frame/arith.h"

namespace mg {

// A square matrix addressed from 1, as the formulas write it: m(row, column).
template <int N>
class SquareMatrix {
 public:
  Double& operator()(int row, int column) { return entries_[row - 1][column - 1]; }
  Double operator()(int row, int column) const { return entries_[row - 1][column - 1]; }

 private:
  std::array<std::array<Double, N>, N> entries_{};
};

using Matrix4 = SquareMatrix<4>;
using Matrix5 = SquareMatrix<5>;

// The determinant of B by Laplace expansion along its first column, each 3 x 3
// minor expanded along its own first column (column 2 of B). The order of
// operations is fixed: for each row the three partial products T and then the row's
// term E are stored as Doubles, and the result is (E1 - E2) + (E3 - E4).
Double Det4(const Matrix4& B);

}  // namespace mg
