// Operands for the tests of the extended arithmetic: a fast generator of fixed seed
// whose values crowd where rounding is hard. Integer operations only, so the same
// seed gives the same cases on every platform.
#pragma once

#include <bit>
#include <cstdint>
#include <ostream>

#include "numbers/arith.h"
#include "tests/support/fnv_hash.h"
#include "tests/support/x87_fields.h"

namespace mg {

inline void PrintTo(const Ext& e, std::ostream* os) {
  const X87Bits b = e.bits();
  const auto flags = os->flags();
  *os << std::hex << "{0x" << b.signAndExponent << ", 0x" << b.significand << "}";
  os->flags(flags);
}

namespace testcases {

// xoshiro256**: fast, and its sequence fixed by its seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (auto& s : state_) {  // splitmix64 to spread the seed
      seed += 0x9E3779B97F4A7C15u;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      s = z ^ (z >> 31);
    }
  }
  std::uint64_t next() {
    const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
  }
  // 0 .. n - 1
  std::uint32_t below(std::uint32_t n) {
    return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32);
  }
  // lo .. hi
  int between(int lo, int hi) {
    return lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1)));
  }

 private:
  std::uint64_t state_[4];
};

// A significand whose bits make rounding hard: few set bits, long runs of ones or
// zeros, or all random; the integer bit set.
inline std::uint64_t hardSignificand(Random& r) {
  const std::uint64_t bits = r.next();
  switch (r.below(6)) {
    case 0:  // a few leading bits, then zeros
      return (bits | kX87IntegerBit) & ~(~std::uint64_t{0} >> r.between(1, 12));
    case 1: {  // a few bits, then ones
      const int keep = r.between(1, 12);
      return (bits & ~(~std::uint64_t{0} >> keep)) | (~std::uint64_t{0} >> keep) | kX87IntegerBit;
    }
    case 2: {  // a few set bits anywhere
      std::uint64_t s = kX87IntegerBit;
      for (int i = r.between(0, 3); i > 0; --i) s |= std::uint64_t{1} << r.below(63);
      return s;
    }
    case 3: {  // random above a boundary, then a run
      const int at = r.between(1, 63);
      const std::uint64_t run = (r.below(2) != 0) ? (std::uint64_t{1} << at) - 1 : 0;
      return ((bits & ~((std::uint64_t{1} << at) - 1)) | run | kX87IntegerBit);
    }
    default:
      return bits | kX87IntegerBit;
  }
}

// A canonical finite or special value, its exponent field drawn near the middle,
// near the ends of the range, near the Single and Double ranges, or anywhere.
inline X87Bits operandBits(Random& r) {
  const std::uint16_t sign = (r.below(2) != 0) ? kX87SignBit : 0;
  const std::uint32_t kind = r.below(32);
  int field = 0;
  if (kind < 12) {
    field = test::exponentField(r.between(-70, 70));
  } else if (kind < 16) {
    field = r.between(1, kX87MaxExponent);
  } else if (kind < 19) {  // subnormals and the smallest normals
    field = r.between(0, 70);
  } else if (kind < 21) {  // near overflow
    field = kX87MaxExponent - r.between(0, 70);
  } else if (kind < 25) {  // the Single and Double ranges' ends
    using test::exponentField;
    static constexpr int kEnds[] = {exponentField(-126),  exponentField(-149),
                                    exponentField(127),   exponentField(-1022),
                                    exponentField(-1074), exponentField(1023)};
    field = kEnds[r.below(6)] + r.between(-3, 3);
  } else if (kind < 27) {  // zeros, infinities, NaNs
    switch (r.below(4)) {
      case 0:
        return {sign, 0};
      case 1:
        return {static_cast<std::uint16_t>(sign | kX87ExponentMask), kX87IntegerBit};
      case 2:  // quiet NaN
        return {static_cast<std::uint16_t>(sign | kX87ExponentMask),
                kX87IntegerBit | kX87QuietBit | (r.next() >> r.below(64))};
      default:  // signalling NaN
        return {static_cast<std::uint16_t>(sign | kX87ExponentMask),
                kX87IntegerBit | ((r.next() >> 2) | 1)};
    }
  } else {
    field = test::exponentField(r.between(-5, 5));
  }
  std::uint64_t sig = hardSignificand(r);
  if (field == 0) sig >>= r.between(1, 63);  // a subnormal
  return {static_cast<std::uint16_t>(sign | field), sig};
}

