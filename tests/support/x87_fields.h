// The fields of extended values' bit patterns by what they mean, for the tests that
// write patterns out: the exponent field of a binade, and the top binade's power.
#pragma once

#include "numbers/x87_bits.h"

namespace mg::test {

// The exponent field of the normal numbers in [2^power, 2^(power + 1)).
constexpr int exponentField(int power) { return kX87ExponentBias + power; }

// The power of two of the largest finite binade.
inline constexpr int kMaxPower = kX87MaxExponent - kX87ExponentBias;

}  // namespace mg::test
