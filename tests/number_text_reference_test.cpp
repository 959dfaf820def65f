// NumberText against a reference written from the number rule alone: the exact
// decimal value of the binary number by big-integer arithmetic, correctly rounded to
// 16 significant digits (ties to even), cut to 7 (Single) or 16 (Double) digits by the
// first dropped digit, then laid out in fixed, E or D form. Nothing here goes through
// the library's formatting (no printf, no to_chars), so the two cannot share a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "numbers/number_text.h"
#include "numbers/numerics.h"

namespace mg {
namespace {

// ---------------------------------------------------------------------------------
// Big integers in base 10^9, least significant limb first. Base 10^9 makes the
// decimal digits fall out of the limbs directly, and every division the arithmetic
// needs is by the constant 10^9, which the compiler turns into a multiplication.

constexpr std::uint64_t kLimbBase = 1'000'000'000;
constexpr int kLimbDigits = 9;

using Limbs = std::vector<std::uint32_t>;

void multiplyInPlace(Limbs& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t cur = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(cur % kLimbBase);
    carry = cur / kLimbBase;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
}

// powers[k] = base^k for k = 0 .. count - 1.
std::vector<Limbs> powerTable(std::uint32_t base, int count) {
  std::vector<Limbs> powers;
  powers.reserve(count);
  Limbs n{1};
  for (int k = 0; k < count; ++k) {
    powers.push_back(n);
    multiplyInPlace(n, base);
  }
  return powers;
}

// Every binary number m * 2^q (q < 0) is m * 5^-q / 10^-q exactly, and every m * 2^q
// (q >= 0) an integer: these tables cover every Single and Double.
const std::vector<Limbs>& powersOfFive() {
  static const std::vector<Limbs> table = powerTable(5, 1075);
  return table;
}
const std::vector<Limbs>& powersOfTwo() {
  static const std::vector<Limbs> table = powerTable(2, 972);
  return table;
}

// The largest power of five (5^1074) times a 53-bit significand has 767 digits.
constexpr int kMaxLimbs = 90;

struct Product {
  std::array<std::uint32_t, kMaxLimbs> limbs{};
  int size = 0;
};

// m * power, m below 2^53, written into out.
void multiplyBySignificand(const Limbs& power, std::uint64_t m, Product& out) {
  const std::uint64_t low = m % kLimbBase;
  const std::uint64_t high = m / kLimbBase;  // below 10^7
  std::uint64_t carry = 0;
  const int n = static_cast<int>(power.size());
  for (int i = 0; i <= n; ++i) {
    std::uint64_t cur = carry;
    if (i < n) cur += power[i] * low;
    if (i > 0) cur += power[i - 1] * high;
    out.limbs[i] = static_cast<std::uint32_t>(cur % kLimbBase);
    carry = cur / kLimbBase;
  }
  out.size = n + 1;
  if (carry != 0) out.limbs[out.size++] = static_cast<std::uint32_t>(carry);
  while (out.size > 1 && out.limbs[out.size - 1] == 0) --out.size;
}

int decimalDigits(std::uint64_t v) {
  int digits = 1;
  while (v >= 10) {
    v /= 10;
    ++digits;
  }
  return digits;
}

std::uint64_t powerOfTen(int k) {
  std::uint64_t p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

// ---------------------------------------------------------------------------------
// The number rule.

// |v| ~ digits * 10^exponent, digits with exactly `width` decimal digits.
struct Decimal {
  std::uint64_t digits = 0;
  int exponent = 0;
};

// The exact value m * 2^q rounded to 16 significant digits, ties to even.
Decimal expandTo16Digits(std::uint64_t m, int q) {
  Product b;
  int exponent = 0;  // the exact value is b * 10^exponent
  if (q < 0) {
    multiplyBySignificand(powersOfFive()[-q], m, b);
    exponent = q;
  } else {
    multiplyBySignificand(powersOfTwo()[q], m, b);
  }

  // The leading 17 digits of b, and whether anything after them is not zero.
  const int totalDigits = (b.size - 1) * kLimbDigits + decimalDigits(b.limbs[b.size - 1]);
  std::uint64_t head = 0;
  int headDigits = 0;
  bool sticky = false;
  for (int i = b.size - 1; i >= 0; --i) {
    const std::uint32_t limb = b.limbs[i];
    const int digitsHere = i == b.size - 1 ? decimalDigits(limb) : kLimbDigits;
    const int take = std::min(digitsHere, 17 - headDigits);
    if (take > 0) {
      const std::uint64_t split = powerOfTen(digitsHere - take);
      head = head * powerOfTen(take) + limb / split;
      headDigits += take;
      if (limb % split != 0) sticky = true;
    } else if (limb != 0) {
      sticky = true;
      break;
    }
  }
  head *= powerOfTen(17 - headDigits);  // shorter numbers are exact: pad with zeros
  exponent += totalDigits - 17;

  std::uint64_t kept = head / 10;
  const std::uint64_t dropped = head % 10;
  if (dropped > 5 || (dropped == 5 && (sticky || kept % 2 == 1))) ++kept;
  exponent += 1;
  if (kept == powerOfTen(16)) {
    kept /= 10;
    exponent += 1;
  }
  return {kept, exponent};
}

// The 16-digit expansion cut to `precision` digits: a first dropped digit of 5 or more
// raises the last kept one. Trailing zeros are dropped.
Decimal cut(Decimal d, int precision) {
  const std::uint64_t scale = powerOfTen(16 - precision);
  std::uint64_t kept = d.digits / scale;
  int exponent = d.exponent + (16 - precision);
  if (precision < 16 && (d.digits / (scale / 10)) % 10 >= 5) ++kept;
  if (kept == powerOfTen(precision)) {
    kept /= 10;
    exponent += 1;
  }
  while (kept % 10 == 0) {
    kept /= 10;
    exponent += 1;
  }
  return {kept, exponent};
}

std::string digitText(std::uint64_t v) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + v % 10));
    v /= 10;
  } while (v != 0);
  return s;
}

