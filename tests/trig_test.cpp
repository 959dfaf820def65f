// Sine, cosine and tangent against MPFR set to the extended format (64-bit significand,
// the extended exponent range with gradual underflow, round to nearest): every result
// must be MPFR's bit for bit. Also the constant tables against MPFR, the reduction's
// closest approach to a multiple of pi/2 for every exponent, and the error bounds of
// both evaluations against results 700 bits wide.
//
// Suites named TrigSlow run millions of arguments; CTest labels them "slow".
#include "numbers/trig.h"

#include "numbers/wide_int.h"

// <cstdint> before <mpfr.h>: MPFR declares its intmax_t functions only after it.
#include <cstdint>
// clang-format off
#include <gmp.h>
#include <mpfr.h>
// clang-format on
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "numbers/arith.h"
#include "numbers/numerics.h"
#include "numbers/trig_tables.h"
#include "tests/ext_cases.h"
#include "tests/support/x87_fields.h"

namespace mg {
namespace {

using trig_detail::Approximation;
using trig_detail::Function;

constexpr std::array<Function, 3> kFunctions = {Function::Sine, Function::Cosine,
                                                Function::Tangent};
constexpr int kBias = kX87ExponentBias;

X87Bits bitsOf(Ext e) { return e.bits(); }

const char* nameOf(Function f) {
  switch (f) {
    case Function::Sine:
      return "sin";
    case Function::Cosine:
      return "cos";
    case Function::Tangent:
      return "tan";
  }
  return "?";
}

std::string hexOf(X87Bits x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", x.signAndExponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

X87Bits makeBits(bool negative, int biasedExponent, std::uint64_t significand) {
  return {static_cast<std::uint16_t>((negative ? kX87SignBit : 0) | biasedExponent), significand};
}

// ---------------------------------------------------------------------------
// MPFR

struct Mpfr {
  mpfr_t v;
  explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(v, precision); }
  ~Mpfr() { mpfr_clear(v); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
};

// GMP's unsigned long has 32 bits on some processors (i386): 64-bit words go in and
// out of its integers whole.
std::uint64_t lowWord(const mpz_t z) {
  mpz_t low;
  mpz_init(low);
  mpz_fdiv_r_2exp(low, z, 64);
  std::uint64_t word = 0;
  mpz_export(&word, nullptr, -1, sizeof word, 0, 0, low);
  mpz_clear(low);
  return word;
}

// z = z * 2^64 + word.
void appendWord(mpz_t z, std::uint64_t word) {
  mpz_t w;
  mpz_init(w);
  mpz_import(w, 1, -1, sizeof word, 0, 0, &word);
  mpz_mul_2exp(z, z, 64);
  mpz_add(z, z, w);
  mpz_clear(w);
}

// The extended exponent range, for the lifetime of the object.
class ExtendedRange {
 public:
  ExtendedRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
  }
  ~ExtendedRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }

 private:
  mpfr_exp_t emin_, emax_;
};

// x exactly (out has at least 64 bits).
void setFromBits(mpfr_t out, X87Bits x) {
  const int biased = x.signAndExponent & kX87ExponentMask;
  // Zero and subnormals have the weight of exponent 1.
  mpfr_set_uj_2exp(out, x.significand, (biased == 0 ? 1 : biased) - kBias - 63, MPFR_RNDN);
  if ((x.signAndExponent & kX87SignBit) != 0) mpfr_neg(out, out, MPFR_RNDN);
}

// A value already in the extended format, as its bits.
X87Bits bitsFromMpfr(const mpfr_t v) {
  const bool negative = mpfr_signbit(v) != 0;
  if (mpfr_zero_p(v)) return makeBits(negative, 0, 0);
  Mpfr magnitude(64);
  mpfr_abs(magnitude.v, v, MPFR_RNDN);
  const mpfr_exp_t e = mpfr_get_exp(magnitude.v);  // magnitude in [2^(e-1), 2^e)
  const bool subnormal = e - 1 < 1 - kBias;
  const mpfr_exp_t scale = subnormal ? 16445 : 64 - e;
  mpfr_mul_2si(magnitude.v, magnitude.v, scale, MPFR_RNDN);  // exact: an integer below 2^64
  const std::uint64_t significand = mpfr_get_uj(magnitude.v, MPFR_RNDN);
  return makeBits(negative, subnormal ? 0 : static_cast<int>(e - 1 + kBias), significand);
}

int mpfrFunction(Function f, mpfr_t out, const mpfr_t x, mpfr_rnd_t rounding) {
  switch (f) {
    case Function::Sine:
      return mpfr_sin(out, x, rounding);
    case Function::Cosine:
      return mpfr_cos(out, x, rounding);
    case Function::Tangent:
      return mpfr_tan(out, x, rounding);
  }
  return 0;
}

// MPFR's correctly rounded value in the extended format.
X87Bits reference(Function f, X87Bits x) {
  ExtendedRange range;
  Mpfr argument(64), result(64);
  setFromBits(argument.v, x);
  int ternary = mpfrFunction(f, result.v, argument.v, MPFR_RNDN);
  ternary = mpfr_check_range(result.v, ternary, MPFR_RNDN);
  mpfr_subnormalize(result.v, ternary, MPFR_RNDN);
  return bitsFromMpfr(result.v);
}

X87Bits computed(Function f, X87Bits x) {
  switch (f) {
    case Function::Sine:
      return sineBits(x);
    case Function::Cosine:
      return cosineBits(x);
    case Function::Tangent:
      return tangentBits(x);
  }
  return {};
}

// Counts disagreements with MPFR and keeps the first few for the message.
class AgreementCount {
 public:
  void check(Function f, X87Bits x) { record(f, x, computed(f, x), reference(f, x)); }

