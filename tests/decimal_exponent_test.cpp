// The decimal exponent estimate of a power of two against the exact one, read off the
// decimal digits of 2^|e| written out in full.
#include "numbers/decimal_exponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace mg {
namespace {

// Decimal digits, least significant first, of a number doubled step by step.
class DecimalDigits {
 public:
  void doubleIt() {
    int carry = 0;
    for (std::uint8_t& d : digits_) {
      const int twice = 2 * d + carry;
      d = static_cast<std::uint8_t>(twice % 10);
      carry = twice / 10;
    }
    if (carry != 0) digits_.push_back(static_cast<std::uint8_t>(carry));
  }
  int count() const { return static_cast<int>(digits_.size()); }

 private:
  std::vector<std::uint8_t> digits_{1};
};

// 2^n with n > 0 has count digits: 10^(count - 1) <= 2^n < 10^count, and no power of
// two above 1 is a power of ten, so floor(log10(2^n)) = count - 1 and
// floor(log10(2^-n)) = -count.
TEST(DecimalExponent, IsExactOverItsWholeRange) {
  EXPECT_EQ(floorLog10OfPowerOfTwo(0), 0);
  DecimalDigits power;
  const int reach = std::max(-kLowestDecimalEstimateExponent, kHighestDecimalEstimateExponent);
  for (int n = 1; n <= reach; ++n) {
    power.doubleIt();
    if (n <= kHighestDecimalEstimateExponent) {
      ASSERT_EQ(floorLog10OfPowerOfTwo(n), power.count() - 1) << "2^" << n;
    }
    if (-n >= kLowestDecimalEstimateExponent) {
      ASSERT_EQ(floorLog10OfPowerOfTwo(-n), -power.count()) << "2^-" << n;
    }
  }
}

// Hand-worked points: 2^10 = 1024, 2^-1 = 0.5, 2^-4 = 0.0625, 2^-10 = 0.000977,
// 2^1023 ~ 8.99e307, 2^-1074 ~ 4.94e-324.
TEST(DecimalExponent, KnownPowers) {
  for (const auto& [e, expected] :
       {std::pair{10, 3}, {-1, -1}, {-4, -2}, {-10, -4}, {1023, 307}, {-1074, -324}}) {
    EXPECT_EQ(floorLog10OfPowerOfTwo(e), expected) << "2^" << e;
  }
}

}  // namespace
}  // namespace mg
