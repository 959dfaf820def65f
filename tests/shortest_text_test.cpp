// The trace's shortest text of a Single: a table written out by hand, which holds on
// every platform, and comparisons with the C++ library's own plain shortest conversion
// (std::to_chars without a format) where the library has one.
#include "numbers/shortest_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace mg {
namespace {

Single fromBits(std::uint32_t bits) {
  Single v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string textOf(Single v) {
  char buffer[64];
  char* end = writeShortestText(buffer, v);
  return std::string(buffer, end);
}

struct ShortestCase {
  std::uint32_t bits;
  const char* text;
};

std::uint32_t bitsOf(Single v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

std::string hexBits(std::uint32_t bits) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", bits);
  return text;
}

void PrintTo(const ShortestCase& c, std::ostream* os) {
  *os << "0x" << hexBits(c.bits) << " as \"" << c.text << "\"";
}

// 0_2_3E4CCCCD for the Single 0.2: its text, then its bits (two NaNs share a text).
std::string caseName(const testing::TestParamInfo<ShortestCase>& info) {
  std::string name;
  for (const char c : std::string(info.param.text))
    name += c == '.' ? std::string("_") : c == '-' ? "m" : c == '+' ? "p" : std::string(1, c);
  return name + "_" + hexBits(info.param.bits);
}

class ShortestTextTable : public testing::TestWithParam<ShortestCase> {};

TEST_P(ShortestTextTable, WritesTheExpectedText) {
  const ShortestCase& c = GetParam();
  char bits[16];
  std::snprintf(bits, sizeof bits, "0x%08x", c.bits);
  EXPECT_EQ(textOf(fromBits(c.bits)), c.text) << bits;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortestTextTable,
    testing::Values(
        // Zeros, signs, the special values.
        ShortestCase{0x00000000, "0"}, ShortestCase{0x80000000, "-0"},
        ShortestCase{0x7F800000, "inf"}, ShortestCase{0xFF800000, "-inf"},
        ShortestCase{0x7FC00000, "nan"}, ShortestCase{0xFFC00000, "-nan"},
        ShortestCase{0x7F800001, "nan"},
        // Numbers of the trace: window corners, a Single constant, a quotient.
        ShortestCase{bitsOf(-20.0f), "-20"}, ShortestCase{bitsOf(35.0f), "35"},
        ShortestCase{bitsOf(0.2f), "0.2"}, ShortestCase{bitsOf(5.7f), "5.7"},
        ShortestCase{bitsOf(8.0f / 3), "2.6666667"}, ShortestCase{bitsOf(0.1f), "0.1"},
        ShortestCase{bitsOf(123456.7f), "123456.7"}, ShortestCase{bitsOf(1234567.9f), "1234567.9"},
        // Fixed form when it is no longer than the scientific one, fixed on a tie.
        ShortestCase{bitsOf(99999.0f), "99999"}, ShortestCase{bitsOf(20000.0f), "20000"},
        ShortestCase{bitsOf(100000.0f), "1e+05"}, ShortestCase{bitsOf(1e7f), "1e+07"},
        ShortestCase{bitsOf(1.5e7f), "1.5e+07"}, ShortestCase{bitsOf(1e10f), "1e+10"},
        ShortestCase{bitsOf(0.001f), "0.001"}, ShortestCase{bitsOf(1e-4f), "1e-04"},
        ShortestCase{bitsOf(0.0001234f), "0.0001234"}, ShortestCase{bitsOf(3e-5f), "3e-05"},
        ShortestCase{bitsOf(1.5e-5f), "1.5e-05"}, ShortestCase{bitsOf(1.1e-7f), "1.1e-07"},
        // A whole number in fixed form shows the Single's exact digits, not the
        // shortest ones padded with zeros.
        ShortestCase{bitsOf(16777216.0f), "16777216"}, ShortestCase{0x4C80000B, "67108952"},
        ShortestCase{bitsOf(123456792.0f), "123456792"},
        ShortestCase{bitsOf(4294967296.0f), "4294967296"},
        ShortestCase{bitsOf(12345678e3f), "12345677824"},
        // The ends of the range.
        ShortestCase{0x7F7FFFFF, "3.4028235e+38"}, ShortestCase{0x00800000, "1.1754944e-38"},
        ShortestCase{0x007FFFFF, "1.1754942e-38"}, ShortestCase{0x00000001, "1e-45"},
        ShortestCase{0x80000001, "-1e-45"},
        // Two shortest candidates equally near: the even one.
        ShortestCase{bitsOf(2097152.25f), "2097152.2"},
        ShortestCase{bitsOf(2097152.75f), "2097152.8"},
        ShortestCase{0x3E020000, "0.12695312"},  // exactly 0.126953125
        // An even significand reads back from the interval's ends themselves: the lower
        // end 1.079e9 is shorter than anything inside.
        ShortestCase{0x4E80A078, "1.079e+09"},
        // An odd one does not: 1.075e9 is this Single's upper end.
        ShortestCase{0x4E802665, "1074999936"},
        // At a power of two the lower neighbour is nearer, so fewer digits read back below.
        ShortestCase{0x56800000, "7.0368744e+13"}, ShortestCase{0x0F800000, "1.2621775e-29"},
        ShortestCase{0x0C000000, "9.8607613e-32"},
        // The value's digits cut down below the lower end are raised back into the interval.
        ShortestCase{0x6B000000, "1.5474251e+26"}),
    caseName);

// ---------------------------------------------------------------------------------
// Against the library's conversion.

#if defined(__cpp_lib_to_chars)

std::string libraryText(Single v) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

struct Mismatches {
  std::mutex lock;
  std::uint64_t count = 0;
  std::vector<std::string> examples;

  // Compares the patterns first, first + step, ... below last; safe from any thread.
  void compare(std::uint64_t first, std::uint64_t last, std::uint64_t step) {
    std::uint64_t found = 0;
    std::vector<std::string> some;
    char mine[64];
    char theirs[64];
    for (std::uint64_t b = first; b < last; b += step) {
      const Single v = fromBits(static_cast<std::uint32_t>(b));
      const char* mineEnd = writeShortestText(mine, v);
      const char* theirsEnd = std::to_chars(theirs, theirs + sizeof theirs, v).ptr;
      const auto length = mineEnd - mine;
      if (length == theirsEnd - theirs && std::memcmp(mine, theirs, length) == 0 &&
          length <= kShortestTextCapacity)
        continue;
      ++found;
      if (some.size() < 10) {
        char line[128];
        std::snprintf(line, sizeof line, "0x%08x: library \"%.*s\", program \"%.*s\"",
                      static_cast<unsigned>(b), static_cast<int>(theirsEnd - theirs), theirs,
                      static_cast<int>(length), mine);
        some.push_back(line);
      }
    }
    std::lock_guard<std::mutex> guard(lock);
    count += found;
    for (std::string& e : some)
      if (examples.size() < 20) examples.push_back(std::move(e));
  }

  std::string report() const {
    if (count == 0) return "";
    std::string s = std::to_string(count) + " mismatches";
    for (const std::string& e : examples) s += "\n  " + e;
    return s;
  }
};

TEST(ShortestText, TableAgreesWithTheLibrary) {
  for (std::uint32_t bits : {0x56800000u, 0x4E80A078u, 0x4E802665u, 0x6B000000u, 0x3E020000u,
                             0x4C80000Bu, 0x7F7FFFFFu, 0x00000001u, 0xFFC00000u})
    EXPECT_EQ(textOf(fromBits(bits)), libraryText(fromBits(bits))) << bits;
}

// The first and last 1024 significands of every binade of both signs, where the
// interval's shape changes, and every 251st pattern in between.
TEST(ShortestText, AgreesWithTheLibraryAtEveryBinadesEdgesAndASpreadBetween) {
  Mismatches mismatches;
  for (std::uint64_t binade = 0; binade < 512; ++binade) {
    const std::uint64_t first = binade << 23;
    const std::uint64_t last = first + (1u << 23);
    mismatches.compare(first, first + 1024, 1);
    mismatches.compare(last - 1024, last, 1);
  }
  mismatches.compare(0, std::uint64_t{1} << 32, 251);
  EXPECT_EQ(mismatches.report(), "");
}

// All 2^32 patterns, on every core: a few minutes.
TEST(ShortestText, SlowEveryBitPatternAgreesWithTheLibrary) {
  Mismatches mismatches;
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (std::uint64_t first; (first = next.fetch_add(kChunk)) < (std::uint64_t{1} << 32);)
        mismatches.compare(first, first + kChunk, 1);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.report(), "");
}

#endif

}  // namespace
}  // namespace mg