  void record(Function f, X87Bits x, X87Bits got, X87Bits expected) {
    ++checked_;
    if (got == expected) return;
    if (++wrong_ <= 5) {
      examples_ += std::string("\n  ") + nameOf(f) + "(" + hexOf(x) + ") = " + hexOf(got) +
                   ", MPFR " + hexOf(expected);
    }
  }

  testing::AssertionResult allAgree() const {
    if (checked_ == 0) return testing::AssertionFailure() << "no arguments were checked";
    if (wrong_ == 0) return testing::AssertionSuccess() << checked_ << " results agree";
    return testing::AssertionFailure()
           << wrong_ << " of " << checked_ << " results differ from MPFR:" << examples_;
  }

  long checked() const { return checked_; }

 private:
  long checked_ = 0;
  long wrong_ = 0;
  std::string examples_;
};

// ---------------------------------------------------------------------------
// Arguments

class ArgumentSource {
 public:
  explicit ArgumentSource(std::uint64_t seed) : random_(seed) {}

  std::uint64_t word() { return random_(); }
  bool coin() { return (random_() & 1) != 0; }
  int between(int low, int high) {
    return low + static_cast<int>(random_() % static_cast<std::uint64_t>(high - low + 1));
  }

  // A significand with its integer bit, its low bits now and then all zeros or all
  // ones (few-bit significands and their neighbours).
  std::uint64_t significand() {
    std::uint64_t s = word() | kX87IntegerBit;
    switch (random_() % 8) {
      case 0:
        s &= ~std::uint64_t{0} << between(1, 63);
        break;
      case 1:
        s |= ~(~std::uint64_t{0} << between(1, 63));
        break;
      default:
        break;
    }
    return s;
  }

  // |x| in [2^low, 2^(high + 1)), either sign.
  X87Bits withExponent(int low, int high) {
    return makeBits(coin(), kBias + between(low, high), significand());
  }

  // The extended value nearest to k pi/2 for a k of 1 to 40 bits, moved by a few ulps:
  // x * 2/pi lies within about k 2^-63 of the whole number k.
  X87Bits nearMultipleOfHalfPi() {
    const int bits = between(1, 40);
    const std::uint64_t k = (word() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
    Mpfr halfPi(64 + 80), multiple(64), product(64);
    mpfr_const_pi(halfPi.v, MPFR_RNDN);
    mpfr_div_2ui(halfPi.v, halfPi.v, 1, MPFR_RNDN);
    mpfr_set_uj(multiple.v, k, MPFR_RNDN);
    mpfr_mul(product.v, halfPi.v, multiple.v, MPFR_RNDN);
    X87Bits x = bitsFromMpfr(product.v);
    const int ulps = between(-3, 3);
    x.significand += static_cast<std::uint64_t>(ulps);
    if ((x.significand & kX87IntegerBit) == 0) x.significand |= kX87IntegerBit;  // stays normal
    if (coin()) x.signAndExponent |= kX87SignBit;
    return x;
  }

 private:
  std::mt19937_64 random_;
};

// ---------------------------------------------------------------------------
// The closest approaches to multiples of pi/2
//
// x = m 2^E comes as close to a multiple of pi/2 as m alpha comes to a whole number,
// alpha = frac(2^E 2/pi). Over all m below 2^64 the closest is at the denominator of
// the last continued-fraction convergent of alpha below 2^64 (no fraction with a smaller
// denominator approximates better). alpha is taken to 400 bits, within 2^-400, which
// moves m alpha by at most 2^-336.

constexpr int kAlphaBits = 400;
// The smallest and largest E of a reduced argument x = m 2^E (|x| from 1/2 to the top).
constexpr int kLowestE = -64;
constexpr int kHighestE = kX87MaxExponent - kBias - 63;

struct ClosestApproach {
  int e = 0;
  // The convergent denominators from 2^62 to 2^64: the significands that bring x
  // nearest to a multiple of pi/2 at this exponent.
  std::vector<std::uint64_t> denominators;
  // A lower bound, in bits, of -log2 of the distance of m alpha from the nearest whole
  // number over every m below 2^64.
  int cancellationBits = 0;
};

// 2/pi to bits bits after the point, as an integer (floor of 2/pi 2^bits).
void twoOverPiFixed(mpz_t out, int bits) {
  Mpfr pi(bits + 128), c(bits + 128);
  mpfr_const_pi(pi.v, MPFR_RNDU);
  mpfr_ui_div(c.v, 2, pi.v, MPFR_RNDD);
  mpfr_mul_2ui(c.v, c.v, bits, MPFR_RNDD);
  mpfr_get_z(out, c.v, MPFR_RNDD);
}

class ClosestApproaches {
 public:
  ClosestApproaches() {
    mpz_init(twoOverPi_);
    twoOverPiFixed(twoOverPi_, kTotalBits);
  }
  ~ClosestApproaches() { mpz_clear(twoOverPi_); }
  ClosestApproaches(const ClosestApproaches&) = delete;
  ClosestApproaches& operator=(const ClosestApproaches&) = delete;

