#include "numbers/numerics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "numbers/trig.h"

namespace mg {

Ext Sin(Ext radians) { return Ext::fromBits(sineBits(radians.bits())); }
Ext Cos(Ext radians) { return Ext::fromBits(cosineBits(radians.bits())); }
Ext Tan(Ext radians) { return Ext::fromBits(tangentBits(radians.bits())); }

int RoundToInteger(Ext value) {
  // A value beyond the 64-bit range, or no number at all, comes out as the smallest
  // 64-bit integer, outside the 16-bit range like every other that overflows.
  const std::int64_t nearest = value.nearestInt64();
  if (nearest < -32768 || nearest > 32767) raiseFault(kOverflow);
  return static_cast<int>(nearest);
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
  // Read from the bit pattern, not compared in hardware: with flush-to-zero on, a
  // subnormal argument would compare as zero.
  const std::uint32_t bits = ext_detail::bitCast<std::uint32_t>(a);
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude == 0) return current();
  const bool negative = (bits >> 31) != 0 && magnitude <= 0x7F800000u;  // not a NaN
  if (negative) seed_ = ((bits & 0xFFFFFFu) + (bits >> 24)) & 0xFFFFFFu;
  return Rnd();
}

void Numerics::Randomize(Double d) {
  const std::uint64_t bits = ext_detail::bitCast<std::uint64_t>(d);
  const std::uint32_t mixed = static_cast<std::uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFFu);
  seed_ = (mixed << 8) | (seed_ & 0xFFu);
}

Single Numerics::Timer() {
  if (nextReading_ == readings_.size()) readings_.push_back(secondsSinceMidnight(clock_()));
  return readings_[nextReading_++];
}

Single secondsSinceMidnight(const TimeOfDay& t) {
  const long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
  // The nearest Single to hundredths / 100: start from the rounded quotient and
  // settle between it and its neighbours by exact comparison (f x 100 is exact in
  // extended precision, since f has 24 significant bits).
  Single best = asSingle(Ext(hundredths) / 100);
  auto distance = [&](Single f) { return Abs(Ext(f) * 100 - hundredths); };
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
