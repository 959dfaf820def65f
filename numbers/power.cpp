// Power: base raised to an exponent, in the program's own arithmetic.
//
// - exponent 1/2: the correctly rounded square root;
// - whole exponents up to 64 in magnitude: the exact power, an integer of up to 4096
//   bits, rounded once (for a negative exponent, the exact quotient 1 / power);
// - any other exponent: exp(exponent * ln|base|) in 128-bit fixed point, the sign by
//   the parity of a whole exponent. Its error before the one final rounding is below
//   2^-100 of the result, so the result is the correctly rounded power unless that
//   lies within about 2^-36 units of the last place of a rounding boundary; it is the
//   same on every platform, being integer arithmetic only. The show never needs it.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "numbers/numerics.h"
#include "numbers/wide_natural.h"

namespace mg {

namespace {

using ext_detail::kIntegerBit;
using ext_detail::Operand;
using ext_detail::Unrounded;
using wide::U128;

constexpr int kExactPowerLimit = 64;

// ---------------------------------------------------------------------------
// Exact whole powers

// |base|^m's significand power, of up to 64 kExactPowerLimit bits, and the long
// division's remainder, which can reach twice that.
using Natural = wide::WideNatural<kExactPowerLimit + 2>;

// base^n for a whole n, 0 < |n| <= kExactPowerLimit, rounded once.
Ext exactWholePower(Operand base, int n) {
  const int m = n < 0 ? -n : n;
  const bool negative = base.negative && (m & 1) != 0;
  const int power = base.exponent - kX87ExponentBias;  // base = sig * 2^(power - 63)
  const int scale = m * (power - 63);                  // |base|^m = P * 2^scale, P = sig^m
  if (base.sig == kIntegerBit) {                       // a power of two: exact
    return Ext::nearest(
        {negative, (n < 0 ? -m * power : m * power) + kX87ExponentBias, kIntegerBit, 0});
  }
  Natural p(base.sig);
  for (int i = 1; i < m; ++i) p.multiply(base.sig);
  const int length = p.bitLength();
  if (n > 0) {
    const std::uint64_t lo = p.bitsFrom(length - 128) | (p.anyBelow(length - 128) ? 1 : 0);
    return Ext::nearest(
        {negative, length - 1 + scale + kX87ExponentBias, p.bitsFrom(length - 64), lo});
  }
  // 1 / P by long division: 65 quotient bits of 2^(length + 64) / P and whether a
  // remainder is left (P is no power of two, so the quotient lies strictly between
  // 2^64 and 2^65).
  Natural remainder;
  remainder.setBit(length - 1);
  U128 q;
  for (int step = 0; step <= 65; ++step) {
    if (step > 0) remainder.shiftLeft(1);
    q = {(q.hi << 1) | (q.lo >> 63), q.lo << 1};
    if (remainder.compare(p) >= 0) {
      remainder.subtract(p);
      q.lo |= 1;
    }
  }
  // 1/P = (q + rest) * 2^-(length + 64): hi = q / 2, the last bit and the rest below.
  const std::uint64_t hi = (q.hi << 63) | (q.lo >> 1);
  const std::uint64_t lo = (q.lo << 63) | (remainder.isZero() ? 0 : 1);
  return Ext::nearest({negative, kX87ExponentBias - length - scale, hi, lo});
}

// 2^k raised to a whole exponent of any size: 2^(k * n) exactly, rounded once, so
// that a result half the smallest subnormal is a tie (to even: zero) and not the
// fixed-point approximation's nearest neighbour. Beyond about 2^20 the exponent only
// decides an infinity or a zero, and its parity the sign.
Ext powerOfTwoPower(Operand base, Ext exponent, bool negative) {
  constexpr std::int64_t kFar = std::int64_t{1} << 20;
  const std::int64_t n = Abs(exponent) > Ext(static_cast<double>(kFar))
                             ? (exponent < 0 ? -kFar : kFar)
                             : exponent.toInt64();
  const std::int64_t power = base.exponent - kX87ExponentBias;  // base = 2^power
  const std::int64_t scaled = std::clamp<std::int64_t>(power * n, -kFar, kFar);
  return Ext::nearest({negative, static_cast<int>(scaled) + kX87ExponentBias, kIntegerBit, 0});
}

// ---------------------------------------------------------------------------
// Other exponents, in fixed point

// A 128-bit unsigned fraction or integer and its few operations.
U128 add(U128 a, U128 b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}
U128 subtract(U128 a, U128 b) { return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo}; }
bool less(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }
bool isZero(U128 a) { return (a.hi | a.lo) == 0; }
U128 shiftLeft(U128 a, int s) {
  if (s == 0) return a;
  if (s >= 128) return {};
  if (s >= 64) return {a.lo << (s - 64), 0};
  return {(a.hi << s) | (a.lo >> (64 - s)), a.lo << s};
}
U128 shiftRight(U128 a, int s) {
  if (s == 0) return a;
  if (s >= 128) return {};
  if (s >= 64) return {0, a.hi >> (s - 64)};
  return {a.hi >> s, (a.hi << (64 - s)) | (a.lo >> s)};
}
// floor(a * b / 2^128)
U128 multiplyHigh(U128 a, U128 b) {
  const U128 ll = wide::multiply(a.lo, b.lo), lh = wide::multiply(a.lo, b.hi);
  const U128 hl = wide::multiply(a.hi, b.lo), hh = wide::multiply(a.hi, b.hi);
  // The middle word and what it carries into the top two.
  const U128 middle = add(add(U128{0, ll.hi}, U128{0, lh.lo}), U128{0, hl.lo});
  return add(add(hh, U128{0, lh.hi}), add(U128{0, hl.hi}, U128{0, middle.hi}));
}
// floor(a / d)
U128 divideSmall(U128 a, std::uint64_t d) {
  const std::uint64_t high = a.hi / d;
  const wide::QuotientRemainder low = wide::divide({a.hi % d, a.lo}, d);
  return {high, low.quotient};
}

// A signed number with 64 integer bits and 128 fraction bits, in two's complement:
// value = (top * 2^128 + frac) / 2^128.
struct Fixed {
  std::uint64_t top = 0;
  U128 frac;

