#include "frame/numerics.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <variant>

#include "tests/support/faults.h"

namespace mg {
namespace {

struct NumberTextCase {
  std::variant<Single, Double> value;
  const char* text;
};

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
        NumberTextCase{9999999.5f, " 1E+07"},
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
        NumberTextCase{1.2345678e-10, " 1.2345678D-10"}));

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

TEST(Rnd, NegativeArgumentReseedsFromItsBitPattern) {
  Numerics numerics;
  const Single a = -1.5f;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(a);
  const std::uint32_t expected = ((bits & 0xFFFFFF) + (bits >> 24)) & 0xFFFFFF;
  Numerics reference;
  reference.setSeed(expected);
  EXPECT_EQ(numerics.Rnd(a), reference.Rnd());
  EXPECT_EQ(numerics.Rnd(a), reference.Rnd(-1.5f));  // the same argument, the same value
}

TEST(Randomize, ReplacesBits8To23AndKeepsTheLowByte) {
  Numerics numerics;
  numerics.setSeed(0xABCD63);
  const Double d = 3.75;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  const std::uint32_t mixed = ((bits >> 48) ^ (bits >> 32)) & 0xFFFF;
  numerics.Randomize(d);
  EXPECT_EQ(numerics.seed(), (mixed << 8) | 0x63);
}

TEST(Timer, IsTheNearestSingleToTheClockReading) {
  const TimeOfDay t{12, 34, 56, 78};
  Numerics numerics([t] { return t; });
  EXPECT_EQ(numerics.Timer(), 45296.78f);
  EXPECT_EQ(secondsSinceMidnight({23, 59, 59, 99}), 86399.99f);
  EXPECT_EQ(secondsSinceMidnight({0, 0, 0, 1}), 0.01f);
  EXPECT_EQ(secondsSinceMidnight({0, 0, 0, 0}), 0.0f);
}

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
  EXPECT_THAT([] { Power(-2, 0.5); }, FaultsWith("Illegal function call"));
  EXPECT_THAT([] { Power(10, 100000); }, FaultsWith("Overflow"));
}

TEST(RoundToInteger, TiesToEvenWithinSixteenBits) {
  EXPECT_EQ(RoundToInteger(2.5), 2);
  EXPECT_EQ(RoundToInteger(3.5), 4);
  EXPECT_EQ(RoundToInteger(-2.5), -2);
  EXPECT_EQ(RoundToInteger(7.055475), 7);
  EXPECT_EQ(RoundToInteger(32767.4), 32767);
  EXPECT_EQ(RoundToInteger(-32768.5), -32768);
  EXPECT_THAT([] { RoundToInteger(32767.5); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { RoundToInteger(-32769); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { RoundToInteger(1e30); }, FaultsWith("Overflow"));
}

}  // namespace
}  // namespace mg

namespace mg {
namespace {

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
  constexpr std::uint64_t kOne = std::uint64_t{1} << 63;
  // (1.5 * 2^-257)^64 = 3^64 / 2^67 units of the smallest subnormal, rounded once.
  EXPECT_EQ(Power(bits(16383 - 257, 0xC000000000000000u), 64).bits(), bits(0, 0x56ADA95F2u).bits());
  EXPECT_EQ(Power(bits(16383 - 257, 0xC000000000000000u), 70).bits(), Ext(0).bits());
  EXPECT_THAT([] { Power(bits(16383 + 256, kOne), 64); }, FaultsWith("Overflow"));  // 2^16384
  EXPECT_THAT([] { Power(bits(16383 - 256, kOne), -64); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { Power(bits(16383 + 256, 0xC000000000000000u), 64); }, FaultsWith("Overflow"));
  EXPECT_EQ(Power(bits(16383 + 255, kOne), 64).bits(), bits(16383 + 16320, kOne).bits());
}

TEST(Power, OtherExponentsComeCloseToTheExactPower) {
  // Powers whose exact value is known: the evaluation must round to it.
  EXPECT_EQ(Power(16, 0.25).bits(), Ext(2).bits());
  EXPECT_EQ(Power(0.25, 1.5).bits(), Ext(0.125).bits());
  EXPECT_EQ(Power(2, -1.5).bits(), (Sqrt(Ext(2)) / 4).bits());
  EXPECT_EQ(Power(4, 0.75).bits(), (Sqrt(Ext(2)) * 2).bits());
  EXPECT_EQ(Power(2, 100).bits(), bits(16383 + 100, 0x8000000000000000u).bits());
  EXPECT_EQ(Power(-2, 101).bits(), bits(0x8000 | (16383 + 101), 0x8000000000000000u).bits());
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
