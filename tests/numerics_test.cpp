#include "numbers/numerics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <variant>

#include "tests/support/faults.h"
#include "tests/support/x87_fields.h"

namespace mg {
namespace {

struct NumberTextCase {
  std::variant<Single, Double> value;
  const char* text;
};

// The case's value as the shortest decimal that reads back as it (in the test only:
// the program never lets the C library write a digit). Widened, narrowed and compared
// in the program's arithmetic and by bit pattern, so that flush-to-zero cannot make
// a subnormal case's name that of zero.
std::string shortestDecimal(const std::variant<Single, Double>& value) {
  const auto bitsOf = [](auto v) {
    if constexpr (sizeof v == 4)
      return std::bit_cast<std::uint32_t>(v);
    else
      return std::bit_cast<std::uint64_t>(v);
  };
  return std::visit(
      [&](auto v) {
        const Double wide = Ext(v).nearestDouble();
        char text[32];
        for (int digits = 1;; ++digits) {
          std::snprintf(text, sizeof text, "%.*g", digits, wide);
          const Ext back(std::strtod(text, nullptr));
          const auto readBack = [&] {
            if constexpr (sizeof v == 4)
              return back.nearestSingle();
            else
              return back.nearestDouble();
          }();
          if (bitsOf(readBack) == bitsOf(v) || digits == 17) return std::string(text);
        }
      },
      value);
}

void PrintTo(const NumberTextCase& c, std::ostream* os) {
  *os << (std::holds_alternative<Single>(c.value) ? "Single " : "Double ")
      << shortestDecimal(c.value) << " as \"" << c.text << "\"";
}

// Single_1_5em08 for the Single 1.5e-08; two rows of one value are one case.
std::string caseName(const testing::TestParamInfo<NumberTextCase>& info) {
  std::string name = std::holds_alternative<Single>(info.param.value) ? "Single_" : "Double_";
  for (const char c : shortestDecimal(info.param.value))
    name += c == '.' ? std::string("_") : c == '-' ? "m" : c == '+' ? "p" : std::string(1, c);
  return name;
}

class NumberTextTest : public testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberTextTest, PrintsAsTheNumberRuleSays) {
  const auto& c = GetParam();
  std::visit([&](auto v) { EXPECT_EQ(NumberText(v), c.text) << static_cast<double>(v); }, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextTest,
    testing::Values(
        // The documented examples.
        NumberTextCase{12345678.0f, " 1.234568E+07"}, NumberTextCase{0.01234567f, " 1.234567E-02"},
        NumberTextCase{0.0123f, " .0123"}, NumberTextCase{1e-07f, " .0000001"},
        NumberTextCase{1.5e-08f, " 1.5E-08"}, NumberTextCase{1e16, " 1D+16"},
        // Zero, negatives, whole numbers, no leading zero.
        NumberTextCase{0.0f, " 0"}, NumberTextCase{-0.0, " 0"}, NumberTextCase{0.5f, " .5"},
        NumberTextCase{-0.5, "-.5"}, NumberTextCase{-3.0, "-3"}, NumberTextCase{1.25, " 1.25"},
        NumberTextCase{300.0f, " 300"}, NumberTextCase{1234567.0f, " 1234567"},
        NumberTextCase{10000000.0f, " 1E+07"}, NumberTextCase{1e15, " 1000000000000000"},
        // Carries out of the cut.
        NumberTextCase{9.9999996f, " 10"}, NumberTextCase{-9.9999996f, "-10"},
        NumberTextCase{0.99999997f, " .9999999"}, NumberTextCase{0.99999997, " .99999997"},
        // A first dropped digit of exactly 5 raises the last kept one even when nothing
        // follows it (no ties to even in the cut), with and without a carry through nines.
        NumberTextCase{1234566.5f, " 1234567"}, NumberTextCase{4.8828125e-4f, " 4.882813E-04"},
        NumberTextCase{1299999.5f, " 1300000"}, NumberTextCase{1234.5675048828125f, " 1234.568"},
        NumberTextCase{1.2999995946884155f, " 1.3"}, NumberTextCase{0.12999995052814484f, " .13"},
        // A Double has no digit to cut: its 17th digit rounds the expansion, and exactly
        // 5 with nothing after it is a tie that goes to the even 16th digit.
        NumberTextCase{2251799813685248.5, " 2251799813685248"},
        NumberTextCase{2251799813685249.5, " 2251799813685250"},
        NumberTextCase{1999999999999999.5, " 2000000000000000"},
        NumberTextCase{1.2345678901234576, " 1.234567890123458"},
        NumberTextCase{1.9999999999999996, " 2"},
        // A Single's exact value beyond its 7 digits, and the same value as a Double.
        NumberTextCase{0.7055475115776062f, " .7055475"},
        NumberTextCase{0.7055475115776062 * 10, " 7.055475115776062"},
        NumberTextCase{static_cast<Double>(0.1f), " .1000000014901161"},
        NumberTextCase{0.1f, " .1"}, NumberTextCase{1.0 / 3, " .3333333333333333"},
        NumberTextCase{2.0 / 3, " .6666666666666666"},
        // Exponents beyond two digits and the smallest values.
        NumberTextCase{1e300, " 1D+300"}, NumberTextCase{-1.5e-300, "-1.5D-300"},
        NumberTextCase{1.401298464324817e-45f, " 1.401298E-45"},
        NumberTextCase{3.4028234663852886e38f, " 3.402823E+38"}, NumberTextCase{0.0001, " .0001"},
        NumberTextCase{1.2345678e-10, " 1.2345678D-10"},
        // The fixed and E forms' boundaries: |e| up to P and e + n up to P are fixed.
        NumberTextCase{1.2e-07f, " 1.2E-07"}, NumberTextCase{1.2345e-07f, " 1.2345E-07"},
        NumberTextCase{9999999.0f, " 9999999"}, NumberTextCase{16777215.0f, " 1.677722E+07"},
        NumberTextCase{1e-16, " .0000000000000001"}, NumberTextCase{1e-17, " 1D-17"},
        NumberTextCase{1.5e-16, " 1.5D-16"}, NumberTextCase{1e-06, " .000001"},
        NumberTextCase{12345678901234567.0, " 1.234567890123457D+16"},
        // A carry out of the cut that moves the exponent, in the E form.
        NumberTextCase{1e-09f, " 1E-09"}, NumberTextCase{1e+11f, " 1E+11"},
        NumberTextCase{99999995.0f, " 9.999999E+07"},
        // Exponents of two and three digits, either sign, and the ends of Double.
        NumberTextCase{1e10f, " 1E+10"}, NumberTextCase{-1e-38f, "-9.999999E-39"},
        NumberTextCase{1e-100, " 1D-100"},
        NumberTextCase{1.7976931348623157e308, " 1.797693134862316D+308"},
        NumberTextCase{2.2250738585072014e-308, " 2.225073858507201D-308"},
        NumberTextCase{4.9406564584124654e-324, " 4.940656458412465D-324"},
        // A cut at a first dropped digit below 5, and the Double that shows all of it.
        NumberTextCase{1234567.4f, " 1234567"}, NumberTextCase{9.9999995, " 9.999999499999999"},
        NumberTextCase{999999.95f, " 999999.9"}, NumberTextCase{-0.001f, "-.001"}),
    caseName);

TEST(Rnd, FirstValuesFromTheInitialSeed) {
  Numerics numerics;
  EXPECT_EQ(NumberText(numerics.Rnd(1)), " .7055475");
  EXPECT_EQ(NumberText(numerics.Rnd()), " .533424");
  EXPECT_EQ(NumberText(numerics.Rnd(1)), " .5795186");
}

TEST(Rnd, ZeroReturnsTheCurrentValueWithoutAdvancing) {
  Numerics numerics;
  numerics.Randomize(1234.5);
  const std::uint32_t seed = numerics.seed();
  EXPECT_EQ(numerics.Rnd(0), static_cast<Single>(seed) / 16777216.0f);
  EXPECT_EQ(numerics.seed(), seed);
}

// Worked by hand: the seed is the low 24 bits plus the top 8 bits, mod 2^24, then one
// advance, (seed x 16598013 + 12820163) mod 2^24. Every byte of the patterns is
// nonzero and they overlap, so a sum tells itself from an xor or an or, and a shift by
// 24 from one by 8 or 16.
TEST(Rnd, NegativeArgumentReseedsFromItsBitPattern) {
  struct Case {
    std::uint32_t bits;
    std::uint32_t advanced;  // the seed after the reseed and one advance
  };
  for (const Case c : {
           // -20.337776: 0xA2B3C4 + 0xC1 = 0xA2B485 = 10663045;
           // 10663045 x 16598013 + 12820163 = 176986717547948, mod 2^24 = 4183348.
           Case{0xC1A2B3C4u, 4183348},
           // 0xE6F7A8 + 0xD5 = 0xE6F87D = 15136893, advanced 10021196.
           Case{0xD5E6F7A8u, 10021196},
           // -1.9999981: 0xFFFFF0 + 0xBF = 0x10000AF, mod 2^24 0xAF = 175, advanced 15014070.
           Case{0xBFFFFFF0u, 15014070},
           // The negative subnormal nearest zero: 0x000001 + 0x80 = 129, advanced 6480192.
           Case{0x80000001u, 6480192},
       }) {
    Numerics numerics;
    const Single value = numerics.Rnd(std::bit_cast<Single>(c.bits));
    EXPECT_EQ(numerics.seed(), c.advanced) << std::hex << c.bits;
    EXPECT_EQ(value, static_cast<Single>(c.advanced) / 16777216.0f) << std::hex << c.bits;
  }
  // The same argument again gives the same value: the reseed does not depend on the
  // seed before it.
  Numerics numerics;
  numerics.Rnd(1);
  EXPECT_EQ(numerics.Rnd(std::bit_cast<Single>(0xC1A2B3C4u)), 4183348 / 16777216.0f);
}

TEST(Rnd, NegativeZeroIsZero) {
  Numerics numerics;
  EXPECT_EQ(numerics.Rnd(-0.0f), static_cast<Single>(Numerics::kInitialSeed) / 16777216.0f);
  EXPECT_EQ(numerics.seed(), Numerics::kInitialSeed);
}

// Worked by hand from the patterns: bits 48-63 XOR bits 32-47 become bits 8-23, and
// the low byte stays. The two halves overlap, so xor, or and a sum all differ.
TEST(Randomize, ReplacesBits8To23AndKeepsTheLowByte) {
  struct Case {
    Double d;
    std::uint32_t seedBefore;
    std::uint32_t seedAfter;
  };
  for (const Case c : {
           // 1234.5678 is 0x40934A456D5CFAAD: 0x4093 ^ 0x4A45 = 0x0AD6 (or 0x4AD7,
           // sum 0x8AD8).
           Case{1234.5678, 0xABCD63, 0x0AD663},
           // -98765.4321 is 0xC0F81CD6E9E1B08A: 0xC0F8 ^ 0x1CD6 = 0xDC2E.
           Case{-98765.4321, 0x1234F1, 0xDC2EF1},
           // 3.75 is 0x400E000000000000: bits 32-47 are zero.
           Case{3.75, 0xFFFFFF, 0x400EFF},
       }) {
    Numerics numerics;
    numerics.setSeed(c.seedBefore);
    numerics.Randomize(c.d);
    EXPECT_EQ(numerics.seed(), c.seedAfter) << c.d;
  }
}

TEST(Timer, IsTheNearestSingleToTheClockReading) {
  const TimeOfDay t{12, 34, 56, 78};
  Numerics numerics([t] { return t; });
  EXPECT_EQ(numerics.Timer(), 45296.78f);
  EXPECT_EQ(secondsSinceMidnight({23, 59, 59, 99}), 86399.99f);
  EXPECT_EQ(secondsSinceMidnight({0, 0, 0, 1}), 0.01f);
  EXPECT_EQ(secondsSinceMidnight({0, 0, 0, 0}), 0.0f);
}

using test::exponentField;
using test::FaultsWith;

TEST(Power, EdgesAndFaults) {
  EXPECT_EQ(Power(0, 0), 1);
  EXPECT_EQ(Power(-7.5, 0), 1);
  EXPECT_EQ(Power(0, 2.5), 0);
  EXPECT_EQ(Power(-2, 3), -8);
  EXPECT_EQ(Power(-2, 2), 4);
  EXPECT_EQ(Power(100, 0.5), 10);
  EXPECT_EQ(Power(5, 8), 390625);
  EXPECT_THAT([] { Power(0, -1); }, FaultsWith("Illegal function call"));
  EXPECT_THAT([] { Power(0, -0.5); }, FaultsWith("Illegal function call"));
  EXPECT_THAT([] { Power(-2, 0.5); }, FaultsWith("Illegal function call"));
  EXPECT_THAT([] { Power(10, 100000); }, FaultsWith("Overflow"));
}

// A negative base takes its sign from the exponent's parity, also for exponents
// beyond every integer type (2^64 is even, 2^63 + 1 odd) and for negative ones.
TEST(Power, NegativeBasesTakeTheSignOfTheExponentsParity) {
  const Ext twoTo63 = Ext::fromBits({exponentField(63), kX87IntegerBit});
  const Ext twoTo64 = Ext::fromBits({exponentField(64), kX87IntegerBit});
  struct Case {
    Ext base, exponent, expected;
  };
  for (const Case& c :
       {Case{-3, 4, 81}, Case{-3, 5, -243}, Case{-2, -3, -0.125}, Case{-0.5, -3, -8},
        Case{-0.5, -4, 16}, Case{-1, twoTo64, 1}, Case{-1, twoTo63 + 1, -1}, Case{-1, twoTo63, 1},
        Case{-1, 1e30, 1}, Case{-1, -7, -1}}) {
    EXPECT_EQ(Power(c.base, c.exponent).bits(), c.expected.bits())
        << asDouble(c.base) << " ^ " << asDouble(c.exponent);
  }
  EXPECT_THAT([] { Power(-1, 0.5); }, FaultsWith("Illegal function call"));
  EXPECT_THAT(
      [] {
        Power(-1, Ext(1) + Ext::fromBits({exponentField(-63), kX87IntegerBit}));
      },
      FaultsWith("Illegal function call"));  // 1 + 2^-63 is not whole
}

// The range's ends: 2^16383 is the largest power of two, 2^16384 overflows; below
// the smallest subnormal 2^-16445 the result goes to zero, keeping its sign, and an
// underflow is no fault.
TEST(Power, OverflowFaultsAndUnderflowGoesToZero) {
  constexpr std::uint64_t kOne = kX87IntegerBit;
  EXPECT_EQ(Power(2, 16383).bits(), Ext::fromBits({kX87MaxExponent, kOne}).bits());
  EXPECT_EQ(Power(-2, 16383).bits(), Ext::fromBits({kX87SignBit | kX87MaxExponent, kOne}).bits());
  EXPECT_THAT([] { Power(2, 16384); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { Power(-2, 16385); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { Power(-10, 5001); }, FaultsWith("Overflow"));
  EXPECT_EQ(Power(2, -16445).bits(), Ext::fromBits({0, 1}).bits());
  EXPECT_EQ(Power(-2, -16445).bits(), Ext::fromBits({kX87SignBit, 1}).bits());
  EXPECT_EQ(Power(2, -16444).bits(), Ext::fromBits({0, 2}).bits());
  EXPECT_EQ(Power(2, -16447).bits(), Ext(0).bits());
  EXPECT_EQ(Power(-2, -16447).bits(), (-Ext(0)).bits());  // odd: the zero keeps the sign
  EXPECT_EQ(Power(3, -10400).bits(), Ext(0).bits());
  // 2^-16446 is exactly half the smallest subnormal: a tie, which goes to the even
  // neighbour, zero, however the power is reached.
  EXPECT_EQ(Power(2, -16446).bits(), Ext(0).bits());
  EXPECT_EQ(Power(0.5, 16446).bits(), Ext(0).bits());
  EXPECT_EQ(Power(4, -8223).bits(), Ext(0).bits());
  EXPECT_EQ(Power(-0.5, 16445).bits(), Ext::fromBits({kX87SignBit, 1}).bits());
  // An exponent far beyond the range keeps its parity for the sign.
  EXPECT_EQ(Power(-0.5, Ext(4294967297.0)).bits(), (-Ext(0)).bits());
  EXPECT_THAT([] { Power(-2, Ext(4294967297.0)); }, FaultsWith("Overflow"));
}

// Ties go to the even neighbour, at zero and at the ends of the 16-bit range, where a
// tie that rounds outside it overflows; a value just below a half rounds down (one
// that adds 0.5 and truncates in extended precision would round it up).
TEST(RoundToInteger, TiesToEvenWithinSixteenBits) {
  const Ext belowHalf = Ext::fromBits({exponentField(-2), ~std::uint64_t{0}});  // 0.5 - 2^-65
  struct Case {
    Ext value;
    int expected;
  };
  for (const Case& c :
       {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{0.5, 0}, Case{1.5, 2}, Case{-0.5, 0},
        Case{-1.5, -2}, Case{-3.5, -4}, Case{4.5, 4}, Case{belowHalf, 0}, Case{-belowHalf, 0},
        Case{7.055475, 7}, Case{32767.4, 32767}, Case{32766.5, 32766}, Case{-32767.5, -32768},
        Case{-32768.5, -32768}, Case{-32768.49, -32768}}) {
    EXPECT_EQ(RoundToInteger(c.value), c.expected) << asDouble(c.value);
  }
  // Beyond the 64-bit range too, -2^63 itself, an infinity and no number at all.
  for (const Ext tooLarge :
       {Ext(32767.5), Ext(-32768.51), Ext(-32769), Ext(-32769.5), Ext(65535.5), Ext(1e30),
        Ext(-1e30), -Ext(0x1p63), Ext::divide(-1, 0), Ext::divide(0, 0)}) {
    EXPECT_THAT([&] { RoundToInteger(tooLarge); }, FaultsWith("Overflow")) << asDouble(tooLarge);
  }
}

}  // namespace
}  // namespace mg

namespace mg {
namespace {

using test::exponentField;

Ext bits(unsigned signAndExponent, std::uint64_t significand) {
  return Ext::fromBits({static_cast<std::uint16_t>(signAndExponent), significand});
}

TEST(Power, ResultsAreTheNearestExtendedValues) {
  // A square root rounded once, not through logarithms.
  for (const Double v : {2.0, 3.0, 99.99000549316406, 0.7055475115776062, 1e-300}) {
    EXPECT_EQ(Power(v, 0.5).bits(), Sqrt(v).bits()) << v;
  }
  // The cube of this Double, rounded once, differs from two extended products.
  const Double x = -7.2718592726760551;
  const Ext cube = bits(0xC007, 0xC0448A06FEF7B821u);  // from the exact rational cube
  ASSERT_NE((Ext(x) * x * x).bits(), cube.bits());
  EXPECT_EQ(Power(x, 3).bits(), cube.bits());
  EXPECT_EQ(Power(-3, -2).bits(), (Ext(1) / 9).bits());
  // Whole powers up to 64, either sign, against the exact rational powers.
  struct Case {
    Double base;
    int exponent;
    Ext expected;
  };
  for (const Case& c : {Case{x, -3, bits(0xBFF6, 0xAA6DD3EA76E43BFAu)},
                        Case{1.1, 64, bits(0x4007, 0xDEE5521D7437140Fu)},
                        Case{1.1, -64, bits(0x3FF6, 0x9302AA0BABE15661u)},
                        Case{0.7, -7, bits(0x4002, 0xC248527C364D1E4Fu)},
                        Case{3, 40, bits(0x403E, 0xA8B8B452291FE821u)},
                        Case{-0.5, -63, bits(0xC03E, 0x8000000000000000u)}}) {
    EXPECT_EQ(Power(c.base, c.exponent).bits(), c.expected.bits()) << c.base << "^" << c.exponent;
  }
}

TEST(Power, WholePowersReachTheEndsOfTheRange) {
  constexpr std::uint64_t kOne = kX87IntegerBit;
  // (1.5 * 2^-257)^64 = 3^64 / 2^67 units of the smallest subnormal, rounded once.
  EXPECT_EQ(Power(bits(exponentField(-257), 0xC000000000000000u), 64).bits(),
            bits(0, 0x56ADA95F2u).bits());
  EXPECT_EQ(Power(bits(exponentField(-257), 0xC000000000000000u), 70).bits(), Ext(0).bits());
  EXPECT_THAT([] { Power(bits(exponentField(256), kOne), 64); },
              FaultsWith("Overflow"));  // 2^16384
  EXPECT_THAT([] { Power(bits(exponentField(-256), kOne), -64); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { Power(bits(exponentField(256), 0xC000000000000000u), 64); },
              FaultsWith("Overflow"));
  EXPECT_EQ(Power(bits(exponentField(255), kOne), 64).bits(),
            bits(exponentField(16320), kOne).bits());
}

TEST(Power, OtherExponentsComeCloseToTheExactPower) {
  // Powers whose exact value is known: the evaluation must round to it.
  EXPECT_EQ(Power(16, 0.25).bits(), Ext(2).bits());
  EXPECT_EQ(Power(0.25, 1.5).bits(), Ext(0.125).bits());
  EXPECT_EQ(Power(2, -1.5).bits(), (Sqrt(Ext(2)) / 4).bits());
  EXPECT_EQ(Power(4, 0.75).bits(), (Sqrt(Ext(2)) * 2).bits());
  EXPECT_EQ(Power(2, 100).bits(), bits(exponentField(100), kX87IntegerBit).bits());
  EXPECT_EQ(Power(-2, 101).bits(), bits(kX87SignBit | exponentField(101), kX87IntegerBit).bits());
  EXPECT_EQ(Power(0.5, 16445).bits(), bits(0, 1).bits());  // the smallest subnormal
  // Whole exponents beyond the exact products, against the exact rational powers.
  EXPECT_EQ(Power(10, 1000).bits(), bits(0x4CF8, 0xF38DB1F9DD3DAC05u).bits());
  EXPECT_EQ(Power(10, -1000).bits(), bits(0x3305, 0x868A9188A89E1467u).bits());
  EXPECT_EQ(Power(3, -100).bits(), bits(0x3F60, 0xB57D8EF977FC4961u).bits());
  EXPECT_EQ(Power(1, 1e30).bits(), Ext(1).bits());
  EXPECT_EQ(Power(2, -20000).bits(), Ext(0).bits());
  EXPECT_THAT([] { Power(1.0000001, 1e30); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { Power(-8, 1.0 / 3); }, FaultsWith("Illegal function call"));
}

}  // namespace
}  // namespace mg
