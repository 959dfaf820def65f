// The eigenvalues of a 3 x 3 matrix by a shifted QR-type iteration.
#pragma once

#include "numbers/arith.h"
#include "screen/matrix.h"

namespace mg {

struct QrResult {
  // The diagonal of the last product R*Q + mu*I; all zero if the first pass already
  // found the shifted matrix singular.
  Double lambda1 = 0;
  Double lambda2 = 0;
  Double lambda3 = 0;
  // The update counter as the loop left it: 99 after the 99th update, 100 when the
  // threshold on |r33| stopped it.
  Double n = 0;
  // How many times W was replaced by the product, and whether the threshold ended
  // the loop; the demonstration does not look at these.
  int updates = 0;
  bool byThreshold = false;
};

// Repeats a Gram-Schmidt factorisation W - mu*I = Q*R with the shift mu = w33 and
// replaces W by R*Q + mu*I, until |r33| < 5e-16 or 99 updates are made. The r13 of
// the factorisation takes the first entry of q1 in all three of its products; Q is
// then not orthogonal, but every update is still a similarity transform. A zero
// norm raises "Division by zero".
QrResult QrIteration(const Matrix3& a);

}  // namespace mg
