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
#include <bit>
#include <cstddef>
#include <span>

#include "numbers/trig_tables.h"
#include "numbers/wide_int.h"
#include "numbers/wide_natural.h"

#if defined(__SIZEOF_INT128__) && !defined(MATHGALLERY_NO_INT128)
#define MATHGALLERY_TRIG_INT128 1
#endif

namespace mg {
namespace trig_detail {

namespace {

#if MATHGALLERY_TRIG_INT128
__extension__ typedef unsigned __int128 Uint128;
#endif

// ---------------------------------------------------------------------------
// Fixed point of N words, least significant word first: the value is the integer
// over 2^(64 N). "ulp" below is 2^(-64 N).

template <int N>
using Words = std::array<std::uint64_t, N>;

template <std::size_t N>
constexpr bool isZero(const std::array<std::uint64_t, N>& a) {
  for (std::uint64_t w : a) {
    if (w != 0) return false;
  }
  return true;
}

// a - b, for a >= b.
template <int N>
Words<N> subtract(const Words<N>& a, const Words<N>& b) {
  Words<N> d{};
  std::uint64_t borrow = 0;
  for (int i = 0; i < N; ++i) {
    const std::uint64_t step = a[i] - b[i];
    d[i] = step - borrow;
    borrow = (a[i] < b[i]) | (step < borrow);
  }
  return d;
}

// 2^(64 N) - a, modulo 2^(64 N).
template <std::size_t N>
std::array<std::uint64_t, N> negate(const std::array<std::uint64_t, N>& a) {
  std::array<std::uint64_t, N> d{};
  std::uint64_t carry = 1;
  for (std::size_t i = 0; i < N; ++i) {
    d[i] = ~a[i] + carry;
    carry = carry & (d[i] == 0);
  }
  return d;
}

// The exact product a * b, 2N words.
template <int N>
Words<2 * N> multiplyFull(const Words<N>& a, const Words<N>& b) {
  Words<2 * N> p{};
  for (int i = 0; i < N; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < N; ++j) {
      const wide::U128 w = wide::multiply(a[i], b[j]);
      const std::uint64_t low = w.lo + carry;
      const std::uint64_t high = w.hi + (low < w.lo);  // cannot overflow
      const std::uint64_t sum = p[i + j] + low;
      carry = high + (sum < low);
      p[i + j] = sum;
    }
    p[i + N] = carry;
  }
  return p;
}

template <int N>
Words<N> highHalf(const Words<2 * N>& p) {
  Words<N> h{};
  for (int i = 0; i < N; ++i) h[i] = p[i + N];
  return h;
}

// a * b truncated to N words: below the exact product by less than one ulp.
template <int N>
Words<N> multiply(const Words<N>& a, const Words<N>& b) {
  return highHalf<N>(multiplyFull<N>(a, b));
}

// The same for two words, written out: the fast evaluation spends most of its time here.
template <>
Words<2> multiply<2>(const Words<2>& a, const Words<2>& b) {
  const wide::U128 p00 = wide::multiply(a[0], b[0]), p01 = wide::multiply(a[0], b[1]);
  const wide::U128 p10 = wide::multiply(a[1], b[0]), p11 = wide::multiply(a[1], b[1]);
#if MATHGALLERY_TRIG_INT128
  // The same sums, as the compiler's add-with-carry chains.
  const Uint128 word1 = static_cast<Uint128>(p00.hi) + p01.lo + p10.lo;
  const Uint128 top = ((static_cast<Uint128>(p11.hi) << 64) | p11.lo) + p01.hi + p10.hi +
                      static_cast<std::uint64_t>(word1 >> 64);
  return {static_cast<std::uint64_t>(top), static_cast<std::uint64_t>(top >> 64)};
#else
  // Word 1 of the product only for its carries into word 2.
  std::uint64_t word1 = p00.hi + p01.lo;
  std::uint64_t carry = word1 < p01.lo;
  word1 += p10.lo;
  carry += word1 < p10.lo;
  std::uint64_t word2 = p11.lo + p01.hi;
  std::uint64_t carry2 = word2 < p01.hi;
  word2 += p10.hi;
  carry2 += word2 < p10.hi;
  word2 += carry;
  carry2 += word2 < carry;
  return {word2, p11.hi + carry2};
#endif
}

// a / 2^shift, truncated.
template <int N>
Words<N> shiftRight(const Words<N>& a, int shift) {
  Words<N> d{};
  const int wordShift = shift / 64, bitShift = shift % 64;
  for (int i = 0; i + wordShift < N; ++i) {
    d[i] = a[i + wordShift] >> bitShift;
    if (bitShift != 0 && i + wordShift + 1 < N) d[i] |= a[i + wordShift + 1] << (64 - bitShift);
  }
  return d;
}

template <std::size_t N>
std::array<std::uint64_t, N> shiftLeftOne(const std::array<std::uint64_t, N>& a) {
  std::array<std::uint64_t, N> d{};
  for (std::size_t i = N; i-- > 0;) d[i] = (a[i] << 1) | (i > 0 ? a[i - 1] >> 63 : 0);
  return d;
}

template <std::size_t N>
bool topBitSet(const std::array<std::uint64_t, N>& a) {
  return (a[N - 1] >> 63) != 0;
}

// The M words of a multi-word integer from bit `lowest` upwards.
template <int M, std::size_t N>
Words<M> bitsFrom(const std::array<std::uint64_t, N>& a, int lowest) {
  Words<M> d{};
  const int wordShift = lowest / 64, bitShift = lowest % 64;
  for (int i = 0; i < M; ++i) {
    const int at = i + wordShift;
    if (at < static_cast<int>(N)) d[i] = a[at] >> bitShift;
    if (bitShift != 0 && at + 1 < static_cast<int>(N)) d[i] |= a[at + 1] << (64 - bitShift);
  }
  return d;
}

// floor(U / V) for a 2N-word U and an N-word V with its top bit set, where the top
// half of U is below V, so the quotient fits N words (Knuth's algorithm D in 64-bit
// digits).
template <int N>
Words<N> divide(Words<2 * N> u, const Words<N>& v) {
  static_assert(N >= 2);
  Words<N> q{};
  for (int j = N - 1; j >= 0; --j) {
    // Estimate the digit from the top two digits of the remainder and the top one of
    // V, then correct with V's second digit: at most two too large after that.
    std::uint64_t digit = 0;
    std::uint64_t rest = 0;
    bool restOverflows = false;
    if (u[j + N] >= v[N - 1]) {
      digit = ~std::uint64_t{0};
      rest = u[j + N - 1] + v[N - 1];
      restOverflows = rest < v[N - 1];
    } else {
      const wide::QuotientRemainder d = wide::divide({u[j + N], u[j + N - 1]}, v[N - 1]);
      digit = d.quotient;
      rest = d.remainder;
    }
    while (!restOverflows) {
      const wide::U128 guess = wide::multiply(digit, v[N - 2]);
      if (guess.hi < rest || (guess.hi == rest && guess.lo <= u[j + N - 2])) break;
      --digit;
      rest += v[N - 1];
      restOverflows = rest < v[N - 1];
    }
    // Subtract digit * V from the remainder's N + 1 top digits.
    std::uint64_t carry = 0, borrow = 0;
    for (int i = 0; i <= N; ++i) {
      std::uint64_t product = carry;
      if (i < N) {
        const wide::U128 w = wide::multiply(digit, v[i]);
        product = w.lo + carry;
        carry = w.hi + (product < w.lo);
      }
      const std::uint64_t before = u[i + j];
      const std::uint64_t step = before - product;
      u[i + j] = step - borrow;
      borrow = (before < product) | (step < borrow);
    }
    if (borrow != 0) {  // one too large: add V back
      --digit;
      std::uint64_t add = 0;
      for (int i = 0; i < N; ++i) {
        const std::uint64_t sum = u[i + j] + v[i];
        const std::uint64_t withCarry = sum + add;
        add = (sum < v[i]) | (withCarry < add);
        u[i + j] = withCarry;
      }
      u[j + N] += add;
    }
    q[j] = digit;
  }
  return q;
}

// ---------------------------------------------------------------------------
// Constants

// floor(2^(64 N) / k!) for k = 2, 3, ...: the coefficients of the series, each below
// its exact value by less than one ulp. floor(floor(a / b) / c) = floor(a / (b c)), so
// dividing the previous one by k gives the next one exactly.
template <int N>
struct InverseFactorials {
  static constexpr int kCapacity = 100;
  std::array<Words<N>, kCapacity + 1> value{};  // value[k]; 0 and 1 unused
  int last = 0;                                 // the largest k with a nonzero value

