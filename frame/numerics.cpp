#include "frame/numerics.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "frame/trig.h"

namespace mg {

// ---------------------------------------------------------------------------
// ADAPTER (x86-64 only): the extended value is an x87 long double here, so its bit
// layout is its first 10 bytes, significand first. Once Ext is the program's own type
// this becomes Ext::fromBits(sineBits(radians.bits())) and the like.
namespace {

static_assert(sizeof(Extended) >= 10 && std::numeric_limits<Extended>::digits == 64);

X87Bits bitsOf(Ext e) {
  const Extended v = e.value();
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &v, sizeof v);
  X87Bits b;
  std::memcpy(&b.significand, bytes, 8);
  std::memcpy(&b.signAndExponent, bytes + 8, 2);
  return b;
}

Ext extOf(X87Bits b) {
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &b.significand, 8);
  std::memcpy(bytes + 8, &b.signAndExponent, 2);
  Extended v;
  std::memcpy(&v, bytes, sizeof v);
  return Ext(v);
}

}  // namespace

Ext Sin(Ext radians) { return extOf(sineBits(bitsOf(radians))); }
Ext Cos(Ext radians) { return extOf(cosineBits(bitsOf(radians))); }
Ext Tan(Ext radians) { return extOf(tangentBits(bitsOf(radians))); }
// END ADAPTER
// ---------------------------------------------------------------------------

namespace {

// base^n for a whole n, taken in quadruple precision and rounded once to extended:
// the nearest extended value to the exact power, but for cases far rarer than any
// the show can meet.
Extended wholePower(Extended base, long n) {
  __float128 result = 1;
  const __float128 factor = base;
  for (long i = 0; i < (n < 0 ? -n : n); ++i) result *= factor;
  if (n < 0) result = 1 / result;
  return static_cast<Extended>(result);
}

}  // namespace

Ext Power(Ext base, Ext exponent) {
  const Extended b = base.value();
  const Extended e = exponent.value();
  if (e == 0) return Ext(1);
  if (b == 0) {
    if (e < 0) raiseFault(kIllegalFunctionCall);
    return Ext(0);
  }
  const bool whole = nearbyintl(e) == e;
  if (b < 0 && !whole) raiseFault(kIllegalFunctionCall);
  // Each result is the nearest extended value to the exact power: the square root
  // for the exponent 0.5, an exact product for small whole exponents (a negative
  // base gets its sign by the parity), the library's power otherwise.
  Extended result;
  if (e == 0.5L) {
    result = sqrtl(b);
  } else if (whole && fabsl(e) <= 64) {
    result = wholePower(b, static_cast<long>(e));
  } else {
    result = powl(b, e);
  }
  if (std::isinf(result)) raiseFault(kOverflow);
  return Ext(result);
}

int RoundToInteger(Ext value) {
  const Extended v = value.value();
  // Compare before converting: a value outside the 16-bit range (or no number at
  // all) must never reach the integer conversion.
  if (!(v >= -32768.5L && v < 32767.5L)) raiseFault(kOverflow);
  return static_cast<int>(nearbyintl(v));
}

// ---------------------------------------------------------------------------
// Random generator and clock

Numerics::Numerics(TimeOfDaySource clock) : clock_(std::move(clock)) {}

void Numerics::advance() { seed_ = (seed_ * 16598013u + 12820163u) & 0xFFFFFFu; }

Single Numerics::current() const { return static_cast<Single>(seed_) / 16777216.0f; }

Single Numerics::Rnd() {
  advance();
  return current();
}

Single Numerics::Rnd(Single a) {
  if (a == 0) return current();
  if (a < 0) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(a);
    seed_ = ((bits & 0xFFFFFFu) + (bits >> 24)) & 0xFFFFFFu;
  }
  return Rnd();
}

void Numerics::Randomize(Double d) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  const std::uint32_t mixed = static_cast<std::uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFFu);
  seed_ = (mixed << 8) | (seed_ & 0xFFu);
}

Single Numerics::Timer() const { return secondsSinceMidnight(clock_()); }

Single secondsSinceMidnight(const TimeOfDay& t) {
  const long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
  // The nearest Single to hundredths / 100: start from the rounded quotient and
  // settle between it and its neighbours by exact comparison (f x 100 is exact in
  // extended precision, since f has 24 significant bits).
  Single best = static_cast<Single>(static_cast<Extended>(hundredths) / 100);
  auto distance = [&](Single f) { return fabsl(static_cast<Extended>(f) * 100 - hundredths); };
  for (Single candidate : {std::nextafter(best, -1e9f), std::nextafter(best, 1e9f)}) {
    if (distance(candidate) < distance(best)) best = candidate;
  }
  return best;
}

TimeOfDay systemTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - system_clock::from_time_t(seconds);
  const int hundredths = static_cast<int>(duration_cast<milliseconds>(sinceSecond).count() / 10);
  return {local.tm_hour, local.tm_min, local.tm_sec, std::min(std::max(hundredths, 0), 99)};
}

}  // namespace mg
