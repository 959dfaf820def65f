// The fit and the eigen-analysis share one matrix vocabulary: this file includes
// both demonstrations' headers, so two different matrices of one name would stop
// it compiling.
#include "screen/matrix.h"

#include <gtest/gtest.h>

#include <ostream>

#include "eigen/cubic_refit.h"
#include "eigen/det3.h"
#include "eigen/matrix_eigen.h"
#include "fit/det4.h"
#include "fit/five_point_fit.h"

namespace mg {

// A failing comparison shows the rows, not the bytes.
template <int N>
void PrintTo(const SquareMatrix<N>& m, std::ostream* os) {
  for (int r = 1; r <= N; ++r) {
    *os << (r == 1 ? "{" : " ") << "{";
    for (int c = 1; c <= N; ++c) *os << m(r, c) << (c < N ? ", " : "}");
  }
  *os << "}";
}

namespace {

// Entry (r, c) is 10r + c, so every entry names its own place.
template <int N>
SquareMatrix<N> Numbered() {
  SquareMatrix<N> m;
  for (int r = 1; r <= N; ++r)
    for (int c = 1; c <= N; ++c) m(r, c) = 10 * r + c;
  return m;
}

TEST(Matrix, IsAddressedFromOneRowByRow) {
  const Matrix3 m{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  EXPECT_EQ(m(1, 1), 1);
  EXPECT_EQ(m(1, 3), 3);
  EXPECT_EQ(m(3, 1), 7);
  EXPECT_EQ(m(3, 3), 9);
  EXPECT_EQ(Matrix5(), Matrix5{}) << "a new matrix is all zero";
  EXPECT_EQ(Matrix5()(5, 5), 0);
}

TEST(Matrix, WithoutRowAndColumnKeepsTheOrderOfTheRest) {
  struct Case {
    int row, column;
    Double rest[3][3];
  };
  const Case cases[] = {
      {1, 1, {{22, 23, 24}, {32, 33, 34}, {42, 43, 44}}},
      {4, 4, {{11, 12, 13}, {21, 22, 23}, {31, 32, 33}}},
      {2, 3, {{11, 12, 14}, {31, 32, 34}, {41, 42, 44}}},
      {4, 1, {{12, 13, 14}, {22, 23, 24}, {32, 33, 34}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutRowAndColumn(Numbered<4>(), c.row, c.column), Matrix3(c.rest))
        << "without row " << c.row << " and column " << c.column;
  }
  const Matrix4 fitMinor = WithoutRowAndColumn(Numbered<5>(), 3, 5);
  EXPECT_EQ(fitMinor,
            Matrix4({{11, 12, 13, 14}, {21, 22, 23, 24}, {41, 42, 43, 44}, {51, 52, 53, 54}}));
}

TEST(Matrix, EachDemonstrationKeepsItsOwnDeterminant) {
  // The refit's normal matrix is exact in whole numbers; the fit's Det4 and the
  // refit's own first-column expansion reach its determinant by different orders.
  const CubicFit refit = CubicRefit({});
  EXPECT_EQ(refit.D, 2460937500000);
  EXPECT_EQ(Det4(refit.N), refit.D);
  // Det3 expands along the first row, the refit's MinorValue along the first column.
  const Matrix3 m{{{2, -1, 0}, {1, 4, -2}, {0, 3, 5}}};
  EXPECT_EQ(Det3(m), 57);
  EXPECT_EQ(MinorValue(m), 57);
}

}  // namespace
}  // namespace mg
