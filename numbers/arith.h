// The program's arithmetic: the three precisions, and the checked operations that
// every demonstration writes its formulas with.
//
// A formula is written left to right starting from an `Ext`, so every operation is
// carried in extended precision, and it is rounded only where it is stored:
//
//     x = asSingle(Ext(D1) * Span / Steps + x);
//
// `Ext` is the program's own extended-precision number, computed in software with
// integer operations only, so it gives the same bits on every processor and compiler:
// a sign, a 15-bit exponent biased by kX87ExponentBias and a 64-bit significand with
// an explicit integer bit (the layout of `X87Bits`), with subnormals, infinities and
// NaNs. Sums, differences, products, quotients and square roots are each the exact
// result rounded once to the nearest value, ties to even; results too small are
// denormalised first and then rounded once; results too large become infinities. Single, Double and
// integer values convert into it exactly, and it rounds to Single and to Double from
// its exact value in one step.
//
// Division by zero and results that do not fit their variable raise the program's
// faults here, so no demonstration checks its own values.
//
// Besides the operators: `Sqrt`, `roundToIntegral` (ties to even) and `toInt64`;
// `nearestSingle` and `nearestDouble` (asSingle and asDouble without the fault);
// `bits` and `Ext::fromBits` to exchange raw `X87Bits`; `Ext::add`, `subtract`,
// `multiply` and `divide` without faults, infinities and NaNs coming out as the x87
// unit gives them. The common cases are inline here; the rest is in arith.cpp, and
// the 128-bit products and quotients it all rests on are in wide_int.h.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "numbers/compiler_hints.h"
#include "numbers/wide_int.h"
#include "numbers/x87_bits.h"