  ClosestApproach at(int e) const {
    mpz_t a, b, num, den, digit, rest, h, hPrev, k, kPrev, t, limit;
    for (mpz_ptr z : {a, b, num, den, digit, rest, h, hPrev, k, kPrev, t, limit}) mpz_init(z);
    // alpha ~ a / b, b = 2^400: the 400 bits of 2/pi after the weight 2^-E.
    mpz_tdiv_q_2exp(a, twoOverPi_, kTotalBits - e - kAlphaBits);
    mpz_fdiv_r_2exp(a, a, kAlphaBits);
    mpz_set_ui(b, 1);
    mpz_mul_2exp(b, b, kAlphaBits);
    mpz_set_ui(limit, 1);
    mpz_mul_2exp(limit, limit, 64);

    ClosestApproach result;
    result.e = e;
    // Convergents h/k: h_n = digit h_(n-1) + h_(n-2), from h = 1, k = 0 and h = 0, k = 1.
    mpz_set(num, a);
    mpz_set(den, b);
    mpz_set_ui(h, 1);
    mpz_set_ui(hPrev, 0);
    mpz_set_ui(k, 0);
    mpz_set_ui(kPrev, 1);
    while (mpz_sgn(den) != 0) {
      mpz_fdiv_qr(digit, rest, num, den);
      mpz_swap(num, den);
      mpz_swap(den, rest);
      mpz_mul(t, digit, k);
      mpz_add(t, t, kPrev);
      if (mpz_cmp(t, limit) >= 0) break;
      mpz_swap(kPrev, k);
      mpz_swap(k, t);
      mpz_mul(t, digit, h);
      mpz_add(t, t, hPrev);
      mpz_swap(hPrev, h);
      mpz_swap(h, t);
      if (mpz_sizeinbase(k, 2) >= 63) result.denominators.push_back(lowWord(k));
    }
    // |k a - h b| in units of 2^-400, less 2^64 units for alpha's truncation.
    mpz_mul(t, k, a);
    mpz_submul(t, h, b);
    mpz_abs(t, t);
    mpz_sub(t, t, limit);
    // t >= 2^(bits - 1) units means a distance of at least 2^-(400 - bits + 1).
    result.cancellationBits =
        mpz_sgn(t) <= 0 ? kAlphaBits : kAlphaBits - static_cast<int>(mpz_sizeinbase(t, 2)) + 1;
    for (mpz_ptr z : {a, b, num, den, digit, rest, h, hPrev, k, kPrev, t, limit}) mpz_clear(z);
    return result;
  }

 private:
  static constexpr int kTotalBits = kHighestE + kAlphaBits + 64;
  mpz_t twoOverPi_;
};

// ---------------------------------------------------------------------------
// The constant tables

// The words of floor(c 2^(64 count)), most significant first, for c between the two
// MPFR values: equal floors of both bounds prove the floor of c.
std::vector<std::uint64_t> floorWords(const mpfr_t low, const mpfr_t high, int count) {
  std::vector<std::uint64_t> words(count);
  mpz_t floorLow, floorHigh;
  mpz_init(floorLow);
  mpz_init(floorHigh);
  Mpfr scaled(mpfr_get_prec(low));
  mpfr_mul_2ui(scaled.v, low, 64 * count, MPFR_RNDD);
  mpfr_get_z(floorLow, scaled.v, MPFR_RNDD);
  mpfr_mul_2ui(scaled.v, high, 64 * count, MPFR_RNDU);
  mpfr_get_z(floorHigh, scaled.v, MPFR_RNDD);
  EXPECT_EQ(mpz_cmp(floorLow, floorHigh), 0) << "not enough precision to decide the floor";
  for (int i = count - 1; i >= 0; --i) {
    words[i] = lowWord(floorLow);
    mpz_tdiv_q_2exp(floorLow, floorLow, 64);
  }
  mpz_clear(floorLow);
  mpz_clear(floorHigh);
  return words;
}

std::vector<std::uint64_t> twoOverPiWords(int count) {
  const int precision = 64 * count + 128;
  Mpfr piLow(precision), piHigh(precision), low(precision), high(precision);
  mpfr_const_pi(piLow.v, MPFR_RNDD);
  mpfr_const_pi(piHigh.v, MPFR_RNDU);
  mpfr_ui_div(low.v, 2, piHigh.v, MPFR_RNDD);
  mpfr_ui_div(high.v, 2, piLow.v, MPFR_RNDU);
  return floorWords(low.v, high.v, count);
}

std::vector<std::uint64_t> quarterPiWords(int count) {
  const int precision = 64 * count + 128;
  Mpfr low(precision), high(precision);
  mpfr_const_pi(low.v, MPFR_RNDD);
  mpfr_const_pi(high.v, MPFR_RNDU);
  mpfr_div_2ui(low.v, low.v, 2, MPFR_RNDD);
  mpfr_div_2ui(high.v, high.v, 2, MPFR_RNDU);
  return floorWords(low.v, high.v, count);
}

TEST(TrigTables, TwoOverPiIsMpfrsToTheLastWord) {
  const auto& table = trig_tables::kTwoOverPi;
  const std::vector<std::uint64_t> expected = twoOverPiWords(static_cast<int>(table.size()));
  for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], expected[i]) << "word " << i;
}

