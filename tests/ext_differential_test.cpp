// The extended arithmetic against the x87 unit, which computes the same format in
// hardware: every operation and conversion on ten million operands each, most of them
// where rounding is hard, must give the same bits. Only where long double is the x87
// format (x86 and x86-64) and the unit keeps 64 bits; skipped elsewhere.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "tests/ext_cases.h"
#include "tests/support/x87_fields.h"

namespace mg {
namespace {

using testcases::Random;

constexpr int kCases = 10'000'000;

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define MATHGALLERY_X87_LONG_DOUBLE 1
#else
#define MATHGALLERY_X87_LONG_DOUBLE 0
#endif

// Why the x87 unit cannot be the reference here, or null when it can: long double
// must be its format, and its precision control (bits 8 and 9 of the control word)
// must keep 64 bits, not the 53 or 24 that some systems start programs with.
const char* whyNoX87() {
#if MATHGALLERY_X87_LONG_DOUBLE
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  if (((control >> 8) & 3) != 3) return "the x87 unit rounds to fewer than 64 bits here";
  return nullptr;
#else
  return "long double is not the x87 format here";
#endif
}

long double toLongDouble(X87Bits b) {
  long double v = 0;
#if MATHGALLERY_X87_LONG_DOUBLE
  std::memcpy(&v, &b.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &b.signAndExponent, 2);
#else
  (void)b;  // never called: every case is skipped
#endif
  return v;
}

X87Bits bitsOf(long double v) {
  X87Bits b;
#if MATHGALLERY_X87_LONG_DOUBLE
  std::memcpy(&b.significand, &v, 8);
  std::memcpy(&b.signAndExponent, reinterpret_cast<const char*>(&v) + 8, 2);
#else
  (void)v;
#endif
  return b;
}

std::string show(X87Bits b) {
  std::ostringstream os;
  os << std::hex << "0x" << b.signAndExponent << ":" << b.significand;
  return os.str();
}

// Counts the cases where `check` reports a difference and names the first few.
class Mismatches {
 public:
  explicit Mismatches(const char* what) : what_(what) {}
  ~Mismatches() {
    EXPECT_EQ(count_, 0) << what_ << ": " << count_ << " of " << kCases << " differ" << first_;
  }
  void note(const std::string& detail) {
    if (count_++ < 8) first_ += "\n  " + detail;
  }