namespace mg {

using Single = float;
using Double = double;

static_assert(std::numeric_limits<Single>::digits == 24 && std::numeric_limits<Single>::is_iec559);
static_assert(std::numeric_limits<Double>::digits == 53 && std::numeric_limits<Double>::is_iec559);

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kDivisionByZero = "Division by zero";

// A fault of the program's own services. It stops the show.
class Fault : public std::runtime_error {
 public:
  explicit Fault(const char* message) : std::runtime_error(message) {}
};

[[noreturn]] inline void raiseFault(const char* message) { throw Fault(message); }

// The common path of every operation is compiled into the formula that uses it, so the
// operands stay in registers from one operation to the next; the rare cases (zeros,
// subnormals, infinities, NaNs) are calls (numbers/compiler_hints.h).

namespace ext_detail {

inline constexpr int kBias = kX87ExponentBias;
inline constexpr int kMaxExponent = kX87MaxExponent;
inline constexpr std::uint16_t kSignBit = kX87SignBit;
inline constexpr std::uint16_t kExponentMask = kX87ExponentMask;
inline constexpr std::uint64_t kIntegerBit = kX87IntegerBit;
inline constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;  // one half, as a guard word

// A finite nonzero value taken apart: sig * 2^(exponent - kBias - 63), sig's top bit
// set. The exponent is the biased one, free to go below 1 (for subnormals).
struct Operand {
  bool negative;
  int exponent;
  std::uint64_t sig;
};

// A result before its rounding: (hi + lo / 2^64) * 2^(exponent - kBias - 63), hi's top
// bit set. lo holds the bits below hi; any nonzero bits below lo are kept as its
// lowest bit, which can never make lo exactly one half. hi = lo = 0 is an exact zero.
struct Unrounded {
  bool negative;
  int exponent;
  std::uint64_t hi;
  std::uint64_t lo;
};

// The bits of a value as another type of the same size (std::bit_cast, which some
// standard libraries still lack).
template <class To, class From>
constexpr To bitCast(From from) {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

// Whether hi + lo / 2^64 rounds up to hi + 1: to nearest, ties to even. That is the
// carry out of lo + 2^63 - 1 + (hi's lowest bit).
MATHGALLERY_ALWAYS_INLINE constexpr bool roundsUp(std::uint64_t hi, std::uint64_t lo) {
  const std::uint64_t upFrom = (kHalf - 1) + (hi & 1);
  return lo + upFrom < lo;
}

// hi, plus 1 where hi + lo / 2^64 rounds up (wrapping to 0 from all ones). The
// guard word's bits are as good as random, so a jump on roundsUp would be
// mispredicted half the time: where the compiler has 128-bit integers, its carry is
// added on as the processor adds a carry.
MATHGALLERY_ALWAYS_INLINE constexpr std::uint64_t roundedSignificand(std::uint64_t hi,
                                                                     std::uint64_t lo) {
#if defined(__SIZEOF_INT128__) && !defined(MATHGALLERY_NO_INT128)
  const unsigned __int128 sum =
      ((static_cast<unsigned __int128>(hi) << 64) | lo) + ((kHalf - 1) + (hi & 1));
  return static_cast<std::uint64_t>(sum >> 64);
#else
  return hi + (roundsUp(hi, lo) ? 1 : 0);
#endif
}

// (hi, lo) shifted right by `shift` >= 1 places, however many, the bits shifted out
// of lo kept as its lowest bit.
constexpr Unrounded shiftedRight(Unrounded u, int shift) {
  const auto sticky = [](bool any) { return static_cast<std::uint64_t>(any); };
  if (shift < 64) {
    u.lo = (u.hi << (64 - shift)) | (u.lo >> shift) | sticky((u.lo << (64 - shift)) != 0);
    u.hi >>= shift;
  } else if (shift == 64) {
    u.lo = u.hi | sticky(u.lo != 0);
    u.hi = 0;
  } else if (shift < 128) {
    u.lo = (u.hi >> (shift - 64)) | sticky((u.hi << (128 - shift)) != 0 || u.lo != 0);
    u.hi = 0;
  } else {
    u.lo = sticky((u.hi | u.lo) != 0);
    u.hi = 0;
  }
  return u;
}

// a + b, exact but for the sticky bit.
MATHGALLERY_ALWAYS_INLINE constexpr Unrounded sumOf(Operand a, Operand b) {
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.sig < b.sig)) {
    const Operand larger = b;
    b = a;
    a = larger;
  }
  // b aligned to a: bh its bits within a's significand, bl the bits below.
  const int distance = a.exponent - b.exponent;
  const Unrounded aligned = distance == 0 ? Unrounded{b.negative, 0, b.sig, 0}
                                          : shiftedRight({b.negative, 0, b.sig, 0}, distance);
  const std::uint64_t bh = aligned.hi, bl = aligned.lo;
  if (a.negative == b.negative) {
    const std::uint64_t hi = a.sig + bh;
    if (hi < a.sig) {  // carried out of the top: one place to the right
      return {a.negative, a.exponent + 1, (hi >> 1) | kIntegerBit,
              (hi << 63) | (bl >> 1) | (bl & 1)};
    }
    return {a.negative, a.exponent, hi, bl};
  }
  // a - b with |a| >= |b|. Bits were dropped from b only when it lies two or more
  // places below a, and then at most one place cancels.
  std::uint64_t lo = 0 - bl;
  std::uint64_t hi = a.sig - bh - (bl != 0 ? 1 : 0);
  if (hi == 0 && lo == 0) return {false, 0, 0, 0};
  int shift = 0;
  if (hi == 0) {
    hi = lo;
    lo = 0;
    shift = 64;
  }
  const int lead = std::countl_zero(hi);
  if (lead != 0) {
    hi = (hi << lead) | (lo >> (64 - lead));
    lo <<= lead;
  }
  return {a.negative, a.exponent - shift - lead, hi, lo};
}

// a * b, exact.
MATHGALLERY_ALWAYS_INLINE constexpr Unrounded productOf(Operand a, Operand b) {
  const wide::U128 p = wide::multiply(a.sig, b.sig);
  const bool negative = a.negative != b.negative;
  // A product of two significands in 1 .. 2 lies in 1 .. 4: below 2 it moves up one
  // place. Either is as likely, so it is computed rather than branched on.
  const unsigned belowTwo = static_cast<unsigned>(p.hi >> 63) ^ 1;
  const int exponent = a.exponent + b.exponent - kBias + 1 - static_cast<int>(belowTwo);
  return {negative, exponent, (p.hi << belowTwo) | ((p.lo >> 63) & belowTwo), p.lo << belowTwo};
}

// a / b: 64 quotient bits, then from the remainder whether the rest is below, at or
// above one half (exactly one half cannot occur, but is kept exact all the same).
MATHGALLERY_ALWAYS_INLINE constexpr Unrounded quotientOf(Operand a, Operand b) {
  const bool negative = a.negative != b.negative;
  // The significands' quotient lies in 1/2 .. 2: from 1 on, the dividend is halved to
  // keep it below 2 (and the quotient within 64 bits). Either is as likely, so the
  // shift is by 0 or 1 rather than a jump.
  const std::uint64_t atLeastOne = a.sig >= b.sig ? 1 : 0;
  const wide::U128 dividend{a.sig >> atLeastOne, (a.sig & atLeastOne) << 63};
  const wide::QuotientRemainder qr = wide::divide(dividend, b.sig);
  const std::uint64_t r = qr.remainder, rest = b.sig - r;  // 2r compared with b: r with rest
  const std::uint64_t lo = (r >= rest ? kHalf : 0) | (r != 0 && r != rest ? 1 : 0);
  return {negative, a.exponent - b.exponent + kBias - 1 + static_cast<int>(atLeastOne), qr.quotient,
          lo};
}

}  // namespace ext_detail

