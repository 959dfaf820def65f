// The 32-bit-halves way of the wide integer helper, which compilers without a 128-bit
// integer use, against exact products and quotients; and the processor's division
// instruction against the portable ways.
#include "numbers/wide_int.h"

#include <gtest/gtest.h>

#include "tests/ext_cases.h"

namespace mg::wide {
namespace {

// a * b from the halves, checked by the schoolbook identity on 16-bit pieces, which
// needs no wide type at all: the product's value modulo 2^64 and its top word.
TEST(WideInt, HalvesMultiplyExactly) {
  struct Case {
    std::uint64_t a, b;
    U128 product;
  };
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  for (const Case& c : {Case{0, kMax, {0, 0}}, Case{kMax, kMax, {kMax - 1, 1}},
                        Case{std::uint64_t{1} << 63, 2, {1, 0}},
                        Case{0xFFFFFFFFu, 0xFFFFFFFFu, {0, 0xFFFFFFFE00000001u}},
                        Case{0x123456789ABCDEF0u,
                             0x0FEDCBA987654321u,
                             {0x0121FA00AD77D742u, 0x2236D88FE5618CF0u}}}) {
    EXPECT_EQ(halves::multiply(c.a, c.b), c.product) << c.a << " * " << c.b;
  }
}

TEST(WideInt, HalvesDivideExactly) {
  struct Case {
    U128 n;
    std::uint64_t d;
    QuotientRemainder qr;
  };
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  for (const Case& c :
       {Case{{0, 7}, 2, {3, 1}}, Case{{kMax - 1, kMax}, kMax, {kMax, kMax - 1}},
        Case{{1, 0}, 3, {0x5555555555555555u, 1}},
        Case{{0x7FFFFFFFFFFFFFFFu, 0}, std::uint64_t{1} << 63, {kMax - 1, 0}},
        // Quotient digits that need the correction steps: a divisor whose lower half
        // is large against its upper half.
        Case{{0x00000000FFFFFFFEu, 0}, 0x00000000FFFFFFFFu, {0xFFFFFFFEFFFFFFFEu, 0xFFFFFFFEu}},
        Case{{0x8000000000000000u, 0}, 0x8000000000000001u, {0xFFFFFFFFFFFFFFFEu, 2}}}) {
    EXPECT_EQ(halves::divide(c.n, c.d), c.qr) << c.n.hi << ":" << c.n.lo << " / " << c.d;
  }
}

// Where the compiler has a 128-bit integer, the halves agree with it on many operands,
// chosen so that the quotient digits' corrections are exercised.
TEST(WideInt, HalvesAgreeWithTheNativeType) {
  if (!kNativeInt128) GTEST_SKIP() << "no 128-bit integer type here";
  testcases::Random r(21);
  for (int i = 0; i < 2'000'000; ++i) {
    const std::uint64_t a = r.next() >> r.below(64), b = r.next() >> r.below(64);
    ASSERT_EQ(halves::multiply(a, b), multiply(a, b)) << a << " * " << b;
    std::uint64_t d = r.next() >> r.below(64);
    if (r.below(4) == 0) d = (d & ~std::uint64_t{0xFFFFFFFFu}) | 0xFFFFFF00u | r.below(256);
    if (d == 0) d = 1;
    const U128 n{(r.next() >> r.below(64)) % d, r.next()};
    ASSERT_EQ(halves::divide(n, d), portable::divide(n, d)) << n.hi << ":" << n.lo << " / " << d;
  }
}

// The processor's division instruction, where the program uses it, against both
// portable ways: random operands of every size, and the edges of its precondition
// (the largest top word a divisor allows, the smallest and largest divisors).
TEST(WideInt, DivideInstructionAgreesWithThePortableWays) {
#if !MATHGALLERY_DIVIDE_INSTRUCTION
  GTEST_SKIP() << "no division instruction used here";
#else
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  const auto check = [](U128 n, std::uint64_t d) {
    const QuotientRemainder expected = halves::divide(n, d);
    ASSERT_EQ(portable::divide(n, d), expected) << n.hi << ":" << n.lo << " / " << d;
    ASSERT_EQ(instruction::divide(n, d), expected) << n.hi << ":" << n.lo << " / " << d;
  };
  for (const std::uint64_t d : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3},
                                std::uint64_t{1} << 63, kMax - 1, kMax}) {
    for (const std::uint64_t lo : {std::uint64_t{0}, std::uint64_t{1}, kMax}) {
      check({0, lo}, d);
      check({d - 1, lo}, d);
    }
  }
  testcases::Random r(22);
  for (int i = 0; i < 2'000'000; ++i) {
    std::uint64_t d = r.next() >> r.below(64);
    if (d == 0) d = 1;
    const std::uint64_t hi = r.below(8) == 0 ? d - 1 : (r.next() >> r.below(64)) % d;
    check({hi, r.next() >> r.below(64)}, d);
    if (HasFatalFailure()) return;
  }
#endif
}

// Both ways are usable at compile time, as the arithmetic's constants need.
static_assert(halves::multiply(0xFFFFFFFFFFFFFFFFu, 2) == U128{1, 0xFFFFFFFFFFFFFFFEu});
static_assert(halves::divide({1, 0}, 2) == QuotientRemainder{std::uint64_t{1} << 63, 0});
static_assert(multiply(3, 5) == U128{0, 15});

}  // namespace
}  // namespace mg::wide
