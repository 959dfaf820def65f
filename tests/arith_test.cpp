#include "frame/arith.h"

#include <gtest/gtest.h>

namespace mg {
namespace {

TEST(Arith, ProductsAreTakenInExtendedPrecision) {
  // 0.1f * 3 rounds to 0.3f when taken in Single, but 0.30000000447... in extended.
  const Single tenth = 0.1f;
  EXPECT_EQ(asDouble(Ext(tenth) * 3), static_cast<Double>(static_cast<long double>(tenth) * 3));
  EXPECT_NE(asDouble(Ext(tenth) * 3), static_cast<Double>(tenth * 3));
}

TEST(Arith, DivisionByZeroIsAFault) {
  try {
    (void)(Ext(1) / 0.0f);
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_STREQ(f.what(), "Division by zero");
  }
}

TEST(Arith, StoringTooLargeAValueOverflows) {
  EXPECT_THROW((void)asSingle(Ext(1e39L)), Fault);
  EXPECT_THROW((void)asDouble(Ext(1e309L)), Fault);
  EXPECT_EQ(asDouble(Ext(1e39L)), 1e39);
}

}  // namespace
}  // namespace mg