// An extended-precision value. Mixing it with a Single, a Double or an integer
// promotes the other operand exactly, so `Ext(a) * b` never rounds `a * b` to the
// precision of `a` or `b`.
//
// Its bits are always canonical: zero, subnormals and the integer bit clear only with
// the exponent field 0, the integer bit set everywhere else.
class Ext {
 public:
  constexpr Ext() = default;
  // Exact, and implicit: promotion is the point.
  MATHGALLERY_ALWAYS_INLINE constexpr Ext(Single v);  // NOLINT(google-explicit-constructor)
  MATHGALLERY_ALWAYS_INLINE constexpr Ext(Double v);  // NOLINT(google-explicit-constructor)
  template <std::integral Integer>
  constexpr Ext(Integer v);  // NOLINT(google-explicit-constructor)

  // The value's bits.
  constexpr X87Bits bits() const { return {static_cast<std::uint16_t>(se_), sig_}; }
  // The value of the bits `b`, as the x87 unit reads them: a pseudo-denormal
  // (exponent field 0 with the integer bit set) is the normal number of the same
  // value, and the encodings that unit refuses as operands (a clear integer bit with a
  // nonzero exponent field: unnormals, pseudo-infinities, pseudo-NaNs) become the
  // default NaN, as its operations make of them.
  static constexpr Ext fromBits(X87Bits b);

  // The correctly rounded operations on their own, without faults: infinities and
  // NaNs come out as the x87 unit gives them.
  static constexpr Ext add(Ext a, Ext b);
  static constexpr Ext subtract(Ext a, Ext b);
  static constexpr Ext multiply(Ext a, Ext b);
  static constexpr Ext divide(Ext a, Ext b);

