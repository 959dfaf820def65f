// Sine, cosine and tangent of extended values, exchanged as their bit layout.
//
// Each result is the extended value nearest to the exact function of the argument
// (round to nearest; a tie cannot occur, since the function of a nonzero extended
// value is never halfway between two of them). The evaluation uses integer
// fixed-point arithmetic only, so every platform and compiler gives the same bits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "numbers/x87_bits.h"

namespace mg {

// sin(+-0) = +-0, tan(+-0) = +-0 and cos(+-0) = 1; arguments below 2^-33 in magnitude,
// subnormals among them, give x, x and 1, which are their nearest values. Infinities,
// NaNs and encodings with a clear integer bit and a nonzero exponent (which no
// arithmetic produces) give kTrigNaN. An encoding with a zero exponent and the
// integer bit set is read as the normal number of the same value.
X87Bits sineBits(X87Bits x);
X87Bits cosineBits(X87Bits x);
X87Bits tangentBits(X87Bits x);

// The pattern given for arguments without a function value: the negative quiet NaN
// with only the two top significand bits set.
inline constexpr X87Bits kTrigNaN = kX87DefaultNaN;

// The working parts, open to the tests and benchmarks.
namespace trig_detail {

enum class Function { Sine, Cosine, Tangent };

// Widths of the two evaluations, in 64-bit words: the fast one and the exact retry.
inline constexpr int kFastWords = 2;
inline constexpr int kExactWords = 7;

// The reduction is laid out for arguments whose quotient by pi/2 comes no closer to a
// whole number than 2^-kReductionCancellationBits (tests prove the bound for every
// extended exponent from the continued fractions of 2/pi).
inline constexpr int kReductionCancellationBits = 77;

// One evaluation before its final rounding: |exact - value| <= errorBound units of the
// last word, where value = mantissa * 2^(exponent - 64 * words) and the mantissa has
// its top bit set (so value lies in [2^(exponent - 1), 2^exponent)).
struct Approximation {
  bool negative = false;
  int exponent = 0;
  int words = 0;
  std::array<std::uint64_t, kExactWords> mantissa{};  // least significant word first
  std::uint64_t errorBound = 0;
};

// The evaluation of `function` at `words` (kFastWords or kExactWords) for a finite
// canonical argument of magnitude at least 2^-33.
Approximation approximate(Function function, X87Bits x, int words);

// The nearest extended value, when the error bound leaves no rounding boundary
// within reach of the approximation; nothing otherwise.
std::optional<X87Bits> roundIfDecided(const Approximation& approximation);

}  // namespace trig_detail
}  // namespace mg
