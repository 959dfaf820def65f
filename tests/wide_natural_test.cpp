// The multi-word natural numbers against hand-worked values at the word boundaries,
// where carries and borrows cross from one word to the next.
#include "numbers/wide_natural.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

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

}  // namespace
}  // namespace mg::wide