  // As the operations above, with "Overflow" for an infinite result. A rounded normal
  // result is checked only where it left the range.
  MATHGALLERY_ALWAYS_INLINE friend constexpr Ext operator+(Ext a, Ext b) {
    if (bothNormal(a, b)) [[likely]] {
      return rounded(ext_detail::sumOf(a.operand(), b.operand()), kFaulting);
    }
    return checked(addSpecial(a, b, false));
  }
  MATHGALLERY_ALWAYS_INLINE friend constexpr Ext operator-(Ext a, Ext b) {
    if (bothNormal(a, b)) [[likely]] {
      return rounded(ext_detail::sumOf(a.operand(), (-b).operand()), kFaulting);
    }
    return checked(addSpecial(a, b, true));
  }
  MATHGALLERY_ALWAYS_INLINE friend constexpr Ext operator*(Ext a, Ext b) {
    if (bothNormal(a, b)) [[likely]] {
      return rounded(ext_detail::productOf(a.operand(), b.operand()), kFaulting);
    }
    return checked(multiplySpecial(a, b));
  }
  MATHGALLERY_ALWAYS_INLINE friend constexpr Ext operator/(Ext a, Ext b) {
    if (bothNormal(a, b)) [[likely]] {
      return rounded(ext_detail::quotientOf(a.operand(), b.operand()), kFaulting);
    }
    if (b.isZero()) raiseFault(kDivisionByZero);
    return checked(divideSpecial(a, b));
  }
  friend constexpr Ext operator-(Ext a) { return raw(a.se_ ^ ext_detail::kSignBit, a.sig_); }

  // Comparisons as the numbers compare: -0 equals +0, and a NaN compares false.
  friend constexpr bool operator==(Ext a, Ext b) {
    if (a.isNaN() || b.isNaN()) return false;
    return (a.se_ == b.se_ && a.sig_ == b.sig_) || (a.isZero() && b.isZero());
  }
  friend constexpr bool operator<(Ext a, Ext b) { return less(a, b); }
  friend constexpr bool operator>(Ext a, Ext b) { return less(b, a); }
  friend constexpr bool operator<=(Ext a, Ext b) { return less(a, b) || a == b; }
  friend constexpr bool operator>=(Ext a, Ext b) { return less(b, a) || a == b; }

  constexpr bool isNaN() const { return exponentField() == kX87ExponentMask && (sig_ << 1) != 0; }
  constexpr bool isInfinite() const {
    return exponentField() == kX87ExponentMask && (sig_ << 1) == 0;
  }
  constexpr bool isZero() const { return sig_ == 0; }
  constexpr bool isNegative() const { return (se_ & ext_detail::kSignBit) != 0; }

  // The integer part (toward zero) of a value within -2^63 .. 2^63 - 1; outside that
  // range, and for a NaN, the smallest 64-bit integer.
  constexpr std::int64_t toInt64() const;
  // The integer nearest to the value, ties to even, in one step: the same as
  // roundToIntegral(*this).toInt64(), the smallest 64-bit integer outside the range.
  constexpr std::int64_t nearestInt64() const;

  // A finite nonzero value taken apart, a subnormal normalised.
  constexpr ext_detail::Operand parts() const {
    if (exponentField() != 0) return operand();
    const int lead = std::countl_zero(sig_);
    return {isNegative(), 1 - lead, sig_ << lead};
  }

  // The value nearest to u, ties to even: denormalised first when it is too small,
  // an infinity when too large. The common case is here, the rest out of line.
  static constexpr Ext nearest(ext_detail::Unrounded u) { return rounded(u, kQuiet); }

  friend Ext Sqrt(Ext a);
  friend constexpr Ext roundToIntegral(Ext a);
  // The nearest Single and Double, ties to even, rounded once from the exact value;
  // an infinity when too large (asSingle and asDouble raise "Overflow" instead).
  constexpr Single nearestSingle() const;
  constexpr Double nearestDouble() const;

 private:
  using Operand = ext_detail::Operand;
  using Unrounded = ext_detail::Unrounded;

  static constexpr Ext raw(unsigned signAndExponent, std::uint64_t sig) {
    Ext e;
    e.se_ = signAndExponent;
    e.sig_ = sig;
    return e;
  }
  static constexpr Ext defaultNaN() {
    return raw(kX87DefaultNaN.signAndExponent, kX87DefaultNaN.significand);
  }
  static constexpr Ext infinity(bool negative) {
    return raw((negative ? kX87SignBit : 0) | kX87ExponentMask, kX87IntegerBit);
  }
  static constexpr Ext zero(bool negative) { return raw(negative ? 0x8000 : 0, 0); }