 private:
  const char* what_;
  int count_ = 0;
  std::string first_;
};

#define SKIP_WITHOUT_X87() \
  if (const char* why = whyNoX87()) GTEST_SKIP() << why

// A binary operation on operand pairs from the hard-case generator.
template <class SoftOp, class HardOp>
void compareBinary(const char* what, std::uint64_t seed, SoftOp soft, HardOp hard) {
  Random r(seed);
  Mismatches m(what);
  for (int i = 0; i < kCases; ++i) {
    const Ext a = testcases::operand(r);
    const Ext b = testcases::partnerOf(a, r);
    const bool swap = r.below(2) != 0;
    const Ext x = swap ? b : a, y = swap ? a : b;
    const X87Bits got = soft(x, y).bits();
    const X87Bits want = bitsOf(hard(toLongDouble(x.bits()), toLongDouble(y.bits())));
    if (got != want) {
      m.note(show(x.bits()) + " , " + show(y.bits()) + " gives " + show(got) + ", x87 " +
             show(want));
    }
  }
}

TEST(ExtAgainstX87, Sum) {
  SKIP_WITHOUT_X87();
  compareBinary("a + b", 1, Ext::add, [](long double a, long double b) { return a + b; });
}

TEST(ExtAgainstX87, Difference) {
  SKIP_WITHOUT_X87();
  compareBinary("a - b", 2, Ext::subtract, [](long double a, long double b) { return a - b; });
}

TEST(ExtAgainstX87, Product) {
  SKIP_WITHOUT_X87();
  compareBinary("a * b", 3, Ext::multiply, [](long double a, long double b) { return a * b; });
}

TEST(ExtAgainstX87, Quotient) {
  SKIP_WITHOUT_X87();
  compareBinary("a / b", 4, Ext::divide, [](long double a, long double b) { return a / b; });
}

// Short quotients: a product of two short significands divided by one of them, and
// dividends one unit away from it, so that the quotient lies at or next to a tie of a
// subnormal result.
TEST(ExtAgainstX87, QuotientsNearExactOnes) {
  SKIP_WITHOUT_X87();
  Random r(5);
  Mismatches m("exact-ish a / b");
  for (int i = 0; i < kCases; ++i) {
    const Ext b = testcases::operand(r);
    const Ext q = testcases::operand(r);
    X87Bits ab = Ext::multiply(b, q).bits();
    ab.significand += static_cast<std::uint64_t>(r.between(-1, 1));
    const Ext a = Ext::fromBits(ab);
    const X87Bits got = Ext::divide(a, b).bits();
    const X87Bits want = bitsOf(toLongDouble(a.bits()) / toLongDouble(b.bits()));
    if (got != want)
      m.note(show(a.bits()) + " / " + show(b.bits()) + " gives " + show(got) + ", x87 " +
             show(want));
  }
}

TEST(ExtAgainstX87, SquareRoot) {
  SKIP_WITHOUT_X87();
  Random r(6);
  Mismatches m("sqrt");
  for (int i = 0; i < kCases; ++i) {
    Ext a = testcases::operand(r);
    if (r.below(2) != 0) {  // near an exact square
      const Ext root = testcases::operand(r);
      X87Bits s = Ext::multiply(root, root).bits();
      s.significand += static_cast<std::uint64_t>(r.between(-1, 1));
      a = Ext::fromBits(s);
    }
    const X87Bits got = Sqrt(a).bits();
    const X87Bits want = bitsOf(std::sqrt(toLongDouble(a.bits())));
    if (got != want) m.note(show(a.bits()) + " gives " + show(got) + ", x87 " + show(want));
  }
}

TEST(ExtAgainstX87, Comparisons) {
  SKIP_WITHOUT_X87();
  Random r(7);
  Mismatches m("comparisons");
  for (int i = 0; i < kCases; ++i) {
    const Ext a = testcases::operand(r);
    const Ext b = r.below(4) == 0 ? a : testcases::partnerOf(a, r);
    const long double x = toLongDouble(a.bits()), y = toLongDouble(b.bits());
    const int got =
        (a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 | (a != b) << 5;
    const int want =
        (x < y) | (x <= y) << 1 | (x > y) << 2 | (x >= y) << 3 | (x == y) << 4 | (x != y) << 5;
    if (got != want) m.note(show(a.bits()) + " ? " + show(b.bits()));
  }
}

// Raw bit patterns, the non-canonical encodings among them, read as the x87 unit
// reads an operand: compared through a product by one, which changes no value.
TEST(ExtAgainstX87, RawEncodings) {
  SKIP_WITHOUT_X87();
  Random r(8);
  Mismatches m("fromBits");
  volatile long double one = 1;  // a real product, not one the compiler leaves out
  for (int i = 0; i < kCases; ++i) {
    const X87Bits b = testcases::rawBits(r);
    const X87Bits got = Ext::multiply(Ext::fromBits(b), Ext(1)).bits();
    const X87Bits want = bitsOf(toLongDouble(b) * one);
    if (got != want) m.note(show(b) + " gives " + show(got) + ", x87 " + show(want));
  }
}

// A value of the extended format just at, or one unit off, the rounding boundary of
// a format that keeps `kept` significant bits, in that format's normal range, at its
// subnormal end or near its overflow.
Ext boundaryCase(Random& r, int kept, int minPower, int maxPower) {
  std::uint64_t sig = r.next() | kX87IntegerBit;
  const int below = 64 - kept;  // bits that the rounding drops
  const std::uint64_t dropped = (std::uint64_t{1} << below) - 1;
  const std::uint64_t half = std::uint64_t{1} << (below - 1);
  switch (r.below(5)) {
    case 0:
      sig = (sig & ~dropped) | half;
      break;
    case 1:
      sig = (sig & ~dropped) | (half - 1);
      break;
    case 2:
      sig = (sig & ~dropped) | (half + 1);
      break;
    case 3:
      sig = (sig & ~dropped) | dropped;  // rounds up into the next power of two
      sig |= ~dropped;
      break;
    default:
      break;
  }
  int power = 0;
  const std::uint32_t where = r.below(16);
  if (where < 6) {
    power = r.between(minPower, maxPower);
  } else if (where < 12) {  // around and below the smallest normal, past the smallest subnormal
    power = minPower - r.between(-2, kept + 2);
  } else if (where < 13) {  // around overflow (a fault, which costs time, for half of them)
    power = maxPower + r.between(-1, 1);
  } else if (where < 14) {
    power = r.between(-16445, test::kMaxPower);
  } else {
    power = maxPower - r.between(1, 4);
  }
  const int field = test::exponentField(power);
  if (field < 1)
    return Ext::fromBits({static_cast<std::uint16_t>(r.below(2) * kX87SignBit), sig >> 1});
  if (field > kX87MaxExponent)
    return Ext::fromBits(
        {static_cast<std::uint16_t>(r.below(2) * kX87SignBit | kX87MaxExponent), sig});
  return Ext::fromBits({static_cast<std::uint16_t>(r.below(2) * kX87SignBit | field), sig});
}

template <class Float>
std::uint64_t floatBits(Float f) {
  if constexpr (sizeof(Float) == 4) {
    return std::bit_cast<std::uint32_t>(f);
  } else {
    return std::bit_cast<std::uint64_t>(f);
  }
}

// The nearest Single or Double against the x87 unit's store; for every sixteenth
// case also asSingle or asDouble, which raise "Overflow" where the result is infinite.
template <class Float, class Nearest, class Store>
void compareStore(const char* what, std::uint64_t seed, int kept, int minPower, int maxPower,
                  Nearest nearest, Store store) {
  Random r(seed);
  Mismatches m(what);
  for (int i = 0; i < kCases; ++i) {
    const Ext a =
        r.below(8) == 0 ? testcases::operand(r) : boundaryCase(r, kept, minPower, maxPower);
    const Float want = static_cast<Float>(toLongDouble(a.bits()));
    bool ok = floatBits(nearest(a)) == floatBits(want);
    if (i % 16 == 0) {
      try {
        const Float stored = store(a);
        ok = ok && !std::isinf(want) && floatBits(stored) == floatBits(want);
      } catch (const Fault&) {
        ok = ok && std::isinf(want);
      }
    }
    if (!ok) m.note(show(a.bits()));
  }
}

TEST(ExtAgainstX87, StoreIntoSingle) {
  SKIP_WITHOUT_X87();
  compareStore<Single>(
      "asSingle", 9, 24, -126, 127, [](Ext a) { return a.nearestSingle(); },
      [](Ext a) { return asSingle(a); });
}

TEST(ExtAgainstX87, StoreIntoDouble) {
  SKIP_WITHOUT_X87();
  compareStore<Double>(
      "asDouble", 10, 53, -1022, 1023, [](Ext a) { return a.nearestDouble(); },
      [](Ext a) { return asDouble(a); });
}

template <class Float, class Bits>
void compareLoad(const char* what, std::uint64_t seed) {
  Random r(seed);
  Mismatches m(what);
  for (int i = 0; i < kCases; ++i) {
    Bits bits = static_cast<Bits>(r.next());
    if (r.below(2) != 0) {  // subnormals, zeros, infinities and NaNs more often
      constexpr int kFraction = std::numeric_limits<Float>::digits - 1;
      const Bits exponentMask = static_cast<Bits>(~Bits{0} >> 1) & ~((Bits{1} << kFraction) - 1);
      bits = r.below(2) != 0 ? bits & ~exponentMask : bits | exponentMask;
      if (r.below(4) == 0)
        bits &= ~((Bits{1} << kFraction) - 1) | (r.below(2) != 0 ? Bits{1} : Bits{0});
    }
    const Float f = std::bit_cast<Float>(bits);
    const X87Bits got = Ext(f).bits();
    const X87Bits want = bitsOf(static_cast<long double>(f));
    if (got != want) m.note(std::to_string(bits) + " gives " + show(got) + ", x87 " + show(want));
  }
}

TEST(ExtAgainstX87, FromSingle) {
  SKIP_WITHOUT_X87();
  compareLoad<Single, std::uint32_t>("Ext(Single)", 11);
}

TEST(ExtAgainstX87, FromDouble) {
  SKIP_WITHOUT_X87();
  compareLoad<Double, std::uint64_t>("Ext(Double)", 12);
}

TEST(ExtAgainstX87, FromIntegers) {
  SKIP_WITHOUT_X87();
  Random r(13);
  Mismatches m("Ext(integer)");
  for (int i = 0; i < kCases; ++i) {
    const std::uint64_t u = r.next() >> r.below(64);
    const auto i64 = static_cast<std::int64_t>(r.below(2) != 0 ? u : 0 - u);
    const auto i32 = static_cast<std::int32_t>(i64);
    const bool ok = Ext(u).bits() == bitsOf(static_cast<long double>(u)) &&
                    Ext(i64).bits() == bitsOf(static_cast<long double>(i64)) &&
                    Ext(i32).bits() == bitsOf(static_cast<long double>(i32));
    if (!ok) m.note(std::to_string(u));
  }
}

TEST(ExtAgainstX87, RoundToIntegralToInt64AndNearestInt64) {
  SKIP_WITHOUT_X87();
  Random r(14);
  Mismatches m("roundToIntegral, toInt64, nearestInt64");
  for (int i = 0; i < kCases; ++i) {
    X87Bits b = testcases::operandBits(r);
    if (r.below(2) != 0) {  // magnitudes where fractions matter: 2^-2 .. 2^64
      b.signAndExponent = static_cast<std::uint16_t>((b.signAndExponent & kX87SignBit) |
                                                     test::exponentField(r.between(-2, 64)));
      b.significand |= kX87IntegerBit;
      if (r.below(2) != 0) {  // just at, or next to, a half
        const int power = (b.signAndExponent & kX87ExponentMask) - kX87ExponentBias;
        if (power >= 0 && power < 63) {
          const std::uint64_t half = std::uint64_t{1} << (62 - power);
          b.significand = (b.significand & ~(2 * half - 1)) | half;
          b.significand += static_cast<std::uint64_t>(r.between(-1, 1));
        }
      }
    }
    const Ext a = Ext::fromBits(b);
    const long double x = toLongDouble(a.bits());
    const X87Bits got = roundToIntegral(a).bits();
    const X87Bits want = bitsOf(std::nearbyint(x));
    bool ok = got == want;
    if (std::fabs(x) < 0x1p63L) ok = ok && a.toInt64() == static_cast<std::int64_t>(x);
    // In one step, the nearest integer; outside the 64-bit range (and for a NaN,
    // which compares false) the smallest one.
    const long double nearest = std::nearbyint(x);
    const std::int64_t wantInteger = nearest >= -0x1p63L && nearest < 0x1p63L
                                         ? static_cast<std::int64_t>(nearest)
                                         : std::numeric_limits<std::int64_t>::min();
    ok = ok && a.nearestInt64() == wantInteger;
    if (!ok) m.note(show(a.bits()) + " gives " + show(got) + ", x87 " + show(want));
  }
}

}  // namespace
}  // namespace mg
