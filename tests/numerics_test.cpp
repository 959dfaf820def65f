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
  EXPECT_EQ(Power(0, 0).value(), 1);
  EXPECT_EQ(Power(-7.5L, 0).value(), 1);
  EXPECT_EQ(Power(0, 2.5L).value(), 0);
  EXPECT_EQ(Power(-2, 3).value(), -8);
  EXPECT_EQ(Power(-2, 2).value(), 4);
  EXPECT_EQ(Power(100, 0.5L).value(), 10);
  EXPECT_EQ(Power(5, 8).value(), 390625);
  EXPECT_THAT([] { Power(0, -1); }, FaultsWith("Illegal function call"));
  EXPECT_THAT([] { Power(-2, 0.5L); }, FaultsWith("Illegal function call"));
  EXPECT_THAT([] { Power(10, 100000); }, FaultsWith("Overflow"));
}

TEST(RoundToInteger, TiesToEvenWithinSixteenBits) {
  EXPECT_EQ(RoundToInteger(2.5L), 2);
  EXPECT_EQ(RoundToInteger(3.5L), 4);
  EXPECT_EQ(RoundToInteger(-2.5L), -2);
  EXPECT_EQ(RoundToInteger(7.055475L), 7);
  EXPECT_EQ(RoundToInteger(32767.4L), 32767);
  EXPECT_EQ(RoundToInteger(-32768.5L), -32768);
  EXPECT_THAT([] { RoundToInteger(32767.5L); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { RoundToInteger(-32769); }, FaultsWith("Overflow"));
  EXPECT_THAT([] { RoundToInteger(1e30L); }, FaultsWith("Overflow"));
}

}  // namespace
}  // namespace mg

namespace mg {
namespace {

TEST(Power, ResultsAreTheNearestExtendedValues) {
  // A square root rounded once, not through logarithms.
  for (const Extended v : {2.0L, 3.0L, 99.99000549316406L, 0.7055475115776062L, 1e-300L}) {
    EXPECT_EQ(Power(v, 0.5L).value(), sqrtl(v)) << static_cast<double>(v);
  }
  // The cube of this Double, rounded once, differs from two extended products.
  const Double x = -7.2718592726760551;
  const Extended twoProducts = static_cast<Extended>(x) * x * x;
  const Extended cube = static_cast<Extended>(static_cast<__float128>(x) * x * x);
  ASSERT_NE(twoProducts, cube);
  EXPECT_EQ(Power(x, 3).value(), cube);
  EXPECT_EQ(Power(-3, -2).value(), 1.0L / 9);
}

}  // namespace
}  // namespace mg
