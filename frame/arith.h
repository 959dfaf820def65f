// The program's arithmetic: the three precisions, and the checked operations that
// every demonstration writes its formulas with.
//
// A formula is written left to right starting from an `Ext`, so every operation is
// carried in extended precision, and it is rounded only where it is stored:
//
//     x = asSingle(Ext(D1) * Span / Steps + x);
//
// Division by zero and results that do not fit their variable raise the program's
// faults here, so no demonstration checks its own values.
#pragma once

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace mg {

using Single = float;
using Double = double;
using Extended = long double;

static_assert(std::numeric_limits<Single>::digits == 24 && std::numeric_limits<Single>::is_iec559);
static_assert(std::numeric_limits<Double>::digits == 53 && std::numeric_limits<Double>::is_iec559);
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the arithmetic needs an extended type with a 64-bit significand");

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kDivisionByZero = "Division by zero";

// A fault of the program's own services. It stops the show.
class Fault : public std::runtime_error {
 public:
  explicit Fault(const char* message) : std::runtime_error(message) {}
};

[[noreturn]] inline void raiseFault(const char* message) { throw Fault(message); }

// An extended-precision intermediate value. Mixing it with a Single, a Double or a
// literal promotes the other operand exactly, so `Ext(a) * b` never rounds `a * b`
// to the precision of `a` or `b`.
class Ext {
 public:
  constexpr Ext() = default;
  constexpr Ext(Extended v)
      : v_(v) {}  // NOLINT(google-explicit-constructor): promotion is the point

  constexpr Extended value() const { return v_; }

  friend Ext operator+(Ext a, Ext b) { return checked(a.v_ + b.v_); }
  friend Ext operator-(Ext a, Ext b) { return checked(a.v_ - b.v_); }
  friend Ext operator*(Ext a, Ext b) { return checked(a.v_ * b.v_); }
  friend Ext operator/(Ext a, Ext b) {
    if (b.v_ == 0) raiseFault(kDivisionByZero);
    return checked(a.v_ / b.v_);
  }
  friend constexpr Ext operator-(Ext a) { return Ext(-a.v_); }

  friend constexpr bool operator<(Ext a, Ext b) { return a.v_ < b.v_; }
  friend constexpr bool operator<=(Ext a, Ext b) { return a.v_ <= b.v_; }
  friend constexpr bool operator>(Ext a, Ext b) { return a.v_ > b.v_; }
  friend constexpr bool operator>=(Ext a, Ext b) { return a.v_ >= b.v_; }
  friend constexpr bool operator==(Ext a, Ext b) { return a.v_ == b.v_; }

 private:
  static Ext checked(Extended r) {
    if (std::isinf(r)) raiseFault(kOverflow);
    return Ext(r);
  }
  Extended v_ = 0;
};

// Stores an extended value into a Single: one rounding, to nearest, ties to even.
inline Single asSingle(Ext e) {
  const Single s = static_cast<Single>(e.value());
  if (std::isinf(s)) raiseFault(kOverflow);
  return s;
}

// Stores an extended value into a Double: one rounding, to nearest, ties to even.
inline Double asDouble(Ext e) {
  const Double d = static_cast<Double>(e.value());
  if (std::isinf(d)) raiseFault(kOverflow);
  return d;
}

}  // namespace mg
