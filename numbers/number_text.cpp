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

namespace mg {
namespace {

// A nonnegative integer in 32-bit words, least significant first. The largest number
// the expansion of a Double forms is m x 5^324 (806 bits), then shifted by at most 31
// bits and multiplied by 10: 36 words leave room to spare.
class BigNumber {
 public:
  explicit BigNumber(std::uint64_t value) {
    words_[0] = static_cast<std::uint32_t>(value);
    words_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = words_[1] != 0 ? 2 : (words_[0] != 0 ? 1 : 0);
  }

  int size() const { return size_; }
  // Word i, zero beyond the number's top.
  std::uint32_t word(int i) const { return i < size_ ? words_[i] : 0; }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{words_[i]} * factor + carry;
      words_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiplyByPowerOfFive(int n) {
    constexpr std::uint32_t kFiveToThe13 = 1220703125;  // the largest power of 5 in a word
    for (; n >= 13; n -= 13) multiply(kFiveToThe13);
    std::uint32_t rest = 1;
    while (n-- > 0) rest *= 5;
    multiply(rest);
  }

  void shiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int wordShift = bits / 32;
    const int bitShift = bits % 32;
    words_[size_ + wordShift] = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t moved = std::uint64_t{words_[i]} << bitShift;
      words_[i + wordShift + 1] |= static_cast<std::uint32_t>(moved >> 32);
      words_[i + wordShift] = static_cast<std::uint32_t>(moved);
    }
    for (int i = 0; i < wordShift; ++i) words_[i] = 0;
    size_ += wordShift + 1;
    trim();
  }

  // -1, 0 or 1 as *this is less than, equal to or greater than other.
  int compare(const BigNumber& other) const {
    if (size_ != other.size_) return size_ < other.size_ ? -1 : 1;
    for (int i = size_ - 1; i >= 0; --i)
      if (words_[i] != other.words_[i]) return words_[i] < other.words_[i] ? -1 : 1;
    return 0;
  }

  // *this -= factor x other, which must not exceed *this.
  void subtractMultiple(const BigNumber& other, std::uint32_t factor) {
    std::uint64_t carry = 0;
    std::uint32_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{factor} * other.word(i) + carry;
      carry = product >> 32;
      const std::uint64_t taken = (product & 0xFFFFFFFFu) + borrow;
      borrow = words_[i] < taken ? 1 : 0;
      words_[i] = static_cast<std::uint32_t>(words_[i] - taken);
    }
    trim();
  }

 private:
  void trim() {
    while (size_ > 0 && words_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, 36> words_{};
  int size_ = 0;
};

// floor(r / s) for r < 10 s, leaving the remainder in r. The divisor's top word must
// have its top bit set: then the quotient of the leading words by that word plus one
// is at most one short of the digit.
std::uint32_t nextDigit(BigNumber& r, const BigNumber& s) {
  const int n = s.size();
  const std::uint64_t leading = (std::uint64_t{r.word(n)} << 32) | r.word(n - 1);
  auto digit = static_cast<std::uint32_t>(leading / (std::uint64_t{s.word(n - 1)} + 1));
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
    r.multiplyByPowerOfFive(-k);
  } else {
    s.multiplyByPowerOfFive(k);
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
