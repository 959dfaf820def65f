// The 4 x 4 determinant that the fit expands its cofactors with.
#pragma once

#include "numbers/arith.h"
#include "screen/matrix.h"

namespace mg {

// The determinant of B by Laplace expansion along its first column, each 3 x 3
// minor expanded along its own first column (column 2 of B). The order of
// operations is fixed: for each row the three partial products T and then the row's
// term E are stored as Doubles, and the result is (E1 - E2) + (E3 - E4).
Double Det4(const Matrix4& B);

}  // namespace mg