  constexpr int exponentField() const { return se_ & ext_detail::kExponentMask; }
  constexpr bool isNormal() const {
    return exponentField() - 1u < unsigned{ext_detail::kMaxExponent};
  }
  // A normal value taken apart.
  constexpr Operand operand() const { return {isNegative(), exponentField(), sig_}; }
  static constexpr Ext roundedOutOfRange(Unrounded u);

  // nearest(u), and with kFaulting "Overflow" for an infinity.
  static constexpr bool kQuiet = false;
  static constexpr bool kFaulting = true;
  MATHGALLERY_ALWAYS_INLINE static constexpr Ext rounded(Unrounded u, bool faulting) {
    // Rounded up out of the top (rarely), the significand wraps to 0: the next power
    // of two.
    std::uint64_t sig = ext_detail::roundedSignificand(u.hi, u.lo);
    int exponent = u.exponent;
    if (sig < u.hi) [[unlikely]] {
      sig = ext_detail::kIntegerBit;
      ++exponent;
    }
    if (exponent - 1u < unsigned{ext_detail::kMaxExponent}) [[likely]] {
      return knownNormal(raw((u.negative ? ext_detail::kSignBit : 0) | exponent, sig));
    }
    return faulting ? checked(roundedOutOfRange(u)) : roundedOutOfRange(u);
  }
  // A value that is normal by its making, said so to the compiler: the next
  // operation's check of its operands then costs nothing.
  MATHGALLERY_ALWAYS_INLINE static constexpr Ext knownNormal(Ext e) {
    if (!e.isNormal()) MATHGALLERY_UNREACHABLE();
    return e;
  }
  MATHGALLERY_ALWAYS_INLINE static constexpr bool bothNormal(Ext a, Ext b) {
    return a.isNormal() && b.isNormal();
  }

  // a + b or a - b when either is no normal number.
  static Ext addSpecial(Ext a, Ext b, bool subtracting);
  static Ext multiplySpecial(Ext a, Ext b);
  static Ext divideSpecial(Ext a, Ext b);
  static Ext nanResult(Ext a, Ext b);

  static constexpr Ext checked(Ext r) {
    if (r.isInfinite()) raiseFault(kOverflow);
    return r;
  }

  static constexpr bool less(Ext a, Ext b) {
    if (a.isNaN() || b.isNaN() || (a.isZero() && b.isZero())) return false;
    if (a.isNegative() != b.isNegative()) return a.isNegative();
    const int ea = a.exponentField(), eb = b.exponentField();
    const bool smaller = ea < eb || (ea == eb && a.sig_ < b.sig_);
    const bool larger = ea > eb || (ea == eb && a.sig_ > b.sig_);
    return a.isNegative() ? larger : smaller;
  }

