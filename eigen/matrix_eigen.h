// The arithmetic steps of MatrixEigenDemo that run without the screen.
#pragma once

#include <array>

#include "eigen/cubic_refit.h"
#include "eigen/det3.h"
#include "eigen/eigenvector_table.h"
#include "eigen/qr_iteration.h"
#include "numbers/numerics.h"

namespace mg {

// Nine values of Rnd, each times the Single 10, filling A column by column:
// a11, a21, a31, a12, ... a33.
Matrix3 drawMatrix(Numerics& numerics);

// The eigenvectors of lambda1, lambda2 and lambda3, in that order.
EigenvectorTable eigenvectorsOf(const Matrix3& a, const QrResult& eigenvalues);

// y[k] = CharPoly at x = 5k for k = 1 to 5, by a Double loop from 5 to 25 in steps
// of 5 with k = RoundToInteger(x / 5).
std::array<Double, 6> sampleCharPoly(const Matrix3& a);

}  // namespace mg