TEST(TrigTables, QuarterPiIsMpfrsToTheLastWord) {
  const auto& table = trig_tables::kQuarterPi;
  const std::vector<std::uint64_t> expected = quarterPiWords(static_cast<int>(table.size()));
  for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], expected[i]) << "word " << i;
}

std::string wordBlock(const std::vector<std::uint64_t>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    char word[24];
    std::snprintf(word, sizeof word, "0x%016llxu,", static_cast<unsigned long long>(words[i]));
    text += (i % 4 == 0 ? "    " : " ") + std::string(word) + (i % 4 == 3 ? "\n" : "");
  }
  if (words.size() % 4 != 0) text += "\n";
  return text;
}

// Writes numbers/trig_tables.h again from MPFR. Run by hand:
//   mathgallery_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteTableHeader'
TEST(TrigTables, DISABLED_WriteTableHeader) {
  const int twoOverPiCount = static_cast<int>(trig_tables::kTwoOverPi.size());
  const int quarterPiCount = static_cast<int>(trig_tables::kQuarterPi.size());
  std::ofstream out(std::string(MATHGALLERY_SOURCE_DIR) + "/numbers/trig_tables.h");
  out << "// Constants of the trigonometric functions, generated once with MPFR and checked\n"
         "// against it by tests/trig_test.cpp (which can also write this file again).\n"
         "//\n"
         "// Each constant c is given as words of floor(c * 2^(64 * count)), most significant\n"
         "// word first: word i holds the bits of weights 2^-(64 i + 1) to 2^-(64 i + 64).\n"
         "#pragma once\n\n#include <array>\n#include <cstdint>\n\n"
         "namespace mg::trig_tables {\n\n"
         "// 2/pi: enough bits to reduce every finite extended value, with a full-precision\n"
         "// window behind the highest exponent.\n"
      << "inline constexpr std::array<std::uint64_t, " << twoOverPiCount << "> kTwoOverPi = {\n"
      << wordBlock(twoOverPiWords(twoOverPiCount)) << "};\n\n"
      << "// pi/4, to the width of the widest evaluation.\n"
      << "inline constexpr std::array<std::uint64_t, " << quarterPiCount << "> kQuarterPi = {\n"
      << wordBlock(quarterPiWords(quarterPiCount)) << "};\n\n"
      << "}  // namespace mg::trig_tables\n";
  ASSERT_TRUE(out.good());
}

// ---------------------------------------------------------------------------
// The reduction

TEST(TrigReduction, NoArgumentComesNearerToAMultipleOfHalfPiThanTheWindowHolds) {
  const ClosestApproaches approaches;
  int worst = 0, worstE = 0;
  for (int e = kLowestE; e <= kHighestE; ++e) {
    const ClosestApproach a = approaches.at(e);
    if (a.cancellationBits > worst) {
      worst = a.cancellationBits;
      worstE = e;
    }
  }
  EXPECT_LE(worst, trig_detail::kReductionCancellationBits) << "at E = " << worstE;
  // The bound is nearly reached, so the window is not wider than it needs to be.
  EXPECT_GE(worst, trig_detail::kReductionCancellationBits - 2);
}

// The significands nearest to multiples of pi/2 at every step-th exponent.
std::vector<X87Bits> closestApproachArguments(int step) {
  const ClosestApproaches approaches;
  std::vector<X87Bits> arguments;
  for (int e = kLowestE; e <= kHighestE; e += step) {
    for (std::uint64_t m : approaches.at(e).denominators) {
      // A convergent below 2^63, doubled until it fills the significand: also close.
      int shift = 0;
      while ((m >> 63) == 0) {
        m <<= 1;
        ++shift;
      }
      const int biased = e - shift + kBias + 63;
      arguments.push_back(makeBits(false, biased, m));
      arguments.push_back(makeBits(true, biased, m));
    }
  }
  return arguments;
}

TEST(TrigReduction, ClosestApproachesToMultiplesOfHalfPiAtEvery61stExponent) {
  AgreementCount count;
  for (X87Bits x : closestApproachArguments(61)) {
    for (Function f : kFunctions) count.check(f, x);
  }
  EXPECT_TRUE(count.allAgree());
}

