// The extended arithmetic gives the same bits on every platform: the results of a
// fixed set of cases, a million per operation from a generator of fixed seed, hashed
// and compared with hashes committed here. They were taken where the differential
// test against the x87 unit passes, so a platform that matches them matches it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <string>

#include "numbers/numerics.h"
#include "tests/ext_cases.h"
#include "tests/support/x87_fields.h"

namespace mg {
namespace {

using testcases::Hash;
using testcases::Random;

constexpr int kCases = 1'000'000;

struct HashCase {
  const char* operation;
  std::uint64_t expected;
  std::function<void(Random&, Hash&)> step;
};

void binary(Random& r, Hash& h, Ext (*op)(Ext, Ext)) {
  const Ext a = testcases::operand(r);
  h.add(op(a, testcases::partnerOf(a, r)));
}

const HashCase kHashCases[] = {
    {"add", 0x87A7512A9A1C07E9u, [](Random& r, Hash& h) { binary(r, h, Ext::add); }},
    {"subtract", 0x8B24A32C407E294Cu, [](Random& r, Hash& h) { binary(r, h, Ext::subtract); }},
    {"multiply", 0xA8D45B7F8087ACF6u, [](Random& r, Hash& h) { binary(r, h, Ext::multiply); }},
    {"divide", 0x910FFF76824B680Eu, [](Random& r, Hash& h) { binary(r, h, Ext::divide); }},
    {"Sqrt", 0xBC895539A22C4908u, [](Random& r, Hash& h) { h.add(Sqrt(testcases::operand(r))); }},
    {"compare", 0x7C3F2EE581809536u,
     [](Random& r, Hash& h) {
       const Ext a = testcases::operand(r), b = testcases::partnerOf(a, r);
       h.add((a < b) | (a == b) << 1 | (a > b) << 2, 1);
     }},
    {"fromBits", 0xEF2346A5F31E651Cu,
     [](Random& r, Hash& h) { h.add(Ext::fromBits(testcases::rawBits(r))); }},
    {"nearestSingle", 0x7A765B364CF0A825u,
     [](Random& r, Hash& h) {
       h.add(std::bit_cast<std::uint32_t>(testcases::operand(r).nearestSingle()), 4);
     }},
    {"nearestDouble", 0xFC73B56C3C07E87Au,
     [](Random& r, Hash& h) {
       h.add(std::bit_cast<std::uint64_t>(testcases::operand(r).nearestDouble()));
     }},
    {"Ext(Single)", 0xD289544A84905648u,
     [](Random& r, Hash& h) {
       h.add(Ext(std::bit_cast<Single>(static_cast<std::uint32_t>(r.next()))));
     }},
    {"Ext(Double)", 0xEEB79C1265CDE315u,
     [](Random& r, Hash& h) { h.add(Ext(std::bit_cast<Double>(r.next()))); }},
    {"Ext(integer)", 0x2A147E84A30CF127u,
     [](Random& r, Hash& h) {
       const std::uint64_t u = r.next() >> r.below(64);
       h.add(Ext(u));
       h.add(Ext(static_cast<std::int64_t>(0 - u)));
     }},
    {"roundToIntegral", 0x0DACB950F936AC5Cu,
     [](Random& r, Hash& h) {
       X87Bits b = testcases::operandBits(r);
       if ((b.signAndExponent & kX87ExponentMask) != 0 &&
           (b.signAndExponent & kX87ExponentMask) != kX87ExponentMask) {
         b.signAndExponent = static_cast<std::uint16_t>((b.signAndExponent & kX87SignBit) |
                                                        test::exponentField(r.between(-2, 64)));
       }
       const Ext a = Ext::fromBits(b);
       h.add(roundToIntegral(a));
       h.add(static_cast<std::uint64_t>(a.toInt64()));
     }},
    {"Power", 0x84E84A30E171BC37u,
     [](Random& r, Hash& h) {
       // Bases in [2^-8, 2^8), exponents whole or not in (-64, 64): no faults.
       X87Bits b = testcases::operandBits(r);
       b.signAndExponent = static_cast<std::uint16_t>(test::exponentField(r.between(-8, 7)));
       b.significand |= kX87IntegerBit;
       const Ext base = Ext::fromBits(b);
       const Ext whole = r.between(-63, 63);
       const Ext exponent =
           r.below(2) != 0 ? whole : whole + Ext(static_cast<std::int64_t>(r.next() >> 1)) / 0x1p63;
       h.add(Power(base, exponent));
     }},
};

TEST(ExtHashes, ResultsAreTheSameOnEveryPlatform) {
  std::uint64_t seed = 100;
  for (const HashCase& c : kHashCases) {
    Random r(seed++);
    Hash h;
    const int cases = std::string(c.operation) == "Power" ? kCases / 10 : kCases;
    for (int i = 0; i < cases; ++i) c.step(r, h);
    char actual[32];
    std::snprintf(actual, sizeof actual, "0x%016llX", static_cast<unsigned long long>(h.value()));
    EXPECT_EQ(h.value(), c.expected) << c.operation << ": " << actual;
  }
}

// Sine, cosine and tangent of the same arguments, which tests/trig_test.cpp checks
// result by result against MPFR where MPFR is installed: these hashes need no MPFR.
TEST(ExtHashes, TrigonometryIsTheSameOnEveryPlatform) {
  struct TrigHash {
    const char* function;
    Ext (*f)(Ext);
    std::uint64_t expected;
  };
  for (const TrigHash& t :
       {TrigHash{"Sin", Sin, 0x4363945BA21CBC03u}, TrigHash{"Cos", Cos, 0xF1C7C306E8D0D04Cu},
        TrigHash{"Tan", Tan, 0x5F4BC126BE9119C2u}}) {
    Random r(testcases::kTrigHashSeed);
    Hash h;
    for (int i = 0; i < testcases::kTrigHashCases; ++i)
      h.add(t.f(Ext::fromBits(testcases::trigArgumentBits(r))));
    char actual[32];
    std::snprintf(actual, sizeof actual, "0x%016llX", static_cast<unsigned long long>(h.value()));
    EXPECT_EQ(h.value(), t.expected) << t.function << ": " << actual;
  }
}

}  // namespace
}  // namespace mg
