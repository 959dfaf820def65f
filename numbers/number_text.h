// The digits behind NumberText (declared in numbers/numerics.h): the exact binary value
// of a number expanded to 16 significant decimal digits by the program's own integer
// arithmetic, so no C library's conversion decides a digit.
#pragma once

#include <array>

#include "numbers/arith.h"

namespace mg {

// |v| ~ d1.d2...d16 x 10^exponent, correctly rounded from the exact value of |v|
// (a tie, exactly halfway between two 16-digit numbers, goes to the even one).
struct SixteenDigits {
  std::array<char, 16> digits{};  // '0' to '9', d1 not '0'
  int exponent = 0;
};

// The 16-digit expansion of a finite, nonzero magnitude.
SixteenDigits expandToSixteenDigits(Double magnitude);

}  // namespace mg
