// The numeric services read signs and zeros from bit patterns, never from hardware
// comparisons or conversions, so that flush-to-zero could not change a digit even if
// it were on (a fast-math link turns it on for the whole program; the configuration
// refuses those flags): with the SSE unit flushing results and reading subnormal
// operands as zero, the smallest numbers still print and still reseed.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "numbers/number_text.h"
#include "numbers/numerics.h"
#include "tests/support/comparisons.h"
#include "tests/support/files.h"
#include "tests/support/show_parts.h"
#include "tests/support/show_rig.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace mg {
namespace {

#if defined(__SSE2__)
// Flush-to-zero (bit 15 of MXCSR) and denormals-are-zero (bit 6) while it lives.
class FlushingToZero {
 public:
  FlushingToZero() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
  ~FlushingToZero() { _mm_setcsr(saved_); }
  FlushingToZero(const FlushingToZero&) = delete;
  FlushingToZero& operator=(const FlushingToZero&) = delete;

 private:
  unsigned saved_;
};
#endif

class FlushToZeroTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SSE2__)
    flushing_.emplace();
    // The unit really reads a subnormal as zero now.
    const volatile Double smallest = std::bit_cast<Double>(std::uint64_t{1});
    if (!(smallest == 0)) GTEST_SKIP() << "this unit's compares do not flush here";
#else
    GTEST_SKIP() << "no SSE unit whose flush-to-zero to turn on";
#endif
  }
  void TearDown() override {
#if defined(__SSE2__)
    flushing_.reset();
#endif
  }

#if defined(__SSE2__)
  std::optional<FlushingToZero> flushing_;
#endif
};

TEST_F(FlushToZeroTest, TheSmallestNumbersStillPrint) {
  EXPECT_EQ(NumberText(std::bit_cast<Single>(0x00000001u)), " 1.401298E-45");
  EXPECT_EQ(NumberText(std::bit_cast<Single>(0x80000001u)), "-1.401298E-45");
  EXPECT_EQ(NumberText(std::bit_cast<Single>(0x007FFFFFu)), " 1.175494E-38");
  EXPECT_EQ(NumberText(std::bit_cast<Double>(std::uint64_t{1})), " 4.940656458412465D-324");
  EXPECT_EQ(NumberText(std::bit_cast<Double>(0x8000000000000001u)), "-4.940656458412465D-324");
  EXPECT_EQ(NumberText(std::bit_cast<Single>(0x80000000u)), " 0");
}

TEST_F(FlushToZeroTest, ANegativeSubnormalStillReseeds) {
  Numerics numerics;
  // 0x80000001: low 24 bits 1, top 8 bits 0x80, seed 129; then
  // 129 x 16598013 + 12820163 = 2153963840, mod 2^24 = 6480192.
  const Single value = numerics.Rnd(std::bit_cast<Single>(0x80000001u));
  EXPECT_EQ(numerics.seed(), 6480192u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
            std::bit_cast<std::uint32_t>(0.38624954223632812f));
  // A positive subnormal is not zero: it advances, to
  // (6480192 x 16598013 + 12820163) mod 2^24 = 11533059.
  numerics.Rnd(std::bit_cast<Single>(0x00000001u));
  EXPECT_EQ(numerics.seed(), 11533059u);
}

// Corners 2^-149 and 2 x 2^-149 apart are a window one unit wide: its far edge is
// column 319 and row 199.
TEST_F(FlushToZeroTest, SubnormalWindowCornersStayApart) {
  test::ShowRig rig({.mode = 7});
  const Single one = std::bit_cast<Single>(0x00000001u), two = std::bit_cast<Single>(0x00000002u);
  rig.screen.SetWorldWindow(two, one, one, two);
  rig.screen.PlotPoint(two, one);
  ASSERT_TRUE(rig.recorder.points.back().pixel.has_value());
  EXPECT_EQ(rig.recorder.points.back().pixel->column, 319);
  EXPECT_EQ(rig.recorder.points.back().pixel->row, 199);
}

// The whole show, every number of it drawn and printed, as without flush-to-zero.
TEST_F(FlushToZeroTest, TheShowIsUnchanged) {
  const std::string golden = test::readGzipFile(std::filesystem::path(MATHGALLERY_SOURCE_DIR) /
                                                "tests" / "golden" / "07153025" / "trace.txt.gz");
  ASSERT_FALSE(golden.empty());
  EXPECT_TRUE(test::SameText(golden, test::showPartsAt({7, 15, 30, 25}).trace));
}

}  // namespace
}  // namespace mg
