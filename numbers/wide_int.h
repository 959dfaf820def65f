// The two wide integer operations that the extended arithmetic is built on: the full
// 128-bit product of two 64-bit numbers, and the quotient and remainder of a 128-bit
// number by a 64-bit one.
//
// Where the compiler has a 128-bit integer type, it does the work; elsewhere (some
// compilers and 32-bit targets have none) the same results come from 32-bit halves.
// Both ways are exact integer arithmetic, so they give the same bits; the halves are
// always compiled, so the tests check them against the other way, and defining
// MATHGALLERY_NO_INT128 makes the whole program use them. On x86-64 the division is
// the processor's own instruction (MATHGALLERY_NO_DIVIDE_INSTRUCTION turns it off);
// the tests check it against both portable ways.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace mg::wide {

struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;

  friend constexpr bool operator==(const U128&, const U128&) = default;
};

struct QuotientRemainder {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;

  friend constexpr bool operator==(const QuotientRemainder&, const QuotientRemainder&) = default;
};

namespace halves {

inline constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;

// a * b from four 32 x 32 -> 64-bit products.
constexpr U128 multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & kLow32, a1 = a >> 32;
  const std::uint64_t b0 = b & kLow32, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & kLow32)};
}

// n / d and n % d for n.hi < d (so that the quotient fits in 64 bits): long division
// in base 2^32 with a normalised divisor, each quotient digit estimated from the top
// digits and corrected at most twice.
constexpr QuotientRemainder divide(U128 n, std::uint64_t d) {
  constexpr std::uint64_t base = std::uint64_t{1} << 32;
  const int shift = std::countl_zero(d);
  d <<= shift;
  const std::uint64_t dHigh = d >> 32, dLow = d & kLow32;
  const std::uint64_t top = shift == 0 ? n.hi : (n.hi << shift) | (n.lo >> (64 - shift));
  const std::uint64_t rest = n.lo << shift;
  const std::uint64_t restHigh = rest >> 32, restLow = rest & kLow32;

  const auto digit = [&](std::uint64_t dividend, std::uint64_t next) {
    std::uint64_t q = dividend / dHigh;
    std::uint64_t r = dividend - q * dHigh;
    while (q >= base || q * dLow > ((r << 32) | next)) {
      --q;
      r += dHigh;
      if (r >= base) break;
    }
    return q;
  };
  const std::uint64_t q1 = digit(top, restHigh);
  const std::uint64_t middle = (top << 32) + restHigh - q1 * d;  // the exact partial remainder
  const std::uint64_t q0 = digit(middle, restLow);
  const std::uint64_t remainder = ((middle << 32) + restLow - q0 * d) >> shift;
  return {(q1 << 32) | q0, remainder};
}

}  // namespace halves

// WebAssembly has 128-bit integers only as calls into the compiler's runtime (it has no
// 64 x 64 -> 128-bit product and no wide division), slower there than the halves inline.
#if defined(__SIZEOF_INT128__) && !defined(MATHGALLERY_NO_INT128) && !defined(__wasm__)

inline constexpr bool kNativeInt128 = true;

constexpr U128 multiply(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

namespace portable {

// n / d and n % d for n.hi < d, by the compiler's 128-bit division (a call into its
// runtime, which cannot know that the quotient fits in 64 bits).
constexpr QuotientRemainder divide(U128 n, std::uint64_t d) {
  const unsigned __int128 dividend = (static_cast<unsigned __int128>(n.hi) << 64) | n.lo;
  return {static_cast<std::uint64_t>(dividend / d), static_cast<std::uint64_t>(dividend % d)};
}

}  // namespace portable

#else

inline constexpr bool kNativeInt128 = false;

using halves::multiply;

namespace portable {
using halves::divide;
}  // namespace portable

#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(MATHGALLERY_NO_INT128) && !defined(MATHGALLERY_NO_DIVIDE_INSTRUCTION)
#define MATHGALLERY_DIVIDE_INSTRUCTION 1
#else
#define MATHGALLERY_DIVIDE_INSTRUCTION 0
#endif

#if MATHGALLERY_DIVIDE_INSTRUCTION

namespace instruction {

// n / d and n % d for n.hi < d by the processor's one 128-by-64-bit division (which
// would trap on a quotient too large, as n.hi < d rules out).
inline QuotientRemainder divide(U128 n, std::uint64_t d) {
  std::uint64_t quotient = 0, remainder = 0;
  __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "rm"(d), "a"(n.lo), "d"(n.hi));
  return {quotient, remainder};
}

}  // namespace instruction

// n / d and n % d for n.hi < d: by the instruction at run time, the portable way
// when a constant is computed.
constexpr QuotientRemainder divide(U128 n, std::uint64_t d) {
  if (std::is_constant_evaluated()) return portable::divide(n, d);
  return instruction::divide(n, d);
}

#else

using portable::divide;

#endif

}  // namespace mg::wide
