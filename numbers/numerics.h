// The numeric services: functions, the random generator, the clock and number text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numbers/arith.h"

namespace mg {

Ext Sin(Ext radians);
Ext Cos(Ext radians);
Ext Tan(Ext radians);

// base raised to exponent. Exponent 0 gives 1; base 0 gives 0 for a positive exponent;
// a negative base needs a whole exponent. Raises "Illegal function call" for base 0
// with a negative exponent or a negative base with a fractional one, "Overflow" when
// the result is too large.
Ext Power(Ext base, Ext exponent);

// Nearest 16-bit integer, ties to even; "Overflow" outside -32768..32767.
int RoundToInteger(Ext value);

// The printed form of a number: a sign place (space or "-"), then up to 7 (Single)
// or 16 (Double) significant digits in fixed form or with an E / D exponent.
std::string NumberText(Single value);
std::string NumberText(Double value);

// The time of day that Timer reads.
struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

using TimeOfDaySource = std::function<TimeOfDay()>;

// The system clock's local time of day.
TimeOfDay systemTimeOfDay();

// The random generator and the clock: the numeric state that passes from one
// demonstration to the next.
class Numerics {
 public:
  static constexpr std::uint32_t kInitialSeed = 327680;

  explicit Numerics(TimeOfDaySource clock = systemTimeOfDay);

  // Advances the generator and returns its new value in [0, 1).
  Single Rnd();
  // a > 0: as Rnd(); a = 0: the current value without advancing; a < 0: reseeds
  // from a's bit pattern, then advances.
  Single Rnd(Single a);
  // Replaces bits 8 to 23 of the seed from d's bit pattern; bits 0 to 7 stay.
  void Randomize(Double d);
  // Seconds since midnight as a Single. Every reading is kept, so that a replay of
  // the show reads the same times again (rewindClock).
  Single Timer();

  // The next readings of Timer are the ones already made, in their order; a reading
  // beyond them reads the clock again. For a show played again after a jump back.
  void rewindClock() { nextReading_ = 0; }
  // The readings made so far are forgotten: Timer reads the clock again. For a new
  // round of a looping show.
  void forgetClock() {
    readings_.clear();
    nextReading_ = 0;
  }

  std::uint32_t seed() const { return seed_; }
  void setSeed(std::uint32_t seed) { seed_ = seed & 0xFFFFFF; }

 private:
  void advance();
  Single current() const;

  std::uint32_t seed_ = kInitialSeed;
  TimeOfDaySource clock_;
  std::vector<Single> readings_;
  std::size_t nextReading_ = 0;
};

// The Single nearest to (((h * 60 + m) * 60 + s) * 100 + c) / 100.
Single secondsSinceMidnight(const TimeOfDay& t);

}  // namespace mg