  constexpr InverseFactorials() {
    wide::WideNatural<N + 1> current;
    current.setBit(64 * N);  // 2^(64 N) / 1!
    for (int k = 2; k <= kCapacity; ++k) {
      current.divideBy(static_cast<std::uint64_t>(k));
      if (current.isZero()) break;
      for (int i = 0; i < N; ++i) value[k][i] = current.word(i);
      last = k;
    }
  }
};

template <int N>
inline constexpr InverseFactorials<N> kInverseFactorials{};

// pi/4 to N words, below it by less than one ulp.
template <int N>
constexpr Words<N> quarterPi() {
  Words<N> q{};
  for (int i = 0; i < N; ++i) q[i] = trig_tables::kQuarterPi[N - 1 - i];
  return q;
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
  Words<N> mantissa{};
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
    reduced.mantissa[N - 1] = m;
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
  std::array<std::uint64_t, kFractionWords> fraction{};
  for (int i = 0; i < kFractionWords; ++i)
    fraction[i] = product.bitsFrom(fractionBits - 64 * (kFractionWords - i));
  if (topBitSet(fraction)) {
    // The fraction is at least 1/2: f = fraction - 1, towards the next quadrant.
    reduced.negative = true;
    reduced.quadrant = (reduced.quadrant + 1) & 3;
    fraction = negate(fraction);
  }

  // |f| = F * 2^-z with F in [1/2, 1): F is the N words from |f|'s leading bit, which
  // lies in the top 77 bits of the fraction (|f| >= 2^-77).
  int leading = 0;  // bit index of the leading one
  for (int i = kFractionWords - 1; i >= 0; --i) {
    if (fraction[i] != 0) {
      leading = 64 * i + 63 - std::countl_zero(fraction[i]);
      break;
    }
  }
  const int z = 64 * kFractionWords - 1 - leading;
  const Words<N> f = bitsFrom<N>(fraction, std::max(leading - 64 * N + 1, 0));

  // r = (pi/2) |f| = 2 (pi/4) F 2^-z. The exact product of the N-word pi/4 and F is
  // within 0.79 (1 + 2^-50) + 1 ulps of (pi/4) F; normalising doubles that at most,
  // and truncating to N words adds one ulp: 4.6 ulps in all.
  Words<2 * N> r = multiplyFull<N>(quarterPi<N>(), f);
  reduced.shift = z - 1;
  if (!topBitSet(r)) {
    r = shiftLeftOne(r);
    reduced.shift = z;
  }
  reduced.mantissa = highHalf<N>(r);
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
Words<N> squareOf(const Reduced<N>& r) {
  const Words<N> fixed = shiftRight<N>(r.mantissa, r.shift);
  return multiply<N>(fixed, fixed);
}

// sum over i >= 1 of (-1)^(i+1) t^i / (2i + offset)! while the coefficient is nonzero:
// 1 - sin(r)/r for offset 1, 1 - cos(r) for offset 0.
template <int N>
Words<N> alternatingSeries(const Words<N>& t, int offset) {
  const auto& c = kInverseFactorials<N>;
  int i = (c.last - offset) / 2;
  Words<N> h = c.value[2 * i + offset];
  for (--i; i >= 1; --i) h = subtract<N>(c.value[2 * i + offset], multiply<N>(t, h));
  return multiply<N>(t, h);
}

// Both series, the same steps as above, taken in turns: the two chains of products are
// independent, so the processor overlaps them.
template <int N>
std::array<Words<N>, 2> bothSeries(const Words<N>& t) {
  const auto& c = kInverseFactorials<N>;
  int sineTop = (c.last - 1) / 2, cosineTop = c.last / 2;
  Words<N> s = c.value[2 * sineTop + 1], k = c.value[2 * cosineTop];
  while (cosineTop > sineTop) {
    --cosineTop;
    k = subtract<N>(c.value[2 * cosineTop], multiply<N>(t, k));
  }
  while (sineTop > cosineTop) {
    --sineTop;
    s = subtract<N>(c.value[2 * sineTop + 1], multiply<N>(t, s));
  }
  for (int i = sineTop - 1; i >= 1; --i) {
    s = subtract<N>(c.value[2 * i + 1], multiply<N>(t, s));
    k = subtract<N>(c.value[2 * i], multiply<N>(t, k));
  }
  return {multiply<N>(t, s), multiply<N>(t, k)};
}

// A positive result: mantissa * 2^(exponent - 64 N), mantissa's top bit set.
template <int N>
struct Value {
  Words<N> mantissa{};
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
Value<N> sineOfReduced(const Reduced<N>& r, const Words<N>& s) {
  Value<N> v;
  v.mantissa = subtract<N>(r.mantissa, multiply<N>(r.mantissa, s));
  v.exponent = -r.shift;
  if (!topBitSet(v.mantissa)) {
    v.mantissa = shiftLeftOne(v.mantissa);
    --v.exponent;
  }
  v.errorBound = kSineBound;
  return v;
}

// From c = 1 - cos(r).
template <int N>
Value<N> cosineOfReduced(const Words<N>& c) {
  Value<N> v;
  if (isZero(c)) {
    v.mantissa.fill(~std::uint64_t{0});
  } else {
    v.mantissa = negate(c);
  }
  v.exponent = 0;
  v.errorBound = kCosineBound;
  return v;
}

template <int N>
Value<N> quotient(const Value<N>& numerator, const Value<N>& denominator) {
  Value<N> v;
  Words<2 * N> u{};
  for (int i = 0; i < N; ++i) u[i + N] = numerator.mantissa[i];
  v.exponent = numerator.exponent - denominator.exponent;
  bool atLeastOne = true;  // numerator's mantissa >= denominator's
  for (int i = N - 1; i >= 0; --i) {
    if (numerator.mantissa[i] != denominator.mantissa[i]) {
      atLeastOne = numerator.mantissa[i] > denominator.mantissa[i];
      break;
    }
  }
  if (atLeastOne) {  // divide half the numerator, so the quotient stays below 1
    u = shiftRight<2 * N>(u, 1);
    ++v.exponent;
  }
  v.mantissa = divide<N>(u, denominator.mantissa);
  v.errorBound = kTangentBound;
  return v;
}

// The function of |x| from its reduction, and the sign of the result.
template <int N>
Approximation evaluate(Function function, bool argumentNegative, std::uint64_t m,
                       int biasedExponent) {
  const Reduced<N> r = reduce<N>(m, biasedExponent);
  const Words<N> t = squareOf(r);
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
      const std::array<Words<N>, 2> series = bothSeries<N>(t);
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
  for (int i = 0; i < N; ++i) a.mantissa[i] = v.mantissa[i];
  a.errorBound = v.errorBound;
  return a;
}

// ---------------------------------------------------------------------------
// Rounding to the 64-bit significand

// Whether the exact result, within errorBound of the approximation, rounds as the
// approximation does: the words below the top one must be further than the bound from
// half an ulp of the 64-bit significand, the only rounding boundary within reach.
bool roundingIsDecided(const Approximation& a) {
  // rest = the words below the top one, least significant first; half = 2^63 in the
  // top word of rest.
  const std::uint64_t half = std::uint64_t{1} << 63;
  if (a.words == 2) {
    const std::uint64_t rest = a.mantissa[0];
    return (rest >= half ? rest - half : half - rest) > a.errorBound;
  }
  const int n = a.words - 1;
  Words<kExactWords - 1> rest{};
  for (int i = 0; i < n; ++i) rest[i] = a.mantissa[i];
  Words<kExactWords - 1> distance = rest;
  if (rest[n - 1] >= half) {
    distance[n - 1] -= half;
  } else {
    Words<kExactWords - 1> halfWords{};
    halfWords[n - 1] = half;
    distance = subtract<kExactWords - 1>(halfWords, rest);
  }
  for (int i = 1; i < n; ++i) {
    if (distance[i] != 0) return true;
  }
  return distance[0] > a.errorBound;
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
  return X87Bits{static_cast<std::uint16_t>((a.negative ? 0x8000u : 0u) | biased), significand};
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
  a.negative = (x.signAndExponent & 0x8000u) != 0;
  a.biasedExponent = x.signAndExponent & kX87ExponentMask;
  a.significand = x.significand;
  const bool integerBit = (x.significand >> 63) != 0;
  if (a.biasedExponent == kX87ExponentMask) return std::nullopt;  // infinity, NaN
  if (a.biasedExponent != 0 && !integerBit) return std::nullopt;  // unnormal
  if (a.biasedExponent == 0 && integerBit) a.biasedExponent = 1;  // pseudo-denormal
  return a;
}

X87Bits bitsOf(const Argument& a) {
  return {static_cast<std::uint16_t>((a.negative ? 0x8000u : 0u) | a.biasedExponent),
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
  const bool negative = (x.signAndExponent & 0x8000u) != 0;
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