  template <class Integer>
  static constexpr std::uint64_t magnitudeOf(Integer v) {
    static_assert(sizeof(Integer) <= 8, "integers up to 64 bits convert exactly");
    if constexpr (std::is_signed_v<Integer>) {
      const std::uint64_t u = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
      return v < 0 ? 0 - u : u;
    } else {
      return static_cast<std::uint64_t>(v);
    }
  }
  static constexpr Ext fromInteger(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return Ext();
    const int lead = std::countl_zero(magnitude);
    return raw((negative ? ext_detail::kSignBit : 0) | (kX87ExponentBias + 63 - lead),
               magnitude << lead);
  }
  // A Single or Double from its bits: FractionBits stored significand bits below
  // ExponentBits exponent bits. A signalling NaN comes out quiet.
  template <class Bits, int FractionBits, int ExponentBits>
  MATHGALLERY_ALWAYS_INLINE static constexpr Ext fromBinary(Bits b) {
    constexpr unsigned kMaxField = (1u << ExponentBits) - 1;
    constexpr int kRebias = kX87ExponentBias - static_cast<int>(kMaxField >> 1);
    const unsigned field = static_cast<unsigned>(b >> FractionBits) & kMaxField;
    if (field - 1 < kMaxField - 1) [[likely]] {  // a normal number
      const unsigned sign = static_cast<unsigned>(b >> (ExponentBits + FractionBits)) << 15;
      // Shifted up, the fraction lands below the integer bit (and the exponent's
      // lowest bit on it).
      return knownNormal(
          raw(sign | (field + kRebias),
              ext_detail::kIntegerBit | (static_cast<std::uint64_t>(b) << (63 - FractionBits))));
    }
    return fromBinarySpecial<Bits, FractionBits, ExponentBits>(b);
  }
  // Zeros, subnormals, infinities and NaNs for fromBinary.
  template <class Bits, int FractionBits, int ExponentBits>
  MATHGALLERY_NEVER_INLINE static constexpr Ext fromBinarySpecial(Bits b) {
    constexpr int kMaxField = (1 << ExponentBits) - 1;
    constexpr int kBias = kMaxField >> 1;
    const bool negative = (b >> (ExponentBits + FractionBits)) != 0;
    const std::uint64_t fraction = b & ((Bits{1} << FractionBits) - 1);
    const unsigned sign = negative ? ext_detail::kSignBit : 0;
    if ((static_cast<int>(b >> FractionBits) & kMaxField) == kMaxField) {
      if (fraction == 0) return infinity(negative);
      return raw(sign | kX87ExponentMask,
                 quietNaN(kX87IntegerBit | (fraction << (63 - FractionBits))));
    }
    if (fraction == 0) return zero(negative);
    const int lead = std::countl_zero(fraction);  // the subnormal, normalised
    return raw(sign | (1 - kBias + kX87ExponentBias - (lead - (63 - FractionBits))),
               fraction << lead);
  }
  // The nearest Single or Double, each field as fromBinary reads it. A NaN keeps the
  // top of its significand and comes out quiet.
  template <class Bits, int FractionBits, int ExponentBits>
  constexpr Bits toBinary() const;

  std::uint64_t sig_ = 0;
  // The sign and the exponent field, the 16 bits of X87Bits::signAndExponent held in a
  // full word, as the operations work on them (always below 2^16).
  std::uint32_t se_ = 0;
};

// The square root, correctly rounded; -0 for -0, the default NaN below zero.
Ext Sqrt(Ext a);

// The magnitude of a.
constexpr Ext Abs(Ext a) { return a.isNegative() ? -a : a; }

// ---------------------------------------------------------------------------
// The inline parts: the common cases, kept short; the rest is in arith.cpp. (So a
// constant can be computed at compile time when it stays in the common cases.)

constexpr Ext::Ext(Single v)
    : Ext(fromBinary<std::uint32_t, 23, 8>(ext_detail::bitCast<std::uint32_t>(v))) {}
constexpr Ext::Ext(Double v)
    : Ext(fromBinary<std::uint64_t, 52, 11>(ext_detail::bitCast<std::uint64_t>(v))) {}
template <std::integral Integer>
constexpr Ext::Ext(Integer v) : Ext(fromInteger(v < 0, magnitudeOf(v))) {}

constexpr Ext Ext::add(Ext a, Ext b) {
  if (a.isNormal() && b.isNormal()) [[likely]] {
    return nearest(ext_detail::sumOf(a.operand(), b.operand()));
  }
  return addSpecial(a, b, false);
}

constexpr Ext Ext::subtract(Ext a, Ext b) {
  if (a.isNormal() && b.isNormal()) [[likely]] {
    return nearest(ext_detail::sumOf(a.operand(), (-b).operand()));
  }
  return addSpecial(a, b, true);
}

constexpr Ext Ext::multiply(Ext a, Ext b) {
  if (a.isNormal() && b.isNormal()) [[likely]] {
    return nearest(ext_detail::productOf(a.operand(), b.operand()));
  }
  return multiplySpecial(a, b);
}

