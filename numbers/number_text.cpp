// Number text. The 16-digit expansion works on the exact value: |v| = m x 2^q is
// written as a fraction r / s of two big integers, scaled by a power of ten so that
// r / s lies in [1, 10); the digits come by long division, and the remainder against
// half the divisor decides the 16th digit. Only integer arithmetic is used, so every
// platform prints the same digits.
#include "numbers/number_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers/decimal_exponent.h"
#include "numbers/numerics.h"
#include "numbers/wide_natural.h"

namespace mg {
namespace {

// The largest number the expansion of a Double forms is m x 5^324 (806 bits), then
// shifted by at most 63 bits and multiplied by 10: 18 words leave room to spare.
using BigNumber = wide::WideNatural<18>;

void multiplyByPowerOfFive(BigNumber& n, int power) {
  constexpr std::uint64_t kFiveToThe27 = 7450580596923828125u;  // the largest in a word
  for (; power >= 27; power -= 27) n.multiply(kFiveToThe27);
  std::uint64_t rest = 1;
  while (power-- > 0) rest *= 5;
  n.multiply(rest);
}

// floor(r / s) for r < 10 s, leaving the remainder in r. The divisor's top word must
// have its top bit set: then the quotient of the leading words by that word plus one
// is at most one short of the digit.
std::uint32_t nextDigit(BigNumber& r, const BigNumber& s) {
  const int n = s.size();
  const std::uint64_t top = s.word(n - 1);
  // r < 10 s keeps r's word n below 10, so below the divisor and the quotient in a word.
  const std::uint64_t digit64 = top == ~std::uint64_t{0}
                                    ? r.word(n)
                                    : wide::divide({r.word(n), r.word(n - 1)}, top + 1).quotient;
  auto digit = static_cast<std::uint32_t>(digit64);
  r.subtractMultiple(s, digit);
  while (r.compare(s) >= 0) {
    r.subtractMultiple(s, 1);
    ++digit;
  }
  return digit;
}

// ---------------------------------------------------------------------------------
// Number text

// The significant digits of |v| and its decimal exponent.
struct Digits {
  std::string digits;  // without leading or trailing zeros; empty for zero
  int point = 0;       // |v| = d1.d2d3... x 10^point
};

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

// "E+07", "D-308": the letter, the sign and at least two digits.
std::string exponentText(char letter, int exponent) {
  std::string text{letter, exponent < 0 ? '-' : '+'};
  const int magnitude = std::abs(exponent);
  if (magnitude >= 100) text += static_cast<char>('0' + magnitude / 100);
  text += static_cast<char>('0' + magnitude / 10 % 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

std::string formatNumber(Double value, int precision, char exponentLetter) {
  // The sign and zero from the bit pattern, not from hardware comparisons, which
  // flush-to-zero would make read a subnormal as zero.
  const std::uint64_t bits = ext_detail::bitCast<std::uint64_t>(value);
  const std::uint64_t magnitudeBits = bits & ~(std::uint64_t{1} << 63);
  const bool negative = (bits >> 63) != 0 && magnitudeBits != 0 &&
                        magnitudeBits <= 0x7FF0000000000000u;  // not zero, not a NaN
  std::string text = negative ? "-" : " ";
  if (magnitudeBits == 0) return text + "0";
  const Double magnitude = ext_detail::bitCast<Double>(negative ? magnitudeBits : bits);

  const SixteenDigits sixteen = expandToSixteenDigits(magnitude);
  Digits d{std::string(sixteen.digits.begin(), sixteen.digits.end()), sixteen.exponent};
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
  return text + exponentText(exponentLetter, e + n - 1);
}

}  // namespace

SixteenDigits expandToSixteenDigits(Double magnitude) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int q = field == 0 ? -1074 : field - 1075;  // magnitude = m x 2^q

  // 10^k <= 2^top <= magnitude < 2^(top + 1) < 2 x 10^(k + 1): k is the decimal
  // exponent or one short of it.
  const int top = q + 63 - std::countl_zero(m);
  int k = floorLog10OfPowerOfTwo(top);

  // r / s = magnitude / 10^k = m x 5^-k x 2^(q - k).
  BigNumber r(m);
  BigNumber s(1);
  if (k < 0) {
    multiplyByPowerOfFive(r, -k);
  } else {
    multiplyByPowerOfFive(s, k);
  }
  if (q >= k) {
    r.shiftLeft(q - k);
  } else {
    s.shiftLeft(k - q);
  }
  BigNumber tenS = s;
  tenS.multiply(10);
  if (r.compare(tenS) >= 0) {
    s = tenS;
    ++k;
  }

  // The same shift of both keeps r / s and lets nextDigit estimate from the top words.
  const int normalise = std::countl_zero(s.word(s.size() - 1));
  r.shiftLeft(normalise);
  s.shiftLeft(normalise);

  SixteenDigits result;
  result.exponent = k;
  for (int i = 0; i < 16; ++i) {
    if (i > 0) r.multiply(10);
    result.digits[i] = static_cast<char>('0' + nextDigit(r, s));
  }

  // The rest, r / s of a unit in the 16th place, against one half; ties to even.
  r.shiftLeft(1);
  const int half = r.compare(s);
  if (half > 0 || (half == 0 && (result.digits[15] - '0') % 2 == 1)) {
    int i = 15;
    while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
    if (i >= 0) {
      ++result.digits[i];
    } else {
      result.digits[0] = '1';
      ++result.exponent;
    }
  }
  return result;
}

// The Single widened in software: a hardware conversion flushes a subnormal to zero
// under flush-to-zero.
std::string NumberText(Single value) { return formatNumber(Ext(value).nearestDouble(), 7, 'E'); }
std::string NumberText(Double value) { return formatNumber(value, 16, 'D'); }

}  // namespace mg