  bool isNegative() const { return (top >> 63) != 0; }
  friend Fixed operator+(Fixed a, Fixed b) {
    const U128 f = add(a.frac, b.frac);
    return {a.top + b.top + (less(f, a.frac) ? 1 : 0), f};
  }
  friend Fixed operator-(Fixed a) {
    const U128 f = subtract(U128{}, a.frac);
    return {~a.top + (isZero(a.frac) ? 1 : 0), f};
  }
  friend Fixed operator-(Fixed a, Fixed b) { return a + -b; }
};

// ln 2 * 2^192, truncated.
constexpr std::uint64_t kLn2[3] = {0xB17217F7D1CF79ABu, 0xC9E3B39803F2F6AFu, 0x40F343267298B62Du};

// k * ln 2 for |k| < 2^20, its magnitude truncated.
Fixed ln2Times(std::int64_t k) {
  const std::uint64_t m = static_cast<std::uint64_t>(k < 0 ? -k : k);
  // m * (c0 * 2^128 + c1 * 2^64 + c2) / 2^192, keeping 128 fraction bits.
  const U128 p2 = wide::multiply(kLn2[2], m), p1 = wide::multiply(kLn2[1], m);
  const U128 p0 = wide::multiply(kLn2[0], m);
  const U128 low = add(U128{0, p2.hi}, U128{0, p1.lo});                        // the word at 2^-128
  const U128 mid = add(add(U128{0, p1.hi}, U128{0, p0.lo}), U128{0, low.hi});  // at 2^-64
  const Fixed product{p0.hi + mid.hi, {mid.lo, low.lo}};
  return k < 0 ? -product : product;
}

// A positive number sig * 2^(exponent - 127), sig's top bit set.
struct Wide {
  bool negative;
  int exponent;
  U128 sig;
};

// The fixed-point value as a Wide (the bits below the top 128 dropped); not zero.
Wide toWide(Fixed f) {
  const bool negative = f.isNegative();
  if (negative) f = -f;
  if (f.top != 0) {
    const int lead = std::countl_zero(f.top);  // 64 - lead integer bits
    const U128 sig = lead == 0 ? U128{f.top, f.frac.hi}
                               : U128{(f.top << lead) | (f.frac.hi >> (64 - lead)),
                                      (f.frac.hi << lead) | (f.frac.lo >> (64 - lead))};
    return {negative, 63 - lead, sig};
  }
  const int lead = f.frac.hi != 0 ? std::countl_zero(f.frac.hi) : 64 + std::countl_zero(f.frac.lo);
  return {negative, -1 - lead, shiftLeft(f.frac, lead)};
}

// w as fixed point; |w| < 2^62.
Fixed toFixed(Wide w) {
  const int shift = w.exponent + 1;  // value * 2^128 = sig * 2^shift
  Fixed f;
  if (shift >= 0) {
    f.top = shift == 0 ? 0 : w.sig.hi >> (64 - shift);
    f.frac = shiftLeft(w.sig, shift);
  } else {
    f.frac = shiftRight(w.sig, -shift);
  }
  return w.negative ? -f : f;
}

// ln m for m = sig / 2^63 in [sqrt(1/2), sqrt(2)) (or sig / 2^64 with `half`), m != 1,
// as 2 atanh(u) = 2u (1 + u^2/3 + u^4/5 + ...) with u = (m - 1) / (m + 1).
Wide logOfSignificand(std::uint64_t sig, bool half) {
  // u = numerator / denominator, both in units of 2^-64: |u| < 0.172.
  const U128 one = half ? U128{1, 0} : U128{0, kIntegerBit};
  const U128 m{0, sig};
  const bool negative = half;
  const U128 numerator = half ? subtract(one, m) : subtract(m, one);
  const U128 denominator = add(m, one);
  // 128 significant bits of u by long division, from its first set bit.
  U128 r = numerator;
  int exponent = -1;  // u = q * 2^(exponent - 127)
  while (less(shiftLeft(r, 1), denominator)) {
    r = shiftLeft(r, 1);
    --exponent;
  }
  r = shiftLeft(r, 1);  // now denominator <= r < 2 denominator
  U128 q;
  for (int i = 0; i < 128; ++i) {
    q = shiftLeft(q, 1);
    if (!less(r, denominator)) {
      r = subtract(r, denominator);
      q.lo |= 1;
    }
    r = shiftLeft(r, 1);
  }
  // w = u^2 as a fraction of 2^128; the series 1 + w/3 + w^2/5 + ... as 1 + sum.
  const U128 square = multiplyHigh(q, q);  // u^2 = square * 2^(2 exponent - 126)
  const U128 w = shiftRight(square, -(2 * exponent + 2));
  U128 sum, term = w;
  for (std::uint64_t k = 3; !isZero(term); k += 2) {
    sum = add(sum, divideSmall(term, k));
    term = multiplyHigh(term, w);
  }
  // 2u (1 + sum), renormalised if it carried.
  U128 product = add(q, multiplyHigh(q, sum));
  int resultExponent = exponent + 1;
  if (less(product, q)) {  // carried past 2^128
    product = {(std::uint64_t{1} << 63) | (product.hi >> 1),
               (product.hi << 63) | (product.lo >> 1)};
    ++resultExponent;
  }
  return {negative, resultExponent, product};
}

// ln a for a finite positive a != 1.
Wide logOf(Operand a) {
  constexpr std::uint64_t kRootTwo = 0xB504F333F9DE6484u;            // sqrt(2) * 2^63
  const bool half = a.sig >= kRootTwo;                               // then m = sig / 2^64 < 1
  const int power = a.exponent - kX87ExponentBias + (half ? 1 : 0);  // a = m * 2^power
  if (a.sig == kIntegerBit) return toWide(ln2Times(power));
  const Wide lnM = logOfSignificand(a.sig, half);
  if (power == 0) return lnM;
  // |power * ln 2| >= ln 2 > 2 |ln m|: the sum keeps its relative precision.
  return toWide(ln2Times(power) + toFixed(lnM));
}

// e^t for |t| < 2^14, as an unrounded extended value: t = k ln 2 + r, 0 <= r < ln 2,
// e^r by its Taylor series.
Unrounded expOf(Fixed t) {
  // k from t / ln 2 estimated with 32 fraction bits of t, then settled exactly.
  const bool negative = t.isNegative();
  const Fixed magnitude = negative ? -t : t;
  const std::uint64_t t32 = (magnitude.top << 32) | (magnitude.frac.hi >> 32);
  const U128 estimate = wide::multiply(t32, 0x5C551D94AE0BF85Du);  // * log2(e) * 2^62
  std::int64_t k = static_cast<std::int64_t>(estimate.hi >> 30);   // / 2^94
  if (negative) k = -k - 1;
  Fixed r = t - ln2Times(k);
  const Fixed ln2 = ln2Times(1);
  while (r.isNegative()) {
    --k;
    r = r + ln2;
  }
  while (!(r - ln2).isNegative()) {
    ++k;
    r = r - ln2;
  }
  // e^r = 1 + sum, r^j / j! summed until the terms vanish.
  U128 sum, term = r.frac;
  for (std::uint64_t j = 2; !isZero(term); ++j) {
    sum = add(sum, term);
    term = divideSmall(multiplyHigh(term, r.frac), j);
  }
  const std::uint64_t hi = kIntegerBit | (sum.hi >> 1);
  const std::uint64_t lo = (sum.hi << 63) | (sum.lo >> 1);
  return {false, static_cast<int>(k) + kX87ExponentBias, hi, lo};
}

// Whether a whole extended value is odd.
bool isOdd(Ext whole) {
  const X87Bits b = whole.bits();
  const int power = (b.signAndExponent & kX87ExponentMask) - kX87ExponentBias;
  return power >= 0 && power <= 63 && ((b.significand >> (63 - power)) & 1) != 0;
}

// base^exponent for the cases not taken exactly; `whole` tells whether the exponent
// is a whole number (a negative base then gives the sign by its parity).
Ext generalPower(Ext base, Ext exponent, bool whole) {
  if (base.isNaN() || exponent.isNaN()) return Ext::add(base, exponent);  // the NaN, quiet
  const bool negative = base.isNegative() && whole && isOdd(exponent);
  const Ext magnitude = Abs(base);
  const auto withSign = [negative](Ext v) { return negative ? -v : v; };
  const Ext infinity = Ext::divide(1, 0), zero = Ext(0);
  if (magnitude == 1) return withSign(Ext(1));
  if (exponent.isInfinite()) return (magnitude > 1) == !exponent.isNegative() ? infinity : zero;
  if (magnitude.isInfinite()) return withSign(exponent.isNegative() ? zero : infinity);
  // |t| = |exponent * ln a|; from 2^14 on, far beyond the range either way.
  const Wide lnA = logOf(magnitude.parts());
  const Operand y = exponent.parts();
  const U128 low = wide::multiply(y.sig, lnA.sig.lo), high = wide::multiply(y.sig, lnA.sig.hi);
  // y.sig * lnA.sig = high * 2^64 + low, 192 bits: the top 128, normalised.
  U128 product = add(high, U128{0, low.hi});
  int shiftIn = 0;
  if ((product.hi & kIntegerBit) == 0) {
    product = {(product.hi << 1) | (product.lo >> 63), (product.lo << 1) | (low.lo >> 63)};
    shiftIn = 1;
  }
  // t = product * 2^(exponent of t - 127)
  const int tExponent = (y.exponent - kX87ExponentBias) + lnA.exponent + 1 - shiftIn;
  const bool tNegative = y.negative != lnA.negative;
  if (tExponent >= 14) return withSign(tNegative ? zero : infinity);
  return withSign(Ext::nearest(expOf(toFixed({tNegative, tExponent, product}))));
}

}  // namespace

Ext Power(Ext base, Ext exponent) {
  if (exponent == 0) return Ext(1);
  if (base == 0) {
    if (exponent < 0) raiseFault(kIllegalFunctionCall);
    return Ext(0);
  }
  const bool whole = roundToIntegral(exponent) == exponent;
  if (base < 0 && !whole) raiseFault(kIllegalFunctionCall);
  // Each result is the nearest extended value to the exact power: the square root
  // for the exponent 0.5, the exact product for small whole exponents (a negative
  // base gets its sign by the parity); any other exponent in fixed point.
  Ext result;
  if (exponent == 0.5) {
    result = Sqrt(base);
  } else if (whole && !base.isInfinite() && !base.isNaN() && base.parts().sig == kIntegerBit) {
    result = powerOfTwoPower(base.parts(), exponent, base < 0 && isOdd(exponent));
  } else if (whole && Abs(exponent) <= kExactPowerLimit && !base.isInfinite() && !base.isNaN()) {
    result = exactWholePower(base.parts(), static_cast<int>(exponent.toInt64()));
  } else {
    result = generalPower(base, exponent, whole);
  }
  if (result.isInfinite()) raiseFault(kOverflow);
  return result;
}

}  // namespace mg