constexpr Ext Ext::divide(Ext a, Ext b) {
  if (a.isNormal() && b.isNormal()) [[likely]] {
    return nearest(ext_detail::quotientOf(a.operand(), b.operand()));
  }
  return divideSpecial(a, b);
}

constexpr Ext Ext::roundedOutOfRange(Unrounded u) {
  if (u.hi == 0) return zero(u.negative);
  if (u.exponent >= 1) return infinity(u.negative);  // rounding up never leaves the range
  // Denormalised first, then rounded once; rounding up may reach the smallest normal.
  const Unrounded d = ext_detail::shiftedRight(u, 1 - u.exponent);
  const std::uint64_t sig = d.hi + (ext_detail::roundsUp(d.hi, d.lo) ? 1 : 0);
  const unsigned field = (sig & ext_detail::kIntegerBit) != 0 ? 1 : 0;
  return raw((u.negative ? ext_detail::kSignBit : 0) | field, sig);
}

constexpr Ext Ext::fromBits(X87Bits b) {
  const unsigned field = b.signAndExponent & ext_detail::kExponentMask;
  const bool integerBit = (b.significand & ext_detail::kIntegerBit) != 0;
  if (field == 0) return raw(b.signAndExponent | (integerBit ? 1 : 0), b.significand);
  if (!integerBit) return defaultNaN();
  return raw(b.signAndExponent, b.significand);
}

constexpr std::int64_t Ext::toInt64() const {
  constexpr std::int64_t kInvalid = std::numeric_limits<std::int64_t>::min();
  if (isNaN()) return kInvalid;
  const int power = exponentField() - kX87ExponentBias;  // value = sig_ * 2^(power - 63)
  if (power < 0) return 0;
  if (power > 63) return kInvalid;
  const std::uint64_t magnitude = sig_ >> (63 - power);
  if (magnitude > (isNegative() ? ext_detail::kIntegerBit : ext_detail::kIntegerBit - 1)) {
    return kInvalid;
  }
  return isNegative() ? static_cast<std::int64_t>(0 - magnitude)
                      : static_cast<std::int64_t>(magnitude);
}

constexpr std::int64_t Ext::nearestInt64() const {
  constexpr std::int64_t kInvalid = std::numeric_limits<std::int64_t>::min();
  const int power = exponentField() - kX87ExponentBias;  // value = sig_ * 2^(power - 63)
  if (power > 63) return kInvalid;                       // infinities and NaNs among them
  std::uint64_t magnitude = sig_;
  if (power < -1) {  // below one half (zeros and subnormals too)
    magnitude = 0;
  } else if (power < 63) {
    // The whole part and the fraction below it as a guard word; from 1/2 up, the
    // whole part is 0 and the guard word the whole significand.
    const std::uint64_t whole = power < 0 ? 0 : sig_ >> (63 - power);
    const std::uint64_t fraction = power < 0 ? sig_ : sig_ << (power + 1);
    magnitude = whole + (ext_detail::roundsUp(whole, fraction) ? 1 : 0);
  }
  if (magnitude > (isNegative() ? ext_detail::kIntegerBit : ext_detail::kIntegerBit - 1)) {
    return kInvalid;
  }
  return isNegative() ? static_cast<std::int64_t>(0 - magnitude)
                      : static_cast<std::int64_t>(magnitude);
}

