#include "frame/numerics.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace mg {

// Temporary, until the program's own sine, cosine and tangent are wired in: these are
// replaced by the correctly rounded functions. Until then they go through the C
// library's long double functions, exactly so where long double is the x87 format.
namespace {

template <class Function>
Ext throughLongDouble(Function f, Ext radians) {
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
  const X87Bits in = radians.bits();
  long double x = 0;
  std::memcpy(&x, &in.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &in.signAndExponent, 2);
  const long double y = f(x);
  X87Bits out;
  std::memcpy(&out.significand, &y, 8);
  std::memcpy(&out.signAndExponent, reinterpret_cast<const char*>(&y) + 8, 2);
  return Ext::fromBits(out);
#else
  // Elsewhere through the value: sig * 2^(power - 63), and back by the same split.
  if (radians.isZero() || radians.isNaN() || radians.isInfinite()) {
    return Ext(static_cast<Double>(f(static_cast<long double>(radians.nearestDouble()))));
  }
  const ext_detail::Operand in = radians.parts();
  const long double x = std::ldexp(static_cast<long double>(in.sig), in.exponent - 16383 - 63) *
                        (in.negative ? -1 : 1);
  const long double y = f(x);
  if (y == 0 || y != y || y - y != 0) return Ext(static_cast<Double>(y));
  int power = 0;
  const long double fraction = std::frexp(y, &power);  // in [1/2, 1)
  const long double scaled = std::ldexp(fraction < 0 ? -fraction : fraction, 64);
  const auto high = static_cast<std::uint64_t>(scaled);
  const long double rest = scaled - static_cast<long double>(high);
  const std::uint64_t lo = rest > 0.5L    ? ext_detail::kHalf | 1
                           : rest == 0.5L ? ext_detail::kHalf
                           : rest > 0     ? 1
                                          : 0;
  return Ext::nearest({fraction < 0, power - 1 + 16383, high, lo});
#endif
}

}  // namespace

Ext Sin(Ext radians) {
  return throughLongDouble([](long double x) { return sinl(x); }, radians);
}
Ext Cos(Ext radians) {
  return throughLongDouble([](long double x) { return cosl(x); }, radians);
}
Ext Tan(Ext radians) {
  return throughLongDouble([](long double x) { return tanl(x); }, radians);
}

int RoundToInteger(Ext value) {
  // Compare before converting: a value outside the 16-bit range (or no number at
  // all) must never reach the integer conversion.
  if (!(value >= -32768.5 && value < 32767.5)) raiseFault(kOverflow);
  return static_cast<int>(roundToIntegral(value).toInt64());
}

// ---------------------------------------------------------------------------
// Number text

namespace {

// The significant digits of |v| and its decimal exponent.
struct Digits {
  std::string digits;  // without leading or trailing zeros; empty for zero
  int point = 0;       // |v| = d1.d2d3... x 10^point
};

// |v| to 16 significant digits, correctly rounded from its exact value. printf's %e
// conversion is exact in this C library, so it gives those digits directly.
Digits sixteenDigits(Double magnitude) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  // buffer: d.ddddddddddddddde[+-]XX
  Digits d;
  d.digits.push_back(buffer[0]);
  d.digits.append(buffer + 2, 15);
  const char* exponent = buffer + 18;  // after "e"
  d.point = std::atoi(exponent);       // |v| = d.ddd... x 10^point
  return d;
}

// Cuts 16 digits to `precision`, the first dropped digit of 5 or more raising the last
// kept one, then drops trailing zeros.
void cutTo(Digits& d, int precision) {
  const bool roundUp = d.digits[precision] >= '5';
  d.digits.resize(precision);
  if (roundUp) {
    int i = precision - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.point;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

std::string formatNumber(Double value, int precision, char exponentLetter) {
  std::string text = value < 0 ? "-" : " ";
  const Double magnitude = value < 0 ? -value : value;
  if (magnitude == 0) return text + "0";

  Digits d = sixteenDigits(magnitude);
  cutTo(d, precision);
  const int n = static_cast<int>(d.digits.size());
  const int e = d.point - (n - 1);  // |v| = D x 10^e with D the n kept digits

  if (std::abs(e) <= precision && e + n <= precision) {
    const int pointAfter = e + n;  // digits before the decimal point
    if (pointAfter <= 0) {
      text += '.';
      text.append(-pointAfter, '0');
      text += d.digits;
    } else if (e >= 0) {
      text += d.digits;
      text.append(e, '0');
    } else {
      text.append(d.digits, 0, pointAfter);
      text += '.';
      text.append(d.digits, pointAfter);
    }
    return text;
  }

  text += d.digits[0];
  if (n > 1) {
    text += '.';
    text.append(d.digits, 1);
  }
  const int exponent = e + n - 1;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%c%c%02d", exponentLetter, exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return text + buffer;
}

}  // namespace

std::string NumberText(Single value) { return formatNumber(value, 7, 'E'); }
std::string NumberText(Double value) { return formatNumber(value, 16, 'D'); }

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
