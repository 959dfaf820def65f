#include "numbers/arith.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "tests/ext_cases.h"
#include "tests/support/faults.h"
#include "tests/support/x87_fields.h"

namespace mg {
namespace {

using test::exponentField;

// A value from its sign, biased exponent field and significand.
Ext bits(unsigned signAndExponent, std::uint64_t significand) {
  return Ext::fromBits({static_cast<std::uint16_t>(signAndExponent), significand});
}

constexpr std::uint64_t kOne = kX87IntegerBit;  // the significand of a power of two

TEST(Arith, ProductsAreTakenInExtendedPrecision) {
  // 0.1f * 3 rounds to 0.3f when taken in Single, but is exact in extended.
  const Single tenth = 0.1f;
  EXPECT_EQ(asDouble(Ext(tenth) * 3), 0.300000004470348358154296875);
  EXPECT_NE(asDouble(Ext(tenth) * 3), static_cast<Double>(tenth * 3));
}

TEST(Arith, DivisionByZeroIsAFault) {
  EXPECT_THAT([] { (void)(Ext(1) / 0.0f); }, test::FaultsWith("Division by zero"));
  EXPECT_THROW((void)(Ext(0) / -0.0), Fault);
}

TEST(Arith, StoringTooLargeAValueOverflows) {
  EXPECT_THAT([] { (void)asSingle(Ext(1e39)); }, test::FaultsWith(kOverflow));
  EXPECT_THAT([] { (void)asDouble(Ext(1e308) * 10); }, test::FaultsWith(kOverflow));
  EXPECT_EQ(asDouble(Ext(1e39)), 1e39);
  // Just below the largest Single plus half a unit rounds down; at it, it overflows.
  EXPECT_EQ(asSingle(bits(exponentField(127), 0xFFFFFF7FFFFFFFFFu)),
            std::numeric_limits<Single>::max());
  EXPECT_THROW((void)asSingle(bits(exponentField(127), 0xFFFFFF8000000000u)), Fault);
}

TEST(Arith, ResultsBeyondTheRangeOverflow) {
  const Ext largest = bits(kX87MaxExponent, ~std::uint64_t{0});
  EXPECT_THROW((void)(largest * 2), Fault);
  EXPECT_THROW((void)(largest + largest), Fault);
  EXPECT_THROW((void)(largest / 0.5), Fault);
  EXPECT_TRUE(Ext::multiply(largest, 2).isInfinite());
  // Half a unit above the largest value rounds to infinity; a little less does not.
  const Ext halfUnit = bits(kX87MaxExponent - 64, kOne);
  EXPECT_TRUE(Ext::add(largest, halfUnit).isInfinite());
  EXPECT_EQ(Ext::add(largest, bits(kX87MaxExponent - 65, kOne)).bits(), largest.bits());
}

TEST(Arith, RoundingIsToNearestTiesToEven) {
  const Ext one = 1;
  const Ext halfUlp = bits(exponentField(-64), kOne);  // 2^-64
  EXPECT_EQ((one + halfUlp).bits(), one.bits());       // a tie: stays on the even 1
  const Ext oneUp = bits(exponentField(0), kOne | 1);  // 1 + 2^-63
  EXPECT_EQ((oneUp + halfUlp).bits(),
            bits(exponentField(0), kOne | 2).bits());  // a tie: up to even
  // Just above the tie rounds up, down to the last bit of the guard word.
  EXPECT_EQ((one + (halfUlp + bits(exponentField(-127), kOne))).bits(), oneUp.bits());
  // 1 - 2^-65 is nearer to 1 than to 1 - 2^-64.
  EXPECT_EQ((one - bits(exponentField(-66), kOne | 1)).bits(), one.bits());
  EXPECT_EQ((one - bits(exponentField(-65), kOne | 1)).bits(),
            bits(exponentField(-1), ~std::uint64_t{0}).bits());
  // 1/3 ends in ...aaab.
  EXPECT_EQ((Ext(1) / 3).bits(), bits(exponentField(-2), 0xAAAAAAAAAAAAAAABu).bits());
}

TEST(Arith, SignsOfZeros) {
  const Ext x = 0.7055475115776062;
  EXPECT_EQ((x - x).bits(), Ext(0).bits());  // +0, not -0
  EXPECT_EQ((-x + x).bits(), Ext(0).bits());
  EXPECT_EQ((Ext(-0.0) + -0.0).bits(), Ext(-0.0).bits());
  EXPECT_EQ((Ext(-0.0) - 0.0).bits(), Ext(-0.0).bits());
  EXPECT_EQ((Ext(0.0) + -0.0).bits(), Ext(0.0).bits());
  EXPECT_EQ((Ext(-0.0) * 5).bits(), Ext(-0.0).bits());
  EXPECT_TRUE(Ext(-0.0) == Ext(0.0));
  EXPECT_FALSE(Ext(-0.0) < Ext(0.0));
}

TEST(Arith, GradualUnderflowRoundsOnce) {
  const Ext smallestNormal = bits(1, kOne);
  const Ext smallest = bits(0, 1);  // 2^-16445
  EXPECT_EQ((smallestNormal / 2).bits(), bits(0, kOne >> 1).bits());
  EXPECT_EQ((smallest / 2).bits(), Ext(0).bits());        // a tie: to the even zero
  EXPECT_EQ((smallest * 1.5).bits(), bits(0, 2).bits());  // a tie: up to the even 2
  EXPECT_EQ((bits(0, 3) / 2).bits(), bits(0, 2).bits());
  // A subnormal that rounds up to the smallest normal gets the exponent field 1.
  EXPECT_EQ((bits(0, ~std::uint64_t{0} >> 1) * bits(exponentField(0), kOne | 1)).bits(),
            smallestNormal.bits());
  // Rounding once from the exact product 2^126 + 2^64 + 1, denormalised by two places;
  // rounded to 64 bits first, it would fall onto a tie and round down.
  const Ext a = bits(exponentField(-8192), kOne | 1);
  EXPECT_EQ((a * a).bits(), bits(0, 0x2000000000000001u).bits());
  EXPECT_EQ((smallestNormal - bits(1, kOne | 1)).bits(), bits(kX87SignBit, 1).bits());
}

TEST(Arith, SquareRoots) {
  EXPECT_EQ(Sqrt(Ext(4)).bits(), Ext(2).bits());
  EXPECT_EQ(Sqrt(Ext(2)).bits(), bits(exponentField(0), 0xB504F333F9DE6484u).bits());
  EXPECT_EQ(Sqrt(Ext(-0.0)).bits(), Ext(-0.0).bits());
  EXPECT_TRUE(Sqrt(Ext(-1)).isNaN());
  EXPECT_EQ(Sqrt(bits(0, 1)).bits(), bits(exponentField(-8223), 0xB504F333F9DE6484u).bits());
  const Ext largest = bits(kX87MaxExponent, ~std::uint64_t{0});
  EXPECT_EQ(Sqrt(largest).bits(), bits(exponentField(8191), ~std::uint64_t{0}).bits());
}

TEST(Arith, StoresRoundOnceFromTheExtendedValue) {
  // 1 + 2^-24 + 2^-60 is above the Single tie 1 + 2^-24; through Double it would fall
  // onto the tie and round down.
  const Ext x = Ext(1) + 0x1p-24 + 0x1p-60;
  EXPECT_EQ(asSingle(x), 1.00000012f);
  EXPECT_EQ(static_cast<Single>(asDouble(x)), 1.0f);
  // Subnormal Singles and Doubles, a tie among them to even.
  EXPECT_EQ(asSingle(Ext(0x1p-149) * 1.5), 0x1p-148f);
  EXPECT_EQ(asSingle(Ext(0x1p-149) / 2), 0.0f);
  EXPECT_EQ(asSingle(Ext(0x1p-149) / 2 + 0x1p-200), 0x1p-149f);
  EXPECT_EQ(asDouble(Ext(0x1p-1074) * 2.5), 0x1p-1073);
  EXPECT_EQ(asDouble(Ext(0x1p-1022) - Ext(0x1p-1074) / 4), 0x1p-1022);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(asDouble(-Ext(0x1p-1074) / 64)), std::uint64_t{1} << 63);
}

TEST(Arith, ExactConversionsIn) {
  EXPECT_EQ(Ext(0x1p-149f).bits(), bits(exponentField(-149), kOne).bits());
  EXPECT_EQ(Ext(0x1.fffffep127f).bits(), bits(exponentField(127), 0xFFFFFF0000000000u).bits());
  EXPECT_EQ(Ext(0x1p-1074).bits(), bits(exponentField(-1074), kOne).bits());
  EXPECT_EQ(Ext(-0x0.8p-1022).bits(), bits(kX87SignBit | exponentField(-1023), kOne).bits());
  EXPECT_EQ(Ext(std::numeric_limits<std::int64_t>::min()).bits(),
            bits(kX87SignBit | exponentField(63), kOne).bits());
  EXPECT_EQ(Ext(~std::uint64_t{0}).bits(), bits(exponentField(63), ~std::uint64_t{0}).bits());
  EXPECT_EQ(Ext(-3).bits(), bits(kX87SignBit | exponentField(1), 0xC000000000000000u).bits());
  EXPECT_TRUE(Ext(std::numeric_limits<Double>::infinity()).isInfinite());
  EXPECT_TRUE(Ext(std::numeric_limits<Single>::quiet_NaN()).isNaN());
}

TEST(Arith, RoundToIntegralTiesToEven) {
  struct Case {
    Double value, rounded;
  };
  for (const Case c : {Case{2.5, 2},
                       {3.5, 4},
                       {-2.5, -2},
                       {0.5, 0},
                       {-0.5, -0.0},
                       {1.5, 2},
                       {0.49999999999999994, 0},
                       {4503599627370495.5, 4503599627370496},
                       {-7.055475, -7},
                       {1e300, 1e300}}) {
    EXPECT_EQ(roundToIntegral(Ext(c.value)).bits(), Ext(c.rounded).bits()) << c.value;
  }
  // The largest extended value below 2^63 with a half: rounds up into 2^63.
  EXPECT_EQ(roundToIntegral(bits(exponentField(62), ~std::uint64_t{0})).bits(),
            bits(exponentField(63), kOne).bits());
  EXPECT_EQ(Ext(-123.75).toInt64(), -123);
  EXPECT_EQ(Ext(std::numeric_limits<std::int64_t>::min()).toInt64(),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(bits(exponentField(62), ~std::uint64_t{0}).toInt64(),
            std::numeric_limits<std::int64_t>::max());
}

TEST(Arith, NearestInt64RoundsOnceTiesToEven) {
  constexpr std::int64_t kInvalid = std::numeric_limits<std::int64_t>::min();
  struct Case {
    Ext value;
    std::int64_t nearest;
  };
  for (const Case c : {Case{2.5, 2},
                       {3.5, 4},
                       {-2.5, -2},
                       {0.5, 0},
                       {-0.5, 0},
                       {0.75, 1},
                       {-0.75, -1},
                       {0.25, 0},
                       {bits(0, 1), 0},  // the smallest subnormal
                       {-7.055475, -7},
                       {4503599627370495.5, 4503599627370496},
                       // 2^63 - 1/2 rounds up into 2^63, which no 64-bit integer holds.
                       {bits(exponentField(62), ~std::uint64_t{0}), kInvalid},
                       {-Ext(0x1p63), std::numeric_limits<std::int64_t>::min()},
                       {bits(exponentField(62), ~std::uint64_t{0} << 1), 0x7FFFFFFFFFFFFFFF},
                       {Ext(0x1p63), kInvalid},
                       {Ext::divide(1, 0), kInvalid},
                       {Ext::divide(0, 0), kInvalid}}) {
    EXPECT_EQ(c.value.nearestInt64(), c.nearest) << c.value.bits().significand;
  }
}

TEST(Arith, ComparisonsAsNumbers) {
  const Ext nan = Ext::divide(0, 0);
  EXPECT_TRUE(nan.isNaN());
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < 1 || nan > 1 || nan <= 1 || nan >= 1);
  EXPECT_TRUE(Ext(-2) < -1 && Ext(-1) < 0 && Ext(0) < bits(0, 1) && bits(0, 1) < bits(1, kOne));
  EXPECT_TRUE(Ext(0x1p-60) + 1 > 1);
  EXPECT_TRUE(Ext(3) >= 3 && Ext(3) <= 3);
}

TEST(Arith, NonCanonicalBitsAreReadAsTheX87UnitReadsThem) {
  // A pseudo-denormal is the normal number of the same value.
  EXPECT_EQ(bits(0, kOne | 5).bits(), (X87Bits{1, kOne | 5}));
  EXPECT_EQ(bits(kX87SignBit, kOne).bits(), (X87Bits{kX87SignBit | 1, kOne}));
  // Unnormals, pseudo-infinities and pseudo-NaNs are the default NaN.
  for (const X87Bits b :
       {X87Bits{exponentField(0), 0x4000000000000000u}, X87Bits{kX87ExponentMask, 0},
        X87Bits{kX87SignBit | kX87ExponentMask, 0x4000000000000001u}, X87Bits{1, 0}}) {
    EXPECT_EQ(Ext::fromBits(b).bits(), kX87DefaultNaN);
  }
  // Canonical bits come back unchanged, a signalling NaN among them.
  for (const X87Bits b :
       {X87Bits{0, 1}, X87Bits{kX87ExponentMask, kOne}, X87Bits{kX87ExponentMask, kOne | 1},
        X87Bits{kX87SignBit | exponentField(0), 0xABCDEF0123456789u}}) {
    EXPECT_EQ(Ext::fromBits(b).bits(), b);
  }
}

TEST(Arith, ConstantsAreComputedAtCompileTime) {
  constexpr Ext box = 268435456.0;
  static_assert(box.bits().signAndExponent == exponentField(28));
  static_assert(-box < box && Ext(3) == 3.0f);
  static_assert(roundToIntegral(Ext(2.5)) == 2);
  static_assert(asSingle(Ext(0.1)) == 0.1f);
  static_assert((Ext(1) / 3).bits().significand == 0xAAAAAAAAAAAAAAABu);
  static_assert(asDouble(Ext(0.1f) * 3 + 1) == 1.300000004470348358154296875);
  SUCCEED();
}

}  // namespace
}  // namespace mg