// The integral value nearest to a, ties to even; the sign of a zero result is a's.
constexpr Ext roundToIntegral(Ext a) {
  const int power = a.exponentField() - kX87ExponentBias;
  if (a.isNaN()) return Ext::raw(a.se_, quietNaN(a.sig_));
  if (power >= 63) return a;  // no fraction bits (or an infinity)
  const unsigned sign = a.se_ & ext_detail::kSignBit;
  if (power < -1 || a.isZero()) return Ext::raw(sign, 0);
  if (power == -1) {  // 1/2 <= |a| < 1: above one half rounds to 1, one half to 0
    return a.sig_ == ext_detail::kHalf ? Ext::raw(sign, 0)
                                       : Ext::raw(sign | kX87ExponentBias, kX87IntegerBit);
  }
  const int fractionBits = 63 - power;
  const std::uint64_t unit = std::uint64_t{1} << fractionBits;
  const std::uint64_t whole = a.sig_ & ~(unit - 1);
  const std::uint64_t fraction = (a.sig_ - whole) << (64 - fractionBits);  // as a guard word
  if (!ext_detail::roundsUp(whole >> fractionBits, fraction)) return Ext::raw(a.se_, whole);
  const std::uint64_t up = whole + unit;
  if (up == 0) return Ext::raw(a.se_ + 1, ext_detail::kIntegerBit);  // up to the next power of two
  return Ext::raw(a.se_, up);
}

template <class Bits, int FractionBits, int ExponentBits>
constexpr Bits Ext::toBinary() const {
  constexpr int kMaxField = (1 << ExponentBits) - 1;
  constexpr int kBias = kMaxField >> 1;
  constexpr int kDropped = 63 - FractionBits;  // significand bits below a normal result
  const Bits sign = isNegative() ? Bits{1} << (ExponentBits + FractionBits) : 0;
  const Bits infinity = sign | (Bits{kMaxField} << FractionBits);
  // The common case first: a normal value (value = sig_ * 2^(power - 63)) in the range
  // of a normal result, or just too large for one when rounding carries.
  if (const int power = exponentField() - kX87ExponentBias; power >= 1 - kBias && power <= kBias)
      [[likely]] {
    const std::uint64_t kept = sig_ >> kDropped, rest = sig_ << (64 - kDropped);
    const Bits significand = static_cast<Bits>(ext_detail::roundedSignificand(kept, rest));
    // The integer bit adds one to the field; a carry out of the significand one more.
    const Bits magnitude = (static_cast<Bits>(power + kBias - 1) << FractionBits) + significand;
    return (magnitude >> FractionBits) >= Bits{kMaxField} ? infinity : sign | magnitude;
  }
  if (exponentField() == kX87ExponentMask) {
    if (!isNaN()) return infinity;
    return infinity | (Bits{1} << (FractionBits - 1)) |
           static_cast<Bits>((sig_ << 1) >> (64 - FractionBits));
  }
  if (isZero()) return sign;
  const Operand o = parts();
  const int power = o.exponent - kX87ExponentBias;  // value = o.sig * 2^(power - 63)
  if (power >= 1 - kBias) return infinity;          // above the range (within it, handled above)
  // Below the smallest normal, more bits are dropped; the result's integer bit then
  // falls below the exponent field, or into it as 1 when rounding reaches a normal.
  const Unrounded u =
      ext_detail::shiftedRight({false, 0, o.sig, 0}, kDropped + (1 - kBias) - power);
  return sign | static_cast<Bits>(u.hi + (ext_detail::roundsUp(u.hi, u.lo) ? 1 : 0));
}

constexpr Single Ext::nearestSingle() const {
  return ext_detail::bitCast<Single>(toBinary<std::uint32_t, 23, 8>());
}

constexpr Double Ext::nearestDouble() const {
  return ext_detail::bitCast<Double>(toBinary<std::uint64_t, 52, 11>());
}

// Stores an extended value into a Single: one rounding, to nearest, ties to even.
constexpr Single asSingle(Ext e) {
  const Single s = e.nearestSingle();
  if ((ext_detail::bitCast<std::uint32_t>(s) & 0x7FFFFFFFu) == 0x7F800000u) raiseFault(kOverflow);
  return s;
}

// Stores an extended value into a Double: one rounding, to nearest, ties to even.
constexpr Double asDouble(Ext e) {
  const Double d = e.nearestDouble();
  if ((ext_detail::bitCast<std::uint64_t>(d) << 1) == 0xFFE0000000000000u) raiseFault(kOverflow);
  return d;
}

}  // namespace mg
