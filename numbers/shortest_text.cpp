// The shortest text of a Single.
//
// A finite Single v = m x 2^e2 reads back from every decimal strictly inside the
// interval halfway to its neighbours, and from the interval's ends too when m is even
// (a reader rounds a tie to the even significand). In quarter units 2^(e2 - 2) the
// interval runs from 4m - 2 (4m - 1 at a power of two, whose lower neighbour is
// nearer) to 4m + 2. The three numbers are scaled by a power of ten that leaves them
// integers of nine or ten digits; then digits are dropped from the right while the
// ends still differ, and the value's own digits, rounded on the last dropped digit
// (ties to even), give the shortest text nearest to v.
#include "numbers/shortest_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "numbers/decimal_exponent.h"
#include "numbers/wide_natural.h"

namespace mg {
namespace {

// ---------------------------------------------------------------------------------
// The scales: for each quarter-unit exponent e, 2^e / 10^q with q chosen so that the
// scale lies in [10, 100), held as a fixed-point number with 57 fraction bits rounded
// up. Each is computed exactly by the compiler.

constexpr int kLowestExponent = -151;  // the quarter unit of the subnormals, 2^(-149 - 2)
constexpr int kHighestExponent = 102;  // that of the largest binade, 2^(104 - 2)
constexpr int kScaleFractionBits = 57;

// The decimal exponent of the scale of 2^e: floor(e x log10(2)) - 1.
constexpr int decimalExponent(int e) { return floorLog10OfPowerOfTwo(e) - 1; }

// A nonnegative integer of 192 bits for the compile-time scales.
using Wide = wide::WideNatural<3>;

// 2^twos x 10^tens, each exponent at least zero.
constexpr Wide powerProduct(int twos, int tens) {
  Wide n;
  n.setBit(twos);
  for (int i = 0; i < tens; ++i) n.multiply(10);
  return n;
}

// ceil(n / d) by binary long division; the quotient must fit in 64 bits.
constexpr std::uint64_t ceilQuotient(const Wide& n, const Wide& d) {
  Wide rest;
  std::uint64_t quotient = 0;
  for (int i = Wide::kBits - 1; i >= 0; --i) {
    rest.shiftLeft(1);
    if (n.bit(i)) rest.setBit(0);
    quotient <<= 1;
    if (rest.compare(d) >= 0) {
      rest.subtract(d);
      quotient |= 1;
    }
  }
  return rest.isZero() ? quotient : quotient + 1;
}

// ceil(2^e / 10^q x 2^57): numerator 2^(e + 57) x 10^-q over denominator 10^q, with
// the negative exponents moved across.
constexpr std::uint64_t scaleFor(int e) {
  const int q = decimalExponent(e);
  const int twos = e + kScaleFractionBits;
  const Wide numerator = powerProduct(twos > 0 ? twos : 0, q < 0 ? -q : 0);
  const Wide denominator = powerProduct(twos < 0 ? -twos : 0, q > 0 ? q : 0);
  return ceilQuotient(numerator, denominator);
}

// One constant per exponent, so that each is its own compile-time evaluation.
template <int e>
constexpr std::uint64_t kScale = scaleFor(e);

template <int... i>
constexpr auto scaleTable(std::integer_sequence<int, i...>) {
  return std::array<std::uint64_t, sizeof...(i)>{kScale<kLowestExponent + i>...};
}

constexpr auto kScales =
    scaleTable(std::make_integer_sequence<int, kHighestExponent - kLowestExponent + 1>{});

// Every scale lies in [10, 100), as the choice of q promises: the digit counts below
// rest on it.
constexpr bool scalesInRange() {
  for (std::uint64_t s : kScales)
    if (s < (std::uint64_t{10} << kScaleFractionBits) ||
        s >= (std::uint64_t{100} << kScaleFractionBits))
      return false;
  return true;
}
static_assert(scalesInRange());

// ---------------------------------------------------------------------------------
// The shortest digits

// floor(x x scale / 2^57) for x below 2^32, in 64-bit products. The scale is rounded
// up by less than 2^-57, so for x below 2^26 this is floor(x x 2^e / 10^q) unless that
// lies within 2^-31 below a whole number; whether such a near miss ever changes a text
// is settled by the test that compares every one of the 2^32 Single patterns.
std::uint64_t scaled(std::uint32_t x, std::uint64_t scale) {
  const std::uint64_t low = (scale & 0xFFFFFFFFu) * x;
  const std::uint64_t high = (scale >> 32) * x;
  return (high + (low >> 32)) >> (kScaleFractionBits - 32);
}

bool isMultipleOfPowerOfFive(std::uint32_t x, int n) {
  for (; n > 0; --n) {
    if (x % 5 != 0) return false;
    x /= 5;
  }
  return true;
}

// Whether x x 2^e / 10^q = x x 2^(e - q) x 5^-q is a whole number, so that its scaled
// value is exact rather than cut.
bool isWhole(std::uint32_t x, int e, int q) {
  const int twos = e - q;
  const int fives = -q;
  if (twos < 0 && std::countr_zero(x) < -twos) return false;
  return fives >= 0 || isMultipleOfPowerOfFive(x, -fives);
}

// |v| = digits x 10^exponent.
struct Decimal {
  std::uint32_t digits = 0;
  int exponent = 0;
};

Decimal shortestDecimal(std::uint32_t significand, int e2, bool lowerNeighbourNearer) {
  const bool endsReadBack = significand % 2 == 0;
  const std::uint32_t value = 4 * significand;
  const std::uint32_t high = value + 2;
  const std::uint32_t low = value - (lowerNeighbourNearer ? 1 : 2);
  const int e = e2 - 2;
  const int q = decimalExponent(e);
  const std::uint64_t scale = kScales[e - kLowestExponent];

  const std::uint64_t v = scaled(value, scale);
  std::uint64_t h = scaled(high, scale);
  const std::uint64_t l = scaled(low, scale);
  // Whether l is the lower end itself, one that reads back, with only zeros dropped.
  bool lowIsTheEnd = endsReadBack && isWhole(low, e, q);
  // Whether everything dropped from v so far is zero.
  bool valueDroppedZeros = isWhole(value, e, q);
  if (!endsReadBack && isWhole(high, e, q)) --h;  // the upper end itself does not read back

  // The first digit always goes, as the interval spans at least 29 units; what is
  // left fits in 32 bits.
  lowIsTheEnd = lowIsTheEnd && l % 10 == 0;
  std::uint32_t lastDropped = static_cast<std::uint32_t>(v % 10);
  auto value32 = static_cast<std::uint32_t>(v / 10);
  auto high32 = static_cast<std::uint32_t>(h / 10);
  auto low32 = static_cast<std::uint32_t>(l / 10);
  int dropped = 1;
  const auto dropDigit = [&] {
    valueDroppedZeros = valueDroppedZeros && lastDropped == 0;
    lastDropped = value32 % 10;
    value32 /= 10;
    high32 /= 10;
    low32 /= 10;
    ++dropped;
  };
  // Drop a digit while a number with one digit fewer still lies above the lower end.
  while (high32 / 10 > low32 / 10) {
    lowIsTheEnd = lowIsTheEnd && low32 % 10 == 0;
    dropDigit();
  }
  // The lower end itself may have fewer digits still.
  if (lowIsTheEnd) {
    while (low32 % 10 == 0) dropDigit();
  }
  // Round v on what was dropped; exactly half goes to even.
  const bool exactlyHalf = valueDroppedZeros && lastDropped == 5;
  const bool roundUp = lastDropped > 5 || (lastDropped == 5 && !(exactlyHalf && value32 % 2 == 0));
  // v cut down to the lower end lies below it unless that end reads back.
  const bool belowTheInterval = value32 == low32 && !lowIsTheEnd;
  return {value32 + (roundUp || belowTheInterval ? 1 : 0), q + dropped};
}

// ---------------------------------------------------------------------------------
// The text

int digitCount(std::uint32_t v) {
  int n = 1;
  for (std::uint32_t power = 10; n < 10 && v >= power; power *= 10) ++n;
  return n;
}

// The n decimal digits of v from out on.
char* writeDigits(char* out, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return out + n;
}

// The n decimal digits of v from out on with a point after the first `before` of them
// (0 < before < n), written straight into place from the last digit back.
char* writeDigitsWithPoint(char* out, std::uint32_t v, int n, int before) {
  char* const end = out + n + 1;
  char* p = end;
  for (int i = n - before; i > 0; --i) {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  *--p = '.';
  while (p != out) {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return end;
}

char* writeWord(char* out, const char* word) {
  const std::size_t n = std::strlen(word);
  std::memcpy(out, word, n);
  return out + n;
}

// The whole part of significand x 2^e2. Fixed form shows a whole number only below
// 10^14, so larger ones are never asked for.
std::uint64_t wholePart(std::uint32_t significand, int e2) {
  if (e2 >= 0) return e2 < 40 ? std::uint64_t{significand} << e2 : 0;
  return e2 > -32 ? significand >> -e2 : 0;
}

// digits x 10^exponent in fixed or scientific form, whichever is shorter (fixed on a
// tie). A whole number in fixed form shows the exact value of the Single, whose digits
// past the shortest ones need not be zeros.
char* writeDecimal(char* out, Decimal d, std::uint64_t wholeValue) {
  const int n = digitCount(d.digits);
  const int power = d.exponent + n - 1;                  // |v| = d1.d2... x 10^power
  const int scientificLength = n + (n > 1 ? 1 : 0) + 4;  // the exponent: e, sign, two digits
  const bool whole = power + 1 >= n;
  const int fixedLength = power < 0 ? n + 1 - power : (whole ? power + 1 : n + 1);

  if (fixedLength <= scientificLength) {
    if (power < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < -power - 1; ++i) *out++ = '0';
      return writeDigits(out, d.digits, n);
    }
    if (whole) return writeDigits(out, wholeValue, power + 1);
    return writeDigitsWithPoint(out, d.digits, n, power + 1);
  }

  if (n > 1) {
    out = writeDigitsWithPoint(out, d.digits, n, 1);
  } else {
    *out++ = static_cast<char>('0' + d.digits);
  }
  *out++ = 'e';
  *out++ = power < 0 ? '-' : '+';
  return writeDigits(out, static_cast<std::uint64_t>(power < 0 ? -power : power), 2);
}

}  // namespace

char* writeShortestText(char* out, Single value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;

  if (negative) *out++ = '-';
  if (field == 0xFF) return writeWord(out, fraction != 0 ? "nan" : "inf");
  if (field == 0 && fraction == 0) {
    *out++ = '0';
    return out;
  }

  const std::uint32_t significand = field == 0 ? fraction : fraction | 0x800000;
  const int e2 = field == 0 ? -149 : field - 150;  // |v| = significand x 2^e2
  const Decimal d = shortestDecimal(significand, e2, fraction == 0 && field > 1);
  return writeDecimal(out, d, wholePart(significand, e2));
}

}  // namespace mg
