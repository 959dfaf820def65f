#include "frame/arith.h"

#include <gtest/gtest.h>

#include "tests/support/faults.h"

namespace mg {
namespace {

TEST(Arith, ProductsAreTakenInExtendedPrecision) {
  // 0.1f * 3 rounds to 0.3f when taken in Single, but 0.30000000447... in extended.
  const Single tenth = 0.1f;
  EXPECT_EQ(asDouble(Ext(tenth) * 3), static_cast<Double>(static_cast<long double>(tenth) * 3));
  EXPECT_NE(asDouble(Ext(tenth) * 3), static_cast<Double>(tenth * 3));
}

TEST(Arith, DivisionByZeroIsAFault) {
  EXPECT_THAT([] { (void)(Ext(1) / 0.0f); }, test::FaultsWith("Division by zero"));
}

TEST(Arith, StoringTooLargeAValueOverflows) {
  EXPECT_THAT([] { (void)asSingle(Ext(1e39L)); }, test::FaultsWith(kOverflow));
  EXPECT_THAT([] { (void)asDouble(Ext(1e309L)); }, test::FaultsWith(kOverflow));
  EXPECT_EQ(asDouble(Ext(1e39L)), 1e39);
}

}  // namespace
}  // namespace mg
