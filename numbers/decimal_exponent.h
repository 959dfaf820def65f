// The decimal exponent of a power of two, as both number texts estimate it before
// producing digits: floor(e x log10(2)) from one multiplication and shift.
#pragma once

#include <cassert>

namespace mg {

// The binary exponents for which the estimate is exact: well beyond every exponent a
// Single or a Double (subnormals and the quarter units of the shortest text included)
// can have.
inline constexpr int kLowestDecimalEstimateExponent = -1650;
inline constexpr int kHighestDecimalEstimateExponent = 1650;

// floor(e x log10(2)): 78913 / 2^18 lies just above log10(2), by too little to carry
// the product past an integer within the range.
constexpr int floorLog10OfPowerOfTwo(int e) {
  assert(e >= kLowestDecimalEstimateExponent && e <= kHighestDecimalEstimateExponent);
  return (e * 78913) >> 18;
}

}  // namespace mg