inline Ext operand(Random& r) { return Ext::fromBits(operandBits(r)); }

// A second operand near the first one or near a simple multiple of it, so that sums
// cancel, quotients come out short, and exponents line up.
inline Ext partnerOf(Ext a, Random& r) {
  const X87Bits ab = a.bits();
  switch (r.below(5)) {
    case 0: {  // nearly equal: cancellation
      X87Bits b = ab;
      if (r.below(2) != 0) b.signAndExponent ^= kX87SignBit;
      const std::uint64_t delta = r.next() >> r.between(1, 63);
      b.significand = (r.below(2) != 0 ? b.significand + delta : b.significand - delta);
      if ((b.signAndExponent & kX87ExponentMask) != 0) b.significand |= kX87IntegerBit;
      return Ext::fromBits(b);
    }
    case 1: {  // a shifted exponent, a short significand
      X87Bits b = operandBits(r);
      const int reach = r.below(2) != 0 ? 66 : 140;  // within the guard word, or beyond it
      const int field = (ab.signAndExponent & kX87ExponentMask) + r.between(-reach, reach);
      if (field > 0 && field < kX87ExponentMask && (b.signAndExponent & kX87ExponentMask) != 0 &&
          (b.signAndExponent & kX87ExponentMask) != kX87ExponentMask) {
        b.signAndExponent = static_cast<std::uint16_t>((b.signAndExponent & kX87SignBit) | field);
      }
      return Ext::fromBits(b);
    }
    case 2: {  // at the far end of the guard word, with low bits set
      const int field = (ab.signAndExponent & kX87ExponentMask) - r.between(62, 68);
      if (field < 1) return operand(r);
      const std::uint64_t low = r.next() >> r.between(56, 63);
      return Ext::fromBits({static_cast<std::uint16_t>((r.next() & kX87SignBit) | field),
                            kX87IntegerBit | low | (r.below(2) != 0 ? r.next() << 62 : 0)});
    }
    default:
      return operand(r);
  }
}

// Raw 80-bit patterns, non-canonical ones among them: pseudo-denormals (exponent
// field 0 with the integer bit set), unnormals, pseudo-infinities and pseudo-NaNs.
inline X87Bits rawBits(Random& r) {
  X87Bits b = operandBits(r);
  if (r.below(2) != 0) b.significand ^= kX87IntegerBit;
  return b;
}

// The arguments whose sines, cosines and tangents are hashed (tests/ext_hash_test.cpp)
// and checked against MPFR (tests/trig_test.cpp).
inline constexpr std::uint64_t kTrigHashSeed = 300;
inline constexpr int kTrigHashCases = 300'000;

// An argument of the trigonometric functions: the show's angles (|x| below 16) most
// often, then tiny ones, subnormals, large ones up to the top of the range, and ones
// next to a multiple of pi/2, where the reduction cancels most of the argument.
inline X87Bits trigArgumentBits(Random& r) {
  const std::uint16_t sign = r.below(2) != 0 ? kX87SignBit : 0;
  const auto withExponent = [&](int low, int high) {
    return X87Bits{static_cast<std::uint16_t>(sign | test::exponentField(r.between(low, high))),
                   hardSignificand(r)};
  };
  switch (r.below(8)) {
    case 0:
    case 1:
    case 2:
      return withExponent(-3, 3);
    case 3:
      return withExponent(-80, -4);
    case 4:  // a subnormal
      return {sign, (r.next() | 1) >> r.between(1, 63)};
    case 5:
      return withExponent(4, 63);
    case 6:
      return withExponent(64, test::kMaxPower);
    default: {  // k pi/2 for a k of 1 to 40 bits, rounded, moved by a few units
      constexpr X87Bits kHalfPi{test::exponentField(0), 0xC90FDAA22168C235u};  // pi/2 to 64 bits
      const int bits = r.between(1, 40);
      const std::uint64_t k = (r.next() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
      X87Bits x = (Ext(k) * Ext::fromBits(kHalfPi)).bits();
      x.significand += static_cast<std::uint64_t>(r.between(-3, 3));
      x.significand |= kX87IntegerBit;
      x.signAndExponent |= sign;
      return x;
    }
  }
}

// The arithmetic's results hashed: an Ext as its significand, then its sign and exponent.
class Hash : public test::Fnv1a {
 public:
  using Fnv1a::add;
  void add(Ext e) {
    add(e.bits().significand);
    add(e.bits().signAndExponent, 2);
  }
};

}  // namespace testcases
}  // namespace mg