std::string layOut(bool negative, Decimal d, int precision, char exponentLetter) {
  std::string text(1, negative ? '-' : ' ');
  const std::string digits = digitText(d.digits);
  const int n = static_cast<int>(digits.size());
  const int e = d.exponent;
  if (std::abs(e) <= precision && e + n <= precision) {
    if (e >= 0) {
      text.append(digits).append(e, '0');
    } else if (e + n > 0) {
      text.append(digits, 0, e + n).append(1, '.').append(digits, e + n);
    } else {
      text.append(1, '.').append(-(e + n), '0').append(digits);
    }
    return text;
  }
  text.append(1, digits[0]);
  if (n > 1) text.append(1, '.').append(digits, 1);
  const int power = e + n - 1;
  const std::string powerDigits = digitText(static_cast<std::uint64_t>(std::abs(power)));
  text.append(1, exponentLetter).append(1, power < 0 ? '-' : '+');
  if (powerDigits.size() < 2) text.append(1, '0');
  text.append(powerDigits);
  return text;
}

std::string referenceText(bool negative, std::uint64_t m, int q, int precision, char letter) {
  if (m == 0) return " 0";
  return layOut(negative, cut(expandTo16Digits(m, q), precision), precision, letter);
}

std::string referenceText(Single v) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint64_t fraction = bits & 0x7FFFFF;
  const std::uint64_t m = field == 0 ? fraction : fraction | (1u << 23);
  const int q = field == 0 ? -149 : field - 150;
  return referenceText((bits >> 31) != 0 && m != 0, m, q, 7, 'E');
}

std::string referenceText(Double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int q = field == 0 ? -1074 : field - 1075;
  return referenceText((bits >> 63) != 0 && m != 0, m, q, 16, 'D');
}

// ---------------------------------------------------------------------------------
// Comparison over many values, on every core.

template <class T>
std::string bitsOf(T v) {
  std::ostringstream s;
  s << "0x" << std::hex
    << std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(v);
  return s.str();
}

struct Mismatches {
  std::mutex lock;
  long count = 0;
  std::vector<std::string> examples;

  void add(long found, const std::vector<std::string>& some) {
    std::lock_guard<std::mutex> guard(lock);
    count += found;
    for (const std::string& e : some)
      if (examples.size() < 20) examples.push_back(e);
  }
  std::string report() const {
    std::string s = std::to_string(count) + " mismatches";
    for (const std::string& e : examples) s += "\n  " + e;
    return s;
  }
};

template <class T>
void compareRange(const std::vector<T>& values, std::size_t begin, std::size_t end,
                  Mismatches& mismatches) {
  long found = 0;
  std::vector<std::string> examples;
  for (std::size_t i = begin; i < end; ++i) {
    const std::string expected = referenceText(values[i]);
    const std::string actual = NumberText(values[i]);
    if (actual != expected) {
      ++found;
      if (examples.size() < 20)
        examples.push_back(bitsOf(values[i]) + ": expected \"" + expected + "\", got \"" + actual +
                           "\"");
    }
  }
  mismatches.add(found, examples);
}

int workerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 32u));
}

template <class T>
std::string compareAll(const std::vector<T>& values) {
  powersOfFive();  // build the tables before the workers share them
  powersOfTwo();
  Mismatches mismatches;
  const int workers = workerCount();
  const std::size_t share = (values.size() + workers - 1) / workers;
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    const std::size_t begin = std::min(values.size(), w * share);
    const std::size_t end = std::min(values.size(), begin + share);
    threads.emplace_back([&, begin, end] { compareRange(values, begin, end, mismatches); });
  }
  for (std::thread& t : threads) t.join();
  return mismatches.count == 0 ? std::string() : mismatches.report();
}