TEST(TrigSlow, ClosestApproachesToMultiplesOfHalfPiAtEveryExponent) {
  AgreementCount count;
  for (X87Bits x : closestApproachArguments(1)) {
    for (Function f : kFunctions) count.check(f, x);
  }
  EXPECT_TRUE(count.allAgree());
}

// ---------------------------------------------------------------------------
// Edge cases

TEST(TrigEdges, ZerosTinyArgumentsAndNonFiniteValues) {
  const X87Bits one = makeBits(false, kBias, kX87IntegerBit);
  const X87Bits plusZero = makeBits(false, 0, 0), minusZero = makeBits(true, 0, 0);
  const X87Bits smallest = makeBits(true, 0, 1);
  const X87Bits subnormal = makeBits(false, 0, 0x7123456789ABCDEFu);
  const X87Bits belowTiny = makeBits(true, kBias - 34, ~std::uint64_t{0});
  struct Case {
    X87Bits x, sine, cosine, tangent;
  };
  const Case cases[] = {
      {plusZero, plusZero, one, plusZero},
      {minusZero, minusZero, one, minusZero},
      {smallest, smallest, one, smallest},
      {subnormal, subnormal, one, subnormal},
      {belowTiny, belowTiny, one, belowTiny},
      // A pseudo-denormal reads as the smallest normals do, and comes back canonical.
      {makeBits(false, 0, kX87IntegerBit | 1), makeBits(false, 1, kX87IntegerBit | 1), one,
       makeBits(false, 1, kX87IntegerBit | 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sineBits(c.x), c.sine) << hexOf(c.x);
    EXPECT_EQ(cosineBits(c.x), c.cosine) << hexOf(c.x);
    EXPECT_EQ(tangentBits(c.x), c.tangent) << hexOf(c.x);
  }
  const X87Bits noValue[] = {
      makeBits(false, kX87ExponentMask, kX87IntegerBit),                     // +infinity
      makeBits(true, kX87ExponentMask, kX87IntegerBit),                      // -infinity
      makeBits(false, kX87ExponentMask, kX87IntegerBit | kX87QuietBit | 1),  // quiet NaN
      makeBits(false, kX87ExponentMask, kX87IntegerBit | 1),                 // signalling NaN
      makeBits(false, kBias, 0x4000000000000000u),                           // unnormal
  };
  for (X87Bits x : noValue) {
    for (Function f : kFunctions) EXPECT_EQ(computed(f, x), kTrigNaN) << nameOf(f) << hexOf(x);
  }
}

TEST(TrigEdges, BoundariesAgreeWithMpfr) {
  AgreementCount count;
  const std::uint64_t quarterPi = trig_tables::kQuarterPi[0];  // largest significand below
  std::vector<X87Bits> arguments = {
      // The tiny range's edge, where the evaluation starts.
      makeBits(false, kBias - 34, ~std::uint64_t{0}),
      makeBits(false, kBias - 33, kX87IntegerBit),
      makeBits(true, kBias - 33, kX87IntegerBit | 1),
      makeBits(false, kBias - 32, kX87IntegerBit),
      // pi/4 from both sides: r = x, and r near -pi/4 in the next quadrant.
      makeBits(false, kBias - 1, quarterPi),
      makeBits(false, kBias - 1, quarterPi + 1),
      makeBits(true, kBias - 1, quarterPi - 1),
      makeBits(false, kBias - 1, ~std::uint64_t{0}),
      makeBits(false, kBias, kX87IntegerBit),
      // Where the window of 2/pi starts to move (E = 2, 65, 66) and the top.
      makeBits(false, kBias + 64, ~std::uint64_t{0}),
      makeBits(false, kBias + 65, kX87IntegerBit),
      makeBits(false, kBias + 128, kX87IntegerBit | 1),
      makeBits(false, kBias + 129, 0xFFFFFFFFFFFFFFFEu),
      makeBits(false, kX87MaxExponent, ~std::uint64_t{0}),
      makeBits(true, kX87MaxExponent, kX87IntegerBit),
  };
  // Every power of two.
  for (int biased = kBias - 40; biased <= kX87MaxExponent; ++biased) {
    arguments.push_back(makeBits(false, biased, kX87IntegerBit));
  }
  for (X87Bits x : arguments) {
    for (Function f : kFunctions) count.check(f, x);
  }
  EXPECT_TRUE(count.allAgree());
}

// cos(2^-32) = 1 - 2^-65 + 2^-128/24 - ...: 2^-133 above the midpoint between 1 and the
// value below it, too near for the 2-word bound, so the 7-word retry decides it. The
// same goes for significands up to 2^63 + 3 at that exponent (2^63 + 3 lands 2^-125.4
// above the midpoint, the 2-word bound reaching 2^-124).
TEST(TrigEdges, ArgumentsTheFastEvaluationLeavesToTheRetry) {
  AgreementCount count;
  for (std::uint64_t low : {0u, 1u, 2u, 3u}) {
    const X87Bits x = makeBits(false, kBias - 32, kX87IntegerBit + low);
    const Approximation fast =
        trig_detail::approximate(Function::Cosine, x, trig_detail::kFastWords);
    EXPECT_FALSE(trig_detail::roundIfDecided(fast).has_value()) << hexOf(x);
    const Approximation exact =
        trig_detail::approximate(Function::Cosine, x, trig_detail::kExactWords);
    EXPECT_TRUE(trig_detail::roundIfDecided(exact).has_value()) << hexOf(x);
    count.check(Function::Cosine, x);
  }
  EXPECT_TRUE(count.allAgree());
}

// The decision near half an ulp, across words.
TEST(TrigRounding, DecidesOnlyBeyondTheErrorBound) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  struct Case {
    int words;
    std::array<std::uint64_t, 3> low;  // the words below the top one, the highest first
    std::uint64_t bound;
    bool decided, up;
  };
  const Case cases[] = {
      {2, {kHalf + 5}, 5, false, true},
      {2, {kHalf + 6}, 5, true, true},
      {2, {kHalf - 5}, 5, false, false},
      {2, {kHalf - 6}, 5, true, false},
      {2, {kHalf}, 1, false, true},
      {2, {0}, 100, true, false},
      {2, {~std::uint64_t{0}}, 100, true, true},
      // Four words: the distance spans the lower words.
      {4, {kHalf, 0, 7}, 7, false, true},
      {4, {kHalf, 0, 8}, 7, true, true},
      {4, {kHalf, 1, 0}, 7, true, true},
      {4, {kHalf - 1, ~std::uint64_t{0}, ~std::uint64_t{0} - 6}, 7, false, false},
      {4, {kHalf - 1, ~std::uint64_t{0}, ~std::uint64_t{0} - 7}, 7, true, false},
      {4, {kHalf - 1, ~std::uint64_t{0} - 1, ~std::uint64_t{0}}, 7, true, false},
  };
  for (const Case& c : cases) {
    Approximation a;
    a.words = c.words;
    a.exponent = 1;
    a.mantissa[c.words - 1] = 0xFFFFFFFFFFFFFFFFu;
    for (int i = 1; i < c.words; ++i) a.mantissa[c.words - 1 - i] = c.low[i - 1];
    a.errorBound = c.bound;
    const auto rounded = trig_detail::roundIfDecided(a);
    ASSERT_EQ(rounded.has_value(), c.decided) << c.words << " words, " << c.low[0];
    if (!rounded) continue;
    // Rounding up carries into the next binade.
    const X87Bits expected = c.up ? makeBits(false, kBias + 1, kX87IntegerBit)
                                  : makeBits(false, kBias, ~std::uint64_t{0});
    EXPECT_EQ(*rounded, expected) << c.words << " words, " << c.low[0];
  }
}

