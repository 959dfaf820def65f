#include "numbers/arith.h"

#include <array>

namespace mg {

namespace {

using ext_detail::kHalf;
using ext_detail::kIntegerBit;

bool isSignalling(Ext a) { return a.isNaN() && (a.bits().significand & kX87QuietBit) == 0; }

}  // namespace

// A NaN operand gives the result as the x87 unit chooses it: of two NaNs of the same
// kind the one with the larger significand (the positive one of two that differ only
// in sign), of a signalling and a quiet one the quiet one; always made quiet.
Ext Ext::nanResult(Ext a, Ext b) {
  Ext chosen = a;
  if (a.isNaN() && b.isNaN()) {
    if (isSignalling(a) != isSignalling(b)) {
      chosen = isSignalling(a) ? b : a;
    } else if (b.sig_ > a.sig_ || (b.sig_ == a.sig_ && !b.isNegative())) {
      chosen = b;
    }
  } else if (b.isNaN()) {
    chosen = b;
  }
  return raw(chosen.se_, quietNaN(chosen.sig_));
}

Ext Ext::addSpecial(Ext a, Ext b, bool subtracting) {
  if (a.isNaN() || b.isNaN()) return nanResult(a, b);
  if (subtracting) b = -b;
  if (a.isInfinite() || b.isInfinite()) {
    if (a.isInfinite() && b.isInfinite() && a.isNegative() != b.isNegative()) return defaultNaN();
    return a.isInfinite() ? a : b;
  }
  if (a.isZero() && b.isZero()) return zero(a.isNegative() && b.isNegative());
  if (a.isZero()) return b;
  if (b.isZero()) return a;
  return nearest(ext_detail::sumOf(a.parts(), b.parts()));
}

Ext Ext::multiplySpecial(Ext a, Ext b) {
  if (a.isNaN() || b.isNaN()) return nanResult(a, b);
  const bool negative = a.isNegative() != b.isNegative();
  if (a.isInfinite() || b.isInfinite()) {
    if (a.isZero() || b.isZero()) return defaultNaN();
    return infinity(negative);
  }
  if (a.isZero() || b.isZero()) return zero(negative);
  return nearest(ext_detail::productOf(a.parts(), b.parts()));
}

Ext Ext::divideSpecial(Ext a, Ext b) {
  if (a.isNaN() || b.isNaN()) return nanResult(a, b);
  const bool negative = a.isNegative() != b.isNegative();
  if (a.isInfinite()) return b.isInfinite() ? defaultNaN() : infinity(negative);
  if (b.isInfinite()) return zero(negative);
  if (b.isZero()) return a.isZero() ? defaultNaN() : infinity(negative);
  if (a.isZero()) return zero(negative);
  return nearest(ext_detail::quotientOf(a.parts(), b.parts()));
}

namespace {

// Square roots of 2^56 (i + 1) for i = 64 .. 255, rounded up: an upper bound of the
// square root of a 64-bit number from its top 8 bits.
constexpr std::array<std::uint64_t, 256> kRootBounds = [] {
  std::array<std::uint64_t, 256> bounds{};
  for (std::uint64_t i = 64; i < 256; ++i) {
    // ceil(sqrt(m)) is one more than the integer root of m - 1, found bit by bit.
    const std::uint64_t belowM = ((i + 1) << 56) - 1;  // wraps to 2^64 - 1 for i = 255
    std::uint64_t root = 0;
    for (int bit = 31; bit >= 0; --bit) {
      const std::uint64_t trial = root | (std::uint64_t{1} << bit);
      if (trial * trial <= belowM) root = trial;
    }
    bounds[i] = root + 1;
  }
  return bounds;
}();

// The integer square root of n, 2^62 <= n < 2^64, by Newton's method from above.
std::uint64_t rootOf64(std::uint64_t n) {
  std::uint64_t x = kRootBounds[n >> 56];
  for (;;) {
    const std::uint64_t next = (x + n / x) / 2;
    if (next >= x) return x;
    x = next;
  }
}

// The integer square root of n, 2^126 <= n < 2^128, and whether its remainder
// n - root^2 exceeds the root (the exact root then lies above root + 1/2) or is not zero.
struct Root {
  std::uint64_t root;
  bool aboveHalf;
  bool inexact;
};

Root rootOf128(wide::U128 n) {
  // From above: each step stays at or above the integer root, and stops there.
  const std::uint64_t top = rootOf64(n.hi) + 1;  // (top * 2^32)^2 > n
  std::uint64_t x = top >= (std::uint64_t{1} << 32) ? ~std::uint64_t{0} : top << 32;
  // A root just below sqrt(n) may leave n / x at 2^64 or more; it is then the root.
  while (n.hi < x) {
    const std::uint64_t q = wide::divide(n, x).quotient;
    const std::uint64_t next = (x >> 1) + (q >> 1) + (x & q & 1);
    if (next >= x) break;
    x = next;
  }
  const wide::U128 square = wide::multiply(x, x);
  const std::uint64_t borrow = n.lo < square.lo ? 1 : 0;
  const wide::U128 remainder{n.hi - square.hi - borrow, n.lo - square.lo};
  return {x, remainder.hi != 0 || remainder.lo > x, remainder.hi != 0 || remainder.lo != 0};
}

}  // namespace

Ext Sqrt(Ext a) {
  if (a.isNaN()) return Ext::raw(a.se_, quietNaN(a.sig_));
  if (a.isZero()) return a;
  if (a.isNegative()) return Ext::defaultNaN();
  if (a.isInfinite()) return a;
  const ext_detail::Operand o = a.parts();
  // a = sig * 2^(power - 63) = n * 2^(power - 63 - k) with n = sig * 2^k, 2^126 <= n <
  // 2^128, and the power of two even, so that its root is exact.
  const int power = o.exponent - kX87ExponentBias;
  const bool odd = (power & 1) != 0;
  const int k = odd ? 64 : 63;
  const wide::U128 n = odd ? wide::U128{o.sig, 0} : wide::U128{o.sig >> 1, o.sig << 63};
  const Root r = rootOf128(n);
  const int rootPower = (power - 63 - k) / 2 + 63;
  const std::uint64_t lo = r.aboveHalf ? kHalf | 1 : (r.inexact ? 1 : 0);
  return Ext::nearest({false, rootPower + kX87ExponentBias, r.root, lo});
}

}  // namespace mg