// A fixed sequence of well-mixed 64-bit patterns: value i depends on i alone, so the
// set checked does not depend on the number of workers.
std::uint64_t mixed(std::uint64_t i) {
  std::uint64_t z = i * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

template <class T>
std::vector<T> randomFinite(std::size_t count, std::uint64_t seed) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  std::vector<T> values;
  values.reserve(count);
  for (std::uint64_t i = 0; values.size() < count; ++i) {
    const T v = std::bit_cast<T>(static_cast<Bits>(mixed((seed << 48) + i)));
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

// ---------------------------------------------------------------------------------
// Boundary values.

template <class T>
T parse(const std::string& text) {
  if constexpr (sizeof(T) == 4)
    return std::strtof(text.c_str(), nullptr);
  else
    return std::strtod(text.c_str(), nullptr);
}

// v, its neighbours one unit in the last place either side, and all three negated.
template <class T>
void addWithNeighbours(std::vector<T>& values, T v) {
  const T inf = std::numeric_limits<T>::infinity();
  for (T x : {v, std::nextafter(v, inf), std::nextafter(v, -inf)}) {
    if (!std::isfinite(x)) continue;
    values.push_back(x);
    values.push_back(-x);
  }
}

// The values once each, told apart by bit pattern (so 0 and -0 both stay).
template <class T>
std::vector<T> withoutRepeats(std::vector<T> values) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  const auto bits = [](T v) { return std::bit_cast<Bits>(v); };
  std::sort(values.begin(), values.end(), [&](T a, T b) { return bits(a) < bits(b); });
  values.erase(
      std::unique(values.begin(), values.end(), [&](T a, T b) { return bits(a) == bits(b); }),
      values.end());
  return values;
}

template <class T>
std::vector<T> boundaryValues(int lowestPower, int highestPower,
                              const std::vector<std::string>& keptDigits,
                              const std::vector<std::string>& droppedDigits) {
  using Limits = std::numeric_limits<T>;
  std::vector<T> values = {T(0), -T(0)};
  for (T v : {Limits::max(), Limits::min(), Limits::denorm_min(), T(1), T(0.5), T(0.1)})
    addWithNeighbours(values, v);
  // Every power of ten in range.
  for (int k = lowestPower; k <= highestPower; ++k)
    addWithNeighbours(values, parse<T>("1e" + std::to_string(k)));
  // Every precision's cut at every scale: kept digits followed by a dropped digit of
  // 4, 5 or 9 (raising through all nines, or not), tried at each power of ten.
  for (int k = lowestPower; k <= highestPower; ++k)
    for (const std::string& kept : keptDigits)
      for (const std::string& dropped : droppedDigits)
        addWithNeighbours(values, parse<T>(kept + dropped + "e" + std::to_string(k)));
  std::erase_if(values, [](T v) { return !std::isfinite(v); });
  return withoutRepeats(values);
}

// Numbers that lie exactly halfway between two 16-digit numbers: odd n / 2^j whose
// decimal value n * 5^j / 10^j has 17 digits, the last a 5. The 16-digit expansion
// rounds them to even. Taken from both ends and the middle of each j's range.
template <class T>
std::vector<T> exactTies() {
  const std::uint64_t largest = (std::uint64_t{1} << std::numeric_limits<T>::digits) - 1;
  std::vector<T> ties;
  for (int j = 1; j <= 24; ++j) {
    std::uint64_t five = 1;
    for (int i = 0; i < j; ++i) five *= 5;
    const std::uint64_t low = (powerOfTen(16) + five - 1) / five;
    const std::uint64_t high = std::min(largest, (powerOfTen(17) - 1) / five);
    if (low > high) continue;
    for (std::uint64_t from : {low, low + (high - low) / 2, high > 40 ? high - 40 : 0}) {
      for (std::uint64_t n = std::max(from, low) | 1; n <= high && n < from + 40; n += 2) {
        const T v = std::ldexp(static_cast<T>(n), -j);
        ties.push_back(v);
        ties.push_back(-v);
      }
    }
  }
  return ties;
}

// ---------------------------------------------------------------------------------

TEST(NumberTextReference, ReproducesTheRulesExamples) {
  EXPECT_EQ(referenceText(12345678.0f), " 1.234568E+07");
  EXPECT_EQ(referenceText(0.01234567f), " 1.234567E-02");
  EXPECT_EQ(referenceText(0.0123f), " .0123");
  EXPECT_EQ(referenceText(1E-07f), " .0000001");
  EXPECT_EQ(referenceText(1.5E-08f), " 1.5E-08");
  EXPECT_EQ(referenceText(1E+16), " 1D+16");
  EXPECT_EQ(referenceText(0.5), " .5");
  EXPECT_EQ(referenceText(9.9999996f), " 10");
  EXPECT_EQ(referenceText(0.0f), " 0");
  EXPECT_EQ(referenceText(-0.0), " 0");
  EXPECT_EQ(referenceText(-2.5f), "-2.5");
  EXPECT_EQ(referenceText(0.1), " .1");
  EXPECT_EQ(referenceText(std::numeric_limits<Single>::max()), " 3.402823E+38");
  EXPECT_EQ(referenceText(std::numeric_limits<Single>::denorm_min()), " 1.401298E-45");
  EXPECT_EQ(referenceText(std::numeric_limits<Double>::max()), " 1.797693134862316D+308");
  EXPECT_EQ(referenceText(std::numeric_limits<Double>::denorm_min()), " 4.940656458412465D-324");
  // 2^51 + 0.5 and 2^51 + 1.5 are exact ties at the 17th digit: to even, both ways.
  EXPECT_EQ(referenceText(2251799813685248.5), " 2251799813685248");
  EXPECT_EQ(referenceText(2251799813685249.5), " 2251799813685250");
}

TEST(NumberTextReference, ProgramAgreesOnTheRulesExamples) {
  for (Single v : {12345678.0f, 0.01234567f, 0.0123f, 1E-07f, 1.5E-08f, 9.9999996f})
    EXPECT_EQ(NumberText(v), referenceText(v)) << bitsOf(v);
  for (Double v : {1E+16, 0.5}) EXPECT_EQ(NumberText(v), referenceText(v)) << bitsOf(v);
}

TEST(NumberTextReference, SingleBoundaries) {
  std::vector<Single> values = boundaryValues<Single>(
      -46, 39, {"1000000", "1234567", "4999999", "9999999", "1999999", "9899999"},
      {"4", "49999", "5", "50001", "9", "95", "0"});
  const std::vector<Single> ties = exactTies<Single>();
  values.insert(values.end(), ties.begin(), ties.end());
  values = withoutRepeats(values);
  EXPECT_EQ(compareAll(values), "") << values.size() << " values";
  RecordProperty("values", static_cast<int>(values.size()));
}

TEST(NumberTextReference, DoubleBoundaries) {
  std::vector<Double> values =
      boundaryValues<Double>(-324, 308,
                             {"1000000000000000", "1234567890123456", "4503599627370495",
                              "9999999999999999", "1999999999999999"},
                             {"4", "49999999", "5", "50000001", "9", "0"});
  const std::vector<Double> ties = exactTies<Double>();
  values.insert(values.end(), ties.begin(), ties.end());
  values = withoutRepeats(values);
  EXPECT_EQ(compareAll(values), "") << values.size() << " values";
  RecordProperty("values", static_cast<int>(values.size()));
}

TEST(NumberTextReference, TenMillionRandomSingles) {
  EXPECT_EQ(compareAll(randomFinite<Single>(10'000'000, 1)), "");
}

TEST(NumberTextReference, OneMillionRandomDoubles) {
  EXPECT_EQ(compareAll(randomFinite<Double>(1'000'000, 2)), "");
}

// ---------------------------------------------------------------------------------
// A second opinion on the 16-digit expansion alone: the GNU C library's "%.15e" is
// exact with ties to even, so where the tests run on it the two agree digit for digit.

#if defined(__GLIBC__)

std::string printfDigits(Double magnitude) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);  // d.ddddddddddddddde[+-]X
  return std::string(1, buffer[0]) + std::string(buffer + 2, 15) + " e" +
         std::to_string(std::atoi(buffer + 18));
}

std::string programDigits(Double magnitude) {
  const SixteenDigits d = expandToSixteenDigits(magnitude);
  return std::string(d.digits.begin(), d.digits.end()) + " e" + std::to_string(d.exponent);
}

TEST(NumberTextReference, SixteenDigitsAgreeWithTheGnuCLibrary) {
  std::vector<Double> values = randomFinite<Double>(1'000'000, 3);
  const std::vector<Double> ties = exactTies<Double>();
  values.insert(values.end(), ties.begin(), ties.end());
  for (Single v : randomFinite<Single>(100'000, 4)) values.push_back(v);
  long mismatches = 0;
  for (Double v : values) {
    const Double magnitude = std::fabs(v);
    if (magnitude == 0) continue;
    const std::string expected = printfDigits(magnitude);
    const std::string actual = programDigits(magnitude);
    if (actual != expected && ++mismatches <= 10)
      ADD_FAILURE() << bitsOf(magnitude) << ": printf " << expected << ", program " << actual;
  }
  EXPECT_EQ(mismatches, 0) << values.size() << " values";
}

#endif

}  // namespace
}  // namespace mg