// ---------------------------------------------------------------------------
// Wide products and quotients

// The wide-integer helper and its fallback on halves, on the cases the trigonometry
// leans on, against the compiler's own 128-bit
// integers (where it has them).
TEST(TrigWideArithmetic, ProductsAndQuotientsAgreeWithTheCompilersWideIntegers) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Uint128;
  ArgumentSource source(7);
  const std::uint64_t all = ~std::uint64_t{0};
  std::vector<std::array<std::uint64_t, 3>> cases = {// high, low, divisor; high < divisor
                                                     {all - 1, all, all},
                                                     {all - 1, 0, all},
                                                     {0, 0, 1},
                                                     {0, all, 1},
                                                     {1, 0, 2},
                                                     {0x7FFFFFFF, all, 0x80000000},
                                                     {0, all, 0x80000001},
                                                     {0x80000000, 0, 0x80000001}};
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t divisor = source.word() >> source.between(0, 63);
    if (divisor == 0) divisor = 1;
    cases.push_back({source.word() % divisor, source.word(), divisor});
  }
  for (const auto& [high, low, divisor] : cases) {
    const Uint128 product = static_cast<Uint128>(low) * divisor;
    const Uint128 numerator = (static_cast<Uint128>(high) << 64) | low;
    const std::uint64_t quotient = static_cast<std::uint64_t>(numerator / divisor);
    const std::uint64_t remainder = static_cast<std::uint64_t>(numerator % divisor);
    for (const auto multiply : {wide::multiply, wide::halves::multiply}) {
      const wide::U128 p = multiply(low, divisor);
      ASSERT_EQ(p.hi, static_cast<std::uint64_t>(product >> 64)) << low << " * " << divisor;
      ASSERT_EQ(p.lo, static_cast<std::uint64_t>(product)) << low << " * " << divisor;
    }
    for (const auto divide : {wide::divide, wide::halves::divide}) {
      const wide::QuotientRemainder d = divide({high, low}, divisor);
      ASSERT_EQ(d.quotient, quotient) << high << ":" << low << " / " << divisor;
      ASSERT_EQ(d.remainder, remainder) << high << ":" << low << " / " << divisor;
    }
  }
