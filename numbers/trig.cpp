// Correctly rounded sine, cosine and tangent in integer fixed-point arithmetic.
//
// An argument x = m * 2^E (m the 64-bit significand) is reduced to
//     x * 2/pi = 4n + q + f,   q in 0..3,   |f| <= 1/2,
// by multiplying m with a window of the bits of 2/pi, so that x = n * 2pi + q * pi/2 + r
// with r = f * pi/2 in [-pi/4, pi/4]. The function of x is then +-sin|r|, +-cos|r| or a
// quotient of the two, evaluated from the series of sin(r)/r and cos(r) in fixed point
// of W words (value = integer / 2^(64 W)).
//
// The first evaluation is 2 words wide. Every step's error is bounded a priori (the
// bounds are worked out where the steps are), so the evaluation yields a value and a
// bound on its distance from the exact result. When no rounding boundary of the 64-bit
// significand lies within that distance, the rounding of the value is the rounding of
// the exact result. Otherwise (about once in 2^56 random arguments) the same
// evaluation runs 7 words wide, with a bound of about 2^-440 of the result.
#include "numbers/trig.h"

#include <algorithm>
#include <span>

#include "numbers/trig_tables.h"
#include "numbers/wide_fraction.h"
#include "numbers/wide_natural.h"

namespace mg {
namespace trig_detail {

namespace {

// Fixed point of N words: the value is the integer over 2^(64 N). "ulp" below is
// 2^(-64 N), the fraction's unit.
template <int N>
using Fraction = wide::WideFraction<N>;

// ---------------------------------------------------------------------------
// Constants

// floor(2^(64 N) / k!) for k = 2, 3, ...: the coefficients of the series, each below
// its exact value by less than one ulp. floor(floor(a / b) / c) = floor(a / (b c)), so
// dividing the previous one by k gives the next one exactly.
template <int N>
struct InverseFactorials {
  static constexpr int kCapacity = 100;
  std::array<Fraction<N>, kCapacity + 1> value{};  // value[k]; 0 and 1 unused
  int last = 0;                                    // the largest k with a nonzero value

