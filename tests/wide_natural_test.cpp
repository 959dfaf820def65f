// The multi-word natural numbers and fixed-width fractions against hand-worked values
// at the word boundaries, where carries and borrows cross from one word to the next.
#include "numbers/wide_natural.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

#include "numbers/wide_fraction.h"

namespace mg::wide {
namespace {

using Three = WideNatural<3>;
constexpr std::uint64_t kMax = ~std::uint64_t{0};

Three fromWords(std::uint64_t w0, std::uint64_t w1, std::uint64_t w2) {
  Three n;
  for (int i = 0; i < 64; ++i) {
    if (((w0 >> i) & 1) != 0) n.setBit(i);
    if (((w1 >> i) & 1) != 0) n.setBit(64 + i);
    if (((w2 >> i) & 1) != 0) n.setBit(128 + i);
  }
  return n;
}

// (2^64 - 1)^2 = 2^128 - 2^65 + 1; times 2^64 - 1 again = 2^192 - 3 x 2^128 + 3 x 2^64 - 1.
TEST(WideNatural, ProductsCarryAcrossWords) {
  Three n(kMax);
  n.multiply(kMax);
  EXPECT_EQ(n, fromWords(1, kMax - 1, 0));
  n.multiply(kMax);
  EXPECT_EQ(n, fromWords(kMax, 2, kMax - 2));
  Three ten(1);
  for (int i = 0; i < 20; ++i) ten.multiply(10);  // 10^20 = 5 x 2^64 + 0x6BC75E2D63100000
  EXPECT_EQ(ten, fromWords(0x6BC75E2D63100000u, 5, 0));
}

// 2^128 = 3 x 0x5555...5 (128 bits) + 1; (2^64 - 1)^2 / (2^64 - 1) leaves nothing.
TEST(WideNatural, QuotientsBringRemaindersDownAcrossWords) {
  Three n = fromWords(0, 0, 1);
  EXPECT_EQ(n.divideBy(3), 1u);
  EXPECT_EQ(n, fromWords(0x5555555555555555u, 0x5555555555555555u, 0));
  Three square = fromWords(1, kMax - 1, 0);
  EXPECT_EQ(square.divideBy(kMax), 0u);
  EXPECT_EQ(square, Three(kMax));
  Three ten = fromWords(0x6BC75E2D63100000u, 5, 0);  // 10^20
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ten.divideBy(10), 0u);
  EXPECT_EQ(ten, Three(1));
  EXPECT_EQ(ten.divideBy(7), 1u);
  EXPECT_TRUE(ten.isZero());
}

TEST(WideNatural, ShiftsMoveBitsAcrossWords) {
  Three n(0x8000000000000001u);
  n.shiftLeft(1);
  EXPECT_EQ(n, fromWords(2, 1, 0));
  n.shiftLeft(127);  // (2^64 + 2) x 2^127 = 2^191 + 2^128
  EXPECT_EQ(n, fromWords(0, 0, 0x8000000000000001u));
  n.shiftLeft(1);  // the top bit leaves the words
  EXPECT_EQ(n, fromWords(0, 0, 2));
  Three m(kMax);
  m.shiftLeft(64);
  EXPECT_EQ(m, fromWords(0, kMax, 0));
  EXPECT_TRUE(m.bit(64) && m.bit(127) && !m.bit(63) && !m.bit(128));
}

TEST(WideNatural, DifferencesBorrowAcrossWords) {
  Three n = fromWords(0, 0, 1);  // 2^128
  n.subtract(Three(1));
  EXPECT_EQ(n, fromWords(kMax, kMax, 0));
  n.subtract(fromWords(kMax, kMax, 0));
  EXPECT_TRUE(n.isZero());
  Three a = fromWords(5, 0, 1);
  a.subtract(fromWords(kMax, kMax, 0));  // 2^128 + 5 - (2^128 - 1) = 6
  EXPECT_EQ(a, Three(6));
  // 2^128 - 3 x (2^64 x 0x5555555555555555 + 1) = 2^128 - (2^128 - 2^64 + 3) = 2^64 - 3:
  // the middle word takes 2^64 - 1 plus the borrow, a whole word carried on.
  Three b = fromWords(0, 0, 1);
  b.subtractMultiple(fromWords(1, 0x5555555555555555u, 0), 3);
  EXPECT_EQ(b, Three(kMax - 2));
  Three c = fromWords(kMax - 9, kMax, 9);  // 10 x (2^128 - 1)
  c.subtractMultiple(fromWords(kMax, kMax, 0), 10);
  EXPECT_TRUE(c.isZero());
}

TEST(WideNatural, BitWindowsReadAcrossWords) {
  EXPECT_EQ(Three().bitLength(), 0);
  EXPECT_EQ(Three(1).bitLength(), 1);
  EXPECT_EQ(fromWords(kMax, 1, 0).bitLength(), 65);
  EXPECT_EQ(fromWords(0, 0, kMax).bitLength(), 192);
  const Three n = fromWords(0x8000000000000001u, 3, 0);
  EXPECT_EQ(n.bitsFrom(0), 0x8000000000000001u);
  EXPECT_EQ(n.bitsFrom(63), 7u);  // bit 63 of word 0, then word 1's two bits
  EXPECT_EQ(n.bitsFrom(64), 3u);
  EXPECT_EQ(n.bitsFrom(-4), 0x10u);  // bit 0 moved up four, bit 63 out of reach
  EXPECT_EQ(n.bitsFrom(-64), 0u);
  EXPECT_EQ(n.bitsFrom(130), 0u);                   // above the top word
  EXPECT_EQ(fromWords(0, 0, 1).bitsFrom(127), 2u);  // the last word's bit from below it
  const Three m = fromWords(0, 0x10, 0);            // 2^68 alone
  EXPECT_FALSE(m.anyBelow(68));
  EXPECT_TRUE(m.anyBelow(69));
  EXPECT_FALSE(m.anyBelow(0));
  EXPECT_TRUE(m.anyBelow(192));
  EXPECT_TRUE(Three(1).anyBelow(1));
  EXPECT_FALSE(fromWords(0, 1, 0).anyBelow(64));  // a whole empty word below 2^64
}

TEST(WideNatural, TablesAreReadMostSignificantWordFirst) {
  constexpr std::uint64_t kTable[] = {1, 2, 3, 0, 5};
  EXPECT_EQ(Three::fromMostSignificantFirst(std::span(kTable, 3)), fromWords(3, 2, 1));
  const Three low = Three::fromMostSignificantFirst(std::span(kTable + 3, 2));  // 0, 5
  EXPECT_EQ(low, Three(5));
  EXPECT_EQ(low.size(), 1);
  EXPECT_TRUE(Three::fromMostSignificantFirst({}).isZero());
}

TEST(WideNatural, ComparisonsGoByTheTopWordFirst) {
  EXPECT_EQ(fromWords(kMax, kMax, 0).compare(fromWords(0, 0, 1)), -1);
  EXPECT_EQ(fromWords(0, 1, 1).compare(fromWords(kMax, 0, 1)), 1);
  EXPECT_EQ(Three(7).compare(Three(7)), 0);
}

// ---------------------------------------------------------------------------
// Fractions: "u" is the unit, 2^(-64 N) for N words.

// The fraction of the words given most significant first.
template <std::size_t N>
WideFraction<static_cast<int>(N)> fraction(const std::array<std::uint64_t, N>& words) {
  return WideFraction<static_cast<int>(N)>::fromMostSignificantFirst(words);
}

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

TEST(WideFraction, ProductsAreTruncatedAfterTheCarriesOfTheLowHalf) {
  // (1 - u)^2 = 1 - 2u + u^2: truncated, 1 - 2u; exactly, its four words.
  const auto almostOne = WideFraction<2>::largest();
  EXPECT_EQ(almostOne * almostOne, fraction<2>({kMax, kMax - 1}));
  EXPECT_EQ(exactProduct(almostOne, almostOne), fraction<4>({kMax, kMax - 1, 0, 1}));
  const auto almostOne3 = WideFraction<3>::largest();
  EXPECT_EQ(almostOne3 * almostOne3, fraction<3>({kMax, kMax, kMax - 1}));
  // (1 - u) b = b - b u, and 0 < b u < u: one unit below b.
  EXPECT_EQ(almostOne * fraction<2>({1, kMax}), fraction<2>({1, kMax - 1}));
  EXPECT_EQ(almostOne3 * fraction<3>({kTopBit, 0, 0}), fraction<3>({kMax >> 1, kMax, kMax}));
  // In units of 2^-128: (2^127 + 2^65 - 1)(2^128 - 2^63 + 1) = 2^255 + 2^193 - 2^190 -
  // 2^129 + 2^127 + 2^65 + 2^63 - 1, whose low half is negative: the top half is
  // 2^127 + 2^65 - 2^62 - 2.
  const auto a = fraction<2>({kTopBit | 1, kMax}), b = fraction<2>({kMax, kTopBit | 1});
  EXPECT_EQ(a * b, fraction<2>({kTopBit | 1, 0xBFFFFFFFFFFFFFFEu}));
  EXPECT_EQ(b * a, a * b);
  EXPECT_EQ(fraction<2>({0, 1}) * fraction<2>({7, 5}), fraction<2>({0, 0}));  // 2^-128 (7 + 5u)
  EXPECT_EQ(WideFraction<2>::half() * WideFraction<2>::half(), fraction<2>({kTopBit >> 1, 0}));
}

TEST(WideFraction, DifferencesAndNegativesWrapModuloOne) {
  EXPECT_EQ(fraction<2>({1, 0}) - fraction<2>({0, 1}), fraction<2>({0, kMax}));
  EXPECT_EQ(WideFraction<3>() - fraction<3>({0, 0, 1}), WideFraction<3>::largest());
  // The middle word takes all it has plus the borrow: a whole word carried on.
  EXPECT_EQ(fraction<3>({5, 0, 0}) - fraction<3>({0, kMax, 1}), fraction<3>({4, 0, kMax}));
  EXPECT_EQ(-fraction<3>({0, 0, 1}), WideFraction<3>::largest());
  EXPECT_EQ(-WideFraction<2>::half(), WideFraction<2>::half());
  EXPECT_EQ(-WideFraction<2>(), WideFraction<2>());
  EXPECT_EQ(-fraction<3>({0, 1, 0}), fraction<3>({kMax, kMax, 0}));  // 1 - 2^-128
}

TEST(WideFraction, ShiftsDropTheBitsBeyondEitherEnd) {
  const auto f = fraction<3>({kTopBit | 1, 0, 1});
  EXPECT_EQ(f >> 1, fraction<3>({kTopBit >> 1, kTopBit, 0}));
  EXPECT_EQ(f >> 65, fraction<3>({0, kTopBit >> 1, kTopBit}));
  EXPECT_EQ(f >> 191, fraction<3>({0, 0, 1}));
  EXPECT_EQ(f >> 192, WideFraction<3>());
  EXPECT_EQ(f >> 0, f);
  EXPECT_EQ(f << 1, fraction<3>({2, 0, 2}));  // the top bit leaves the words
  EXPECT_EQ(f << 64, fraction<3>({0, 1, 0}));
  EXPECT_EQ(f << 127, fraction<3>({0, kTopBit, 0}));
  EXPECT_EQ(f << 128, fraction<3>({1, 0, 0}));
}

// In units of the dividend's last word: floor(2^128 / 3) = 0x5555...5; 2^128 (2^127 + 1)
// - 1 over 2^127 + 1 is 2^128 - 1, the first digit's estimate taken as the largest digit;
// and (3 v - 1) 2^128 over v = 2^191 + 1 is 3 x 2^128 - 1 = 2, 2^64 - 1, 2^64 - 1: the
// first digit's estimate, 3, is right by the divisor's top two words and one too large
// by all three, so the divisor is added back.
TEST(WideFraction, QuotientsCorrectTheirEstimatedDigits) {
  EXPECT_EQ(WideFraction<2>::quotient(fraction<4>({kTopBit >> 1, 0, 0, 0}),
                                      fraction<2>({0xC000000000000000u, 0})),
            fraction<2>({0x5555555555555555u, 0x5555555555555555u}));
  EXPECT_EQ(
      WideFraction<2>::quotient(fraction<4>({kTopBit, 0, kMax, kMax}), fraction<2>({kTopBit, 1})),
      WideFraction<2>::largest());
  // 2^192 / (2^127 + 2^64 - 1) = 2^65 / (1 + e), e = 2^-63 - 2^-127: 2^65 - 4 and a little.
  // The first digit's estimate, 2, is one too large by the divisor's second word.
  EXPECT_EQ(WideFraction<2>::quotient(fraction<4>({1, 0, 0, 0}), fraction<2>({kTopBit, kMax})),
            fraction<2>({1, kMax - 3}));
  EXPECT_EQ(WideFraction<3>::quotient(fraction<6>({1, kTopBit, 0, 2, 0, 0}),
                                      fraction<3>({kTopBit, 0, 1})),
            fraction<3>({2, kMax, kMax}));
  // q v + (v - 1) over v is q, the remainder one short of the divisor: for
  // v = 3 x 2^190 + 5 x 2^128 + 2^128 - 1 and q = 7 x 2^128 + (2^64 - 1) 2^64, the
  // dividend's words worked with exact integers.
  EXPECT_EQ(WideFraction<3>::quotient(
                fraction<6>({5, kMax, 0x4000000000000030u, 0xBFFFFFFFFFFFFFF2u, 6, kMax - 1}),
                fraction<3>({0xC000000000000000u, 5, kMax})),
            fraction<3>({7, kMax, 0}));
}

TEST(WideFraction, WordsAreReadAndComparedFromTheTop) {
  constexpr std::uint64_t kTable[] = {3, 2, 1};
  EXPECT_EQ(WideFraction<2>::fromMostSignificantFirst(kTable), fraction<2>({3, 2}));  // cut
  EXPECT_EQ(WideFraction<4>::fromMostSignificantFirst(kTable), fraction<4>({3, 2, 1, 0}));
  const auto f = fraction<3>({kTopBit | 1, 0, 1});
  EXPECT_EQ(f.top<1>(), fraction<1>({kTopBit | 1}));
  EXPECT_EQ(f.widened<5>(), fraction<5>({kTopBit | 1, 0, 1, 0, 0}));
  EXPECT_EQ(f.wordsFrom<2>(0), fraction<2>({0, 1}));
  EXPECT_EQ(f.wordsFrom<2>(127), fraction<2>({1, 2}));             // the top word's bits 63 and 0
  EXPECT_EQ(f.wordsFrom<2>(129), fraction<2>({0, kTopBit >> 1}));  // above the top: zeros
  EXPECT_EQ(f.bitLength(), 192);
  EXPECT_EQ(fraction<3>({0, 1, 0}).bitLength(), 65);
  EXPECT_EQ(WideFraction<3>().bitLength(), 0);
  EXPECT_TRUE(f.atLeastHalf());
  EXPECT_FALSE(fraction<3>({kMax >> 1, kMax, kMax}).atLeastHalf());
  EXPECT_EQ(fraction<2>({1, 0}).compare(fraction<2>({0, kMax})), 1);
  EXPECT_EQ(fraction<2>({1, 0}).compare(fraction<2>({1, 1})), -1);
  EXPECT_EQ(f.compare(f), 0);
  EXPECT_FALSE(fraction<3>({0, 0, 7}).exceedsUnits(7));
  EXPECT_TRUE(fraction<3>({0, 0, 8}).exceedsUnits(7));
  EXPECT_TRUE(fraction<3>({0, 1, 0}).exceedsUnits(kMax));
  EXPECT_TRUE(WideFraction<2>().isZero() && !fraction<2>({0, 1}).isZero());
}

}  // namespace
}  // namespace mg::wide