#else
  GTEST_SKIP() << "no 128-bit integer to compare with";
#endif
}

// ---------------------------------------------------------------------------
// The error bounds

// |approximation - exact| over the bound's unit, at most the bound: checked against the
// function 700 bits wide, which is within 2^-690 of the exact value.
class BoundCheck {
 public:
  void check(Function f, X87Bits x, int words) {
    const Approximation a = trig_detail::approximate(f, x, words);
    ExtendedRange range;
    Mpfr argument(64), exact(700), value(64 * words), difference(700);
    setFromBits(argument.v, x);
    mpfrFunction(f, exact.v, argument.v, MPFR_RNDN);
    mpz_t mantissa;
    mpz_init(mantissa);
    for (int i = words - 1; i >= 0; --i) appendWord(mantissa, a.mantissa[i]);
    mpfr_set_z_2exp(value.v, mantissa, a.exponent - 64 * words, MPFR_RNDN);  // exact
    mpz_clear(mantissa);
    if (a.negative) mpfr_neg(value.v, value.v, MPFR_RNDN);
    mpfr_sub(difference.v, value.v, exact.v, MPFR_RNDN);
    mpfr_abs(difference.v, difference.v, MPFR_RNDN);
    mpfr_mul_2si(difference.v, difference.v, 64 * words - a.exponent, MPFR_RNDN);  // units
    const double units = mpfr_get_d(difference.v, MPFR_RNDU);
    const double ratio = units / static_cast<double>(a.errorBound);
    ++checked_;
    if (ratio > worstRatio_) worstRatio_ = ratio;
    const bool topBit = (a.mantissa[words - 1] >> 63) != 0;
    if ((ratio > 1 || !topBit) && ++wrong_ <= 5) {
      examples_ += std::string("\n  ") + nameOf(f) + "(" + hexOf(x) + ") at " +
                   std::to_string(words) + " words: " + std::to_string(units) + " units, bound " +
                   std::to_string(a.errorBound) + (topBit ? "" : ", mantissa not normal");
    }
  }

  testing::AssertionResult withinBounds() const {
    if (wrong_ == 0) {
      return testing::AssertionSuccess()
             << checked_ << " within their bounds, at most " << worstRatio_ << " of it";
    }
    return testing::AssertionFailure()
           << wrong_ << " of " << checked_ << " beyond their bounds:" << examples_;
  }

  double worstRatio() const { return worstRatio_; }

 private:
  long checked_ = 0;
  long wrong_ = 0;
  double worstRatio_ = 0;
  std::string examples_;
};

void checkBounds(BoundCheck& bounds, ArgumentSource& source, int perRange) {
  const int ranges[][2] = {{-33, -1}, {-1, 1}, {1, 63}, {64, 1000}, {1000, test::kMaxPower}};
  for (const auto& range : ranges) {
    for (int i = 0; i < perRange; ++i) {
      const X87Bits x = source.withExponent(range[0], range[1]);
      for (Function f : kFunctions) {
        bounds.check(f, x, trig_detail::kFastWords);
        if (i % 8 == 0) bounds.check(f, x, trig_detail::kExactWords);
      }
    }
  }
  for (int i = 0; i < perRange; ++i) {
    const X87Bits x = source.nearMultipleOfHalfPi();
    for (Function f : kFunctions) {
      bounds.check(f, x, trig_detail::kFastWords);
      if (i % 8 == 0) bounds.check(f, x, trig_detail::kExactWords);
    }
  }
}

TEST(TrigBounds, BothEvaluationsStayWithinTheirErrorBounds) {
  BoundCheck bounds;
  ArgumentSource source(11);
  checkBounds(bounds, source, 400);
  for (X87Bits x : closestApproachArguments(499)) {
    for (Function f : kFunctions) {
      bounds.check(f, x, trig_detail::kFastWords);
      bounds.check(f, x, trig_detail::kExactWords);
    }
  }
  EXPECT_TRUE(bounds.withinBounds());
  // The bounds are not so loose that they would send many arguments to the retry.
  EXPECT_GT(bounds.worstRatio(), 1.0 / 64);
}

TEST(TrigSlow, BothEvaluationsStayWithinTheirErrorBounds) {
  BoundCheck bounds;
  ArgumentSource source(12);
  checkBounds(bounds, source, 20000);
  EXPECT_TRUE(bounds.withinBounds());
}

// The retry alone, as correctly rounded as the whole function.
TEST(TrigBounds, TheExactEvaluationAloneRoundsAsMpfr) {
  AgreementCount count;
  ArgumentSource source(13);
  for (int i = 0; i < 3000; ++i) {
    const X87Bits x = i % 3 == 0   ? source.nearMultipleOfHalfPi()
                      : i % 3 == 1 ? source.withExponent(-33, 3)
                                   : source.withExponent(4, test::kMaxPower);
    for (Function f : kFunctions) {
      const auto rounded =
          trig_detail::roundIfDecided(trig_detail::approximate(f, x, trig_detail::kExactWords));
      ASSERT_TRUE(rounded.has_value()) << nameOf(f) << hexOf(x);
      count.record(f, x, *rounded, reference(f, x));
    }
  }
  EXPECT_TRUE(count.allAgree());
}

