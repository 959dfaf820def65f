// The square matrices of Doubles that the fit, the eigen-analysis and the refit
// compute with, addressed from 1 as their formulas write them: m(row, column).
// Each demonstration keeps its own determinant with its own order of operations
// (Det4 for the fit, Det3 and the refit's MinorValue for the eigen-analysis); the
// matrices only hold the entries.
#pragma once

#include <array>

#include "numbers/arith.h"

namespace mg {

template <int N>
class SquareMatrix {
 public:
  static constexpr int kSize = N;

  constexpr SquareMatrix() = default;  // every entry 0
  // From its rows, top to bottom: Matrix3{{{a11, a12, a13}, {a21, ...}, {a31, ...}}}.
  constexpr explicit SquareMatrix(const Double (&rows)[N][N]) {
    for (int r = 0; r < N; ++r) {
      for (int c = 0; c < N; ++c) entries_[r][c] = rows[r][c];
    }
  }

  constexpr Double& operator()(int row, int column) { return entries_[row - 1][column - 1]; }
  constexpr Double operator()(int row, int column) const { return entries_[row - 1][column - 1]; }

  friend constexpr bool operator==(const SquareMatrix&, const SquareMatrix&) = default;

 private:
  std::array<std::array<Double, N>, N> entries_{};
};

using Matrix3 = SquareMatrix<3>;
using Matrix4 = SquareMatrix<4>;
using Matrix5 = SquareMatrix<5>;

// m less row `row` and column `column`, the remaining rows and columns keeping their
// order: entry (i, j) is m(r', c'), r' the i-th row other than `row` and c' the j-th
// column other than `column`. The entries are copied, nothing is computed.
template <int N>
constexpr SquareMatrix<N - 1> WithoutRowAndColumn(const SquareMatrix<N>& m, int row, int column) {
  SquareMatrix<N - 1> rest;
  for (int i = 1; i < N; ++i) {
    const int rowOfM = i < row ? i : i + 1;
    for (int j = 1; j < N; ++j) {
      const int columnOfM = j < column ? j : j + 1;
      rest(i, j) = m(rowOfM, columnOfM);
    }
  }
  return rest;
}

}  // namespace mg