  constexpr InverseFactorials() {
    wide::WideNatural<N + 1> current;
    current.setBit(64 * N);  // 2^(64 N) / 1!
    for (int k = 2; k <= kCapacity; ++k) {
      current.divideBy(static_cast<std::uint64_t>(k));
      if (current.isZero()) break;
      for (int i = 0; i < N; ++i) value[k].setWord(i, current.word(i));
      last = k;
    }
  }
};

template <int N>
inline constexpr InverseFactorials<N> kInverseFactorials{};

// pi/4 to N words, below it by less than one ulp.
template <int N>
constexpr Fraction<N> quarterPi() {
  return Fraction<N>::fromMostSignificantFirst(trig_tables::kQuarterPi);
}

inline constexpr int kBias = kX87ExponentBias;
// Biased exponent of the values in [1/2, 1); below it the argument needs no reduction.
inline constexpr int kHalfExponent = kBias - 1;
// The significand of the largest extended value below pi/4 at kHalfExponent.
inline constexpr std::uint64_t kBelowQuarterPi = trig_tables::kQuarterPi[0];

// ---------------------------------------------------------------------------
// Argument reduction

// |r| = mantissa * 2^-shift with mantissa in [1/2, 1) (an N-word fraction), within
// 5 ulps of the mantissa (exact when x is r); r's sign and x's quadrant.
template <int N>
struct Reduced {
  Fraction<N> mantissa{};
  int shift = 0;
  int quadrant = 0;
  bool negative = false;
};

// The highest E of x = m * 2^E.
inline constexpr int kHighestE = kX87MaxExponent - kBias - 63;

// Words of 2/pi taken for an N-word evaluation. The product m * window has
// FB >= 64 K - 65 fraction bits and is below the exact x * 2/pi (mod 4) by less than
// 2^64 units of its last bit (the bits of 2/pi beyond the window, times m < 2^64), so
// |f| is known to within 2^(64 - FB) <= 2^(129 - 64 K). With |f| >= 2^-77 and K = N + 4
// that is within 2^(-64 N - 51) of |f| relative: far inside one ulp of the N-word
// mantissa.
template <int N>
inline constexpr int kWindowWords = N + 4;

// The first table word that matters for E: the bits of 2/pi of weights down to
// 2^-(E - 2) give multiples of 4 when multiplied by m * 2^E, and drop out.
constexpr int firstWindowWord(int e) { return e >= 2 ? (e - 2) / 64 : 0; }

static_assert(firstWindowWord(kHighestE) + kWindowWords<kExactWords> <=
                  static_cast<int>(trig_tables::kTwoOverPi.size()),
              "the table of 2/pi must reach the window of the highest exponent");
// |f|'s error in ulps of F (|f| = F 2^-z, z below kReductionCancellationBits) is at most
// 2^(129 - 64 (K - N) + z).
static_assert(129 - 64 * (kWindowWords<kFastWords> - kFastWords) +
                      (kReductionCancellationBits - 1) <=
                  -51,
              "the window must hold the closest approach to a multiple of pi/2");

template <int N>
Reduced<N> reduce(std::uint64_t m, int biasedExponent) {
  Reduced<N> reduced;
  if (biasedExponent < kHalfExponent || (biasedExponent == kHalfExponent && m <= kBelowQuarterPi)) {
    // |x| < pi/4: r is x itself, exactly.
    reduced.mantissa.setWord(N - 1, m);
    reduced.shift = kHalfExponent - biasedExponent;
    return reduced;
  }

  constexpr int K = kWindowWords<N>;
  const int e = biasedExponent - kBias - 63;
  const int first = firstWindowWord(e);
  auto product = wide::WideNatural<K + 1>::fromMostSignificantFirst(
      std::span(trig_tables::kTwoOverPi).subspan(first, K));
  product.multiply(m);

  // product * 2^-fractionBits = x * 2/pi (mod 4), to within the bound above. The
  // fraction is taken to N + 2 words, which moves |f| by less than 2^(-64 N - 128): within
  // 2^-52 ulps of F as well.
  const int fractionBits = 64 * (first + K) - e;
  reduced.quadrant = (product.bit(fractionBits) ? 1 : 0) | (product.bit(fractionBits + 1) ? 2 : 0);
  constexpr int kFractionWords = N + 2;
  Fraction<kFractionWords> fraction;
  for (int i = 0; i < kFractionWords; ++i)
    fraction.setWord(i, product.bitsFrom(fractionBits - 64 * (kFractionWords - i)));
  if (fraction.atLeastHalf()) {
    // The fraction is at least 1/2: f = fraction - 1, towards the next quadrant.
    reduced.negative = true;
    reduced.quadrant = (reduced.quadrant + 1) & 3;
    fraction = -fraction;
  }

  // |f| = F * 2^-z with F in [1/2, 1): F is the N words from |f|'s leading bit, which
  // lies in the top 77 bits of the fraction (|f| >= 2^-77).
  const int leading = std::max(fraction.bitLength() - 1, 0);  // bit index of the leading one
  const int z = 64 * kFractionWords - 1 - leading;
  const Fraction<N> f = fraction.template wordsFrom<N>(std::max(leading - 64 * N + 1, 0));

  // r = (pi/2) |f| = 2 (pi/4) F 2^-z. The exact product of the N-word pi/4 and F is
  // within 0.79 (1 + 2^-50) + 1 ulps of (pi/4) F; normalising doubles that at most,
  // and truncating to N words adds one ulp: 4.6 ulps in all.
  Fraction<2 * N> r = exactProduct(quarterPi<N>(), f);
  reduced.shift = z - 1;
  if (!r.atLeastHalf()) {
    r = r << 1;
    reduced.shift = z;
  }
  reduced.mantissa = r.template top<N>();
  return reduced;
}

// ---------------------------------------------------------------------------
// The series on [0, pi/4]
//
// Bounds, in ulps, with e_R <= 5 the error of |r|'s mantissa:
//   t = r^2 from the N-word r (|r| within e_R + 1): e_t <= (e_R + 1) 2 (pi/4) + 1 <= 10.5.
//   Horner, h_i = a_i - t h_(i+1), each a_i (floor) and product within one ulp, t <= 0.62:
//     e_i <= 2 + 0.62 e_(i+1) + h_(i+1) e_t, so e_i <= 5.5 for sine (h_(i+1) <= 1/120) and
//     e_i <= 6.5 for cosine (h_(i+1) <= 1/24).
//   The omitted terms: below the first coefficient that is zero in N words, one ulp.

// t = r^2 as an N-word fraction.
template <int N>
Fraction<N> squareOf(const Reduced<N>& r) {
  const Fraction<N> fixed = r.mantissa >> r.shift;
  return fixed * fixed;
}

// sum over i >= 1 of (-1)^(i+1) t^i / (2i + offset)! while the coefficient is nonzero:
// 1 - sin(r)/r for offset 1, 1 - cos(r) for offset 0.
template <int N>
Fraction<N> alternatingSeries(const Fraction<N>& t, int offset) {
  const auto& c = kInverseFactorials<N>;
  int i = (c.last - offset) / 2;
  Fraction<N> h = c.value[2 * i + offset];
  for (--i; i >= 1; --i) h = c.value[2 * i + offset] - t * h;
  return t * h;
}

// Both series, the same steps as above, taken in turns: the two chains of products are
// independent, so the processor overlaps them.
template <int N>
std::array<Fraction<N>, 2> bothSeries(const Fraction<N>& t) {
  const auto& c = kInverseFactorials<N>;
  int sineTop = (c.last - 1) / 2, cosineTop = c.last / 2;
  Fraction<N> s = c.value[2 * sineTop + 1], k = c.value[2 * cosineTop];
  while (cosineTop > sineTop) {
    --cosineTop;
    k = c.value[2 * cosineTop] - t * k;
  }
  while (sineTop > cosineTop) {
    --sineTop;
    s = c.value[2 * sineTop + 1] - t * s;
  }
  for (int i = sineTop - 1; i >= 1; --i) {
    s = c.value[2 * i + 1] - t * s;
    k = c.value[2 * i] - t * k;
  }
  return {t * s, t * k};
}

// A positive result: mantissa * 2^(exponent - 64 N), mantissa's top bit set.
template <int N>
struct Value {
  Fraction<N> mantissa{};
  int exponent = 0;
  std::uint64_t errorBound = 0;
};

// sin|r| = |r| (1 - S) with S = 1 - sin(r)/r below 0.1.
// S: 1 + 0.62 * 5.5 + e_t / 6 + 1 (omitted terms) <= 7.2 ulps. |r| (1 - S): e_R + 1 +
// 7.2 + 0.1 e_R <= 13.7; normalising doubles it at most: 28 ulps, taken as 32.
inline constexpr std::uint64_t kSineBound = 32;
// cos|r| = 1 - C with C = 1 - cos(r) below 0.3: 1 + 0.62 * 6.5 + e_t / 2 + 1 <= 11.3
// ulps, one more when C is zero and 1 is stood for by the largest fraction: taken as 16.
inline constexpr std::uint64_t kCosineBound = 16;
// A quotient of the two: each mantissa is at least 1/2, so their relative errors are at
// most 2 * 32 and 2 * 16 ulps; the quotient's mantissa is within 2 (32 + 16)(1 + 2^-100)
// + 1 (its truncation) ulps: taken as 100.
inline constexpr std::uint64_t kTangentBound = 100;

// From s = 1 - sin(r)/r.
template <int N>
Value<N> sineOfReduced(const Reduced<N>& r, const Fraction<N>& s) {
  Value<N> v;
  v.mantissa = r.mantissa - r.mantissa * s;
  v.exponent = -r.shift;
  if (!v.mantissa.atLeastHalf()) {
    v.mantissa = v.mantissa << 1;
    --v.exponent;
  }
  v.errorBound = kSineBound;
  return v;
}

// From c = 1 - cos(r).
template <int N>
Value<N> cosineOfReduced(const Fraction<N>& c) {
  Value<N> v;
  v.mantissa = c.isZero() ? Fraction<N>::largest() : -c;
  v.exponent = 0;
  v.errorBound = kCosineBound;
  return v;
}

template <int N>
Value<N> quotient(const Value<N>& numerator, const Value<N>& denominator) {
  Value<N> v;
  Fraction<2 * N> u = numerator.mantissa.template widened<2 * N>();
  v.exponent = numerator.exponent - denominator.exponent;
  if (numerator.mantissa.compare(denominator.mantissa) >= 0) {
    u = u >> 1;  // divide half the numerator, so the quotient stays below 1
    ++v.exponent;
  }
  v.mantissa = Fraction<N>::quotient(u, denominator.mantissa);
  v.errorBound = kTangentBound;
  return v;
}

// The function of |x| from its reduction, and the sign of the result.
template <int N>
Approximation evaluate(Function function, bool argumentNegative, std::uint64_t m,
                       int biasedExponent) {
  const Reduced<N> r = reduce<N>(m, biasedExponent);
  const Fraction<N> t = squareOf(r);
  const bool odd = (r.quadrant & 1) != 0;
  Value<N> v;
  bool negative = false;
  switch (function) {
    case Function::Sine:  // q = 0: sin r, 1: cos r, 2: -sin r, 3: -cos r
      v = odd ? cosineOfReduced<N>(alternatingSeries<N>(t, 0))
              : sineOfReduced<N>(r, alternatingSeries<N>(t, 1));
      negative = (r.quadrant >= 2) != (!odd && r.negative);
      negative = negative != argumentNegative;
      break;
    case Function::Cosine:  // q = 0: cos r, 1: -sin r, 2: -cos r, 3: sin r
      v = odd ? sineOfReduced<N>(r, alternatingSeries<N>(t, 1))
              : cosineOfReduced<N>(alternatingSeries<N>(t, 0));
      negative = odd ? (r.negative != (r.quadrant == 1)) : r.quadrant == 2;
      break;
    case Function::Tangent: {  // even q: tan r, odd q: -1 / tan r
      const std::array<Fraction<N>, 2> series = bothSeries<N>(t);
      const Value<N> sine = sineOfReduced<N>(r, series[0]);
      const Value<N> cosine = cosineOfReduced<N>(series[1]);
      v = odd ? quotient<N>(cosine, sine) : quotient<N>(sine, cosine);
      negative = (r.negative != odd) != argumentNegative;
      break;
    }
  }
  Approximation a;
  a.negative = negative;
  a.exponent = v.exponent;
  a.words = N;
  for (int i = 0; i < N; ++i) a.mantissa[i] = v.mantissa.word(i);
  a.errorBound = v.errorBound;
  return a;
}

// ---------------------------------------------------------------------------
// Rounding to the 64-bit significand

// Whether the exact result, within errorBound of the approximation, rounds as the
// approximation does: the words below the top one must be further than the bound from
// half an ulp of the 64-bit significand, the only rounding boundary within reach.
bool roundingIsDecided(const Approximation& a) {
  // rest = the words below the top one; half = half an ulp of the 64-bit significand.
  const std::uint64_t half = std::uint64_t{1} << 63;
  if (a.words == 2) {
    const std::uint64_t rest = a.mantissa[0];
    return (rest >= half ? rest - half : half - rest) > a.errorBound;
  }
  // The words of rest at the top of the widest fraction, so that 1/2 stands for half.
  constexpr int kWidest = kExactWords - 1;
  const int n = a.words - 1;
  Fraction<kWidest> rest;
  for (int i = 0; i < n; ++i) rest.setWord(kWidest - n + i, a.mantissa[i]);
  const Fraction<kWidest> halfWay = Fraction<kWidest>::half();
  const Fraction<kWidest> distance = rest.atLeastHalf() ? rest - halfWay : halfWay - rest;
  return (distance >> 64 * (kWidest - n)).exceedsUnits(a.errorBound);
}

// The approximation rounded to nearest (a tie of the approximation itself upwards).
X87Bits roundToNearest(const Approximation& a) {
  std::uint64_t significand = a.mantissa[a.words - 1];
  int exponent = a.exponent;
  if ((a.mantissa[a.words - 2] >> 63) != 0) {
    ++significand;
    if (significand == 0) {  // carried out of the top: the next binade
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  // value = significand * 2^(exponent - 64) = significand * 2^(biased - bias - 63).
  const int biased = exponent + kBias - 1;
  return X87Bits{static_cast<std::uint16_t>((a.negative ? kX87SignBit : 0u) | biased), significand};
}

// ---------------------------------------------------------------------------
// Arguments

struct Argument {
  bool negative = false;
  int biasedExponent = 0;
  std::uint64_t significand = 0;
};

// Below 2^-33, x - x^3/6 and x + x^3/3 are within a quarter of an ulp below and above x,
// and 1 - x^2/2 within a quarter of an ulp below 1.
inline constexpr int kSmallestEvaluatedExponent = kBias - 33;

std::optional<Argument> canonical(X87Bits x) {
  Argument a;
  a.negative = (x.signAndExponent & kX87SignBit) != 0;
  a.biasedExponent = x.signAndExponent & kX87ExponentMask;
  a.significand = x.significand;
  const bool integerBit = (x.significand >> 63) != 0;
  if (a.biasedExponent == kX87ExponentMask) return std::nullopt;  // infinity, NaN
  if (a.biasedExponent != 0 && !integerBit) return std::nullopt;  // unnormal
  if (a.biasedExponent == 0 && integerBit) a.biasedExponent = 1;  // pseudo-denormal
  return a;
}

X87Bits bitsOf(const Argument& a) {
  return {static_cast<std::uint16_t>((a.negative ? kX87SignBit : 0u) | a.biasedExponent),
          a.significand};
}

inline constexpr X87Bits kOne{kBias, std::uint64_t{1} << 63};

X87Bits correctlyRounded(Function function, X87Bits x) {
  const std::optional<Argument> a = canonical(x);
  if (!a) return kTrigNaN;
  if (a->biasedExponent < kSmallestEvaluatedExponent) {
    return function == Function::Cosine ? kOne : bitsOf(*a);
  }
  const X87Bits canonicalX = bitsOf(*a);
  if (auto fast = roundIfDecided(approximate(function, canonicalX, kFastWords))) return *fast;
  const Approximation exact = approximate(function, canonicalX, kExactWords);
  if (auto rounded = roundIfDecided(exact)) return *rounded;
  // Not reached for any argument tried: the exact result would have to lie within
  // 2^-430 of a rounding boundary. The nearest value to the approximation is then
  // still the answer unless the exact result lies on the other side.
  return roundToNearest(exact);
}

}  // namespace

Approximation approximate(Function function, X87Bits x, int words) {
  const bool negative = (x.signAndExponent & kX87SignBit) != 0;
  const int biasedExponent = x.signAndExponent & kX87ExponentMask;
  return words == kFastWords
             ? evaluate<kFastWords>(function, negative, x.significand, biasedExponent)
             : evaluate<kExactWords>(function, negative, x.significand, biasedExponent);
}

std::optional<X87Bits> roundIfDecided(const Approximation& a) {
  if (!roundingIsDecided(a)) return std::nullopt;
  return roundToNearest(a);
}

}  // namespace trig_detail

X87Bits sineBits(X87Bits x) {
  return trig_detail::correctlyRounded(trig_detail::Function::Sine, x);
}
X87Bits cosineBits(X87Bits x) {
  return trig_detail::correctlyRounded(trig_detail::Function::Cosine, x);
}
X87Bits tangentBits(X87Bits x) {
  return trig_detail::correctlyRounded(trig_detail::Function::Tangent, x);
}

}  // namespace mg