// ---------------------------------------------------------------------------
// The show's own arguments

// The sphere: m = row * 0.20943974 for 31 rows and N = column * 2 * 0.06283185308 for
// 101 columns, each stored as a Single; the sine and cosine of each.
TEST(TrigShowArguments, EverySphereAngle) {
  AgreementCount count;
  std::vector<X87Bits> rows, columns;
  for (Single row = 0; row <= 15; row = asSingle(Ext(row) + 0.5f)) {
    rows.push_back(bitsOf(Ext(asSingle(Ext(row) * 0.20943974f))));
  }
  for (Single column = 0; column <= 50; column = asSingle(Ext(column) + 0.5f)) {
    columns.push_back(bitsOf(Ext(asSingle(Ext(column) * 2.0f * 0.06283185308))));
  }
  ASSERT_EQ(rows.size(), 31u);
  ASSERT_EQ(columns.size(), 101u);
  for (const auto* angles : {&rows, &columns}) {
    for (X87Bits x : *angles) {
      count.check(Function::Sine, x);
      count.check(Function::Cosine, x);
    }
  }
  EXPECT_TRUE(count.allAgree());
}

// The circle: after the reseed every 16-bit value reaches bits 8 to 23 of the seed, whose
// low byte is 99; degrees = 300 Rnd(0), an = degrees * 0.0174532925 (both Singles). The
// show takes TAN(an) and COS(1.570796325 - an), the difference in extended precision.
// Sin, Cos and Tan are what the show calls.
TEST(TrigShowArguments, EveryReachableCircleAngle) {
  AgreementCount count;
  Numerics numerics;
  for (std::uint32_t high = 0; high < 65536; ++high) {
    numerics.setSeed((high << 8) | 99);
    Single degrees = numerics.Rnd(0.0f);
    degrees = asSingle(Ext(300.0f) * degrees);
    const Single an = asSingle(Ext(degrees) * 0.017453292500000002);
    const Ext complement = Ext(1.570796325) - an;
    count.record(Function::Tangent, bitsOf(an), bitsOf(Tan(an)),
                 reference(Function::Tangent, bitsOf(an)));
    count.record(Function::Cosine, bitsOf(complement), bitsOf(Cos(complement)),
                 reference(Function::Cosine, bitsOf(complement)));
  }
  EXPECT_EQ(count.checked(), 2 * 65536);
  EXPECT_TRUE(count.allAgree());
}

// ---------------------------------------------------------------------------
// Random arguments

struct RandomRun {
  const char* what;
  int count;
  std::function<X87Bits(ArgumentSource&)> argument;
};

void checkRandom(const RandomRun& run, std::uint64_t seed) {
  AgreementCount count;
  ArgumentSource source(seed);
  for (int i = 0; i < run.count; ++i) {
    const X87Bits x = run.argument(source);
    for (Function f : kFunctions) count.check(f, x);
  }
  EXPECT_TRUE(count.allAgree()) << run.what;
}

const std::vector<RandomRun>& randomRuns() {
  static const std::vector<RandomRun> runs = {
      {"|x| below 16", 1000000, [](ArgumentSource& s) { return s.withExponent(-3, 3); }},
      {"tiny", 300000, [](ArgumentSource& s) { return s.withExponent(-80, -4); }},
      {"subnormal", 20000,
       [](ArgumentSource& s) { return makeBits(s.coin(), 0, s.word() >> s.between(1, 63)); }},
      {"up to 2^64", 300000, [](ArgumentSource& s) { return s.withExponent(4, 63); }},
      {"huge", 60000, [](ArgumentSource& s) { return s.withExponent(64, test::kMaxPower); }},
      {"near multiples of pi/2", 300000,
       [](ArgumentSource& s) { return s.nearMultipleOfHalfPi(); }},
  };
  return runs;
}

TEST(TrigRandom, ASampleOfEveryKindOfArgument) {
  std::uint64_t seed = 100;
  for (RandomRun run : randomRuns()) {
    run.count = std::max(run.count / 200, 100);
    checkRandom(run, seed++);
  }
}

// The arguments whose results tests/ext_hash_test.cpp hashes on every platform, each
// result against MPFR: the committed hashes are of results that agree with it.
TEST(TrigRandom, EveryHashedArgumentAgreesWithMpfr) {
  AgreementCount agreement;
  testcases::Random r(testcases::kTrigHashSeed);
  for (int i = 0; i < testcases::kTrigHashCases; ++i) {
    const X87Bits x = testcases::trigArgumentBits(r);
    for (Function f : kFunctions) agreement.check(f, x);
  }
  EXPECT_TRUE(agreement.allAgree());
}

TEST(TrigSlow, MillionsOfRandomArguments) {
  std::uint64_t seed = 200;
  for (const RandomRun& run : randomRuns()) checkRandom(run, seed++);
}

}  // namespace
}  // namespace mg
