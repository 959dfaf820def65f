// The shortest decimal text that reads back as the same Single, by the program's own
// integer arithmetic. It is the trace's form of a number: the same bytes as the C++
// library's plain shortest conversion (std::to_chars without a format), so the trace
// does not depend on a library having that conversion.
#pragma once

#include "numbers/arith.h"

namespace mg {

// Room enough for the longest text, 15 characters ("-1.00000075e-36").
inline constexpr int kShortestTextCapacity = 16;

// Writes the text of `value` from `out` on, with no terminating zero, and returns the
// end. The digits are the fewest that read back as `value`, the nearest to it among
// those (ties to even); fixed form ("0.001", "1.5", "16777216") when it is no longer
// than the scientific one ("1e+10", "1.5e-05"), whole numbers in fixed form with all
// their exact digits; "inf", "-inf", "nan" and "-nan" for the special values.
char* writeShortestText(char* out, Single value);

}  // namespace mg
