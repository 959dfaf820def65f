// A natural number of a fixed number of 64-bit words, least significant first, for the
// number system's exact multi-word work. Every operation is exact; a result must fit in
// the words (the callers size them for their largest number).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "numbers/wide_int.h"

namespace mg::wide {

// The words above the number's top word are kept zero, and the operations work only
// up to it, so that small numbers in a large capacity stay cheap.
template <int Words>
class WideNatural {
 public:
  static constexpr int kBits = 64 * Words;

  constexpr WideNatural() = default;
  constexpr explicit WideNatural(std::uint64_t value) {
    words_[0] = value;
    size_ = value != 0 ? 1 : 0;
  }

  // The number whose words are given most significant first, as tables are written.
  static constexpr WideNatural fromMostSignificantFirst(std::span<const std::uint64_t> words) {
    WideNatural n;
    const int count = static_cast<int>(words.size());
    for (int i = 0; i < count; ++i) n.words_[i] = words[count - 1 - i];
    n.size_ = count;
    n.trim();
    return n;
  }

  // The number of words up to the top nonzero one.
  constexpr int size() const { return size_; }
  // Word i, zero beyond the top.
  constexpr std::uint64_t word(int i) const { return i < size_ ? words_[i] : 0; }
  constexpr bool bit(int i) const { return ((word(i / 64) >> (i % 64)) & 1) != 0; }
  constexpr void setBit(int i) {
    words_[i / 64] |= std::uint64_t{1} << (i % 64);
    if (i / 64 >= size_) size_ = i / 64 + 1;
  }
  constexpr bool isZero() const { return size_ == 0; }
  // The number of bits up to the top set one; zero for zero.
  constexpr int bitLength() const {
    return size_ == 0 ? 0 : 64 * size_ - std::countl_zero(words_[size_ - 1]);
  }
  // The 64 bits from bit `low` up, the bits below bit 0 read as zeros.
  constexpr std::uint64_t bitsFrom(int low) const {
    if (low <= -64) return 0;
    if (low < 0) return word(0) << -low;
    const int i = low / 64, shift = low % 64;
    if (shift == 0) return word(i);
    return (word(i) >> shift) | (word(i + 1) << (64 - shift));
  }
  // Whether any bit below bit `end` is set.
  constexpr bool anyBelow(int end) const {
    if (end <= 0) return false;
    const int whole = end / 64 < size_ ? end / 64 : size_;
    for (int i = 0; i < whole; ++i)
      if (words_[i] != 0) return true;
    return end % 64 != 0 && (word(end / 64) << (64 - end % 64)) != 0;
  }

  constexpr void multiply(std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const U128 product = wide::multiply(words_[i], factor);
      words_[i] = product.lo + carry;
      carry = product.hi + (words_[i] < carry ? 1 : 0);
    }
    if (carry != 0 && size_ < Words) words_[size_++] = carry;
    trim();
  }

  // *this /= divisor, rounded down; returns the remainder. The divisor is not zero.
  constexpr std::uint64_t divideBy(std::uint64_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const QuotientRemainder step = wide::divide({remainder, words_[i]}, divisor);
      words_[i] = step.quotient;
      remainder = step.remainder;
    }
    trim();
    return remainder;
  }

  // The bits shifted beyond the capacity are dropped.
  constexpr void shiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int wordShift = bits / 64, bitShift = bits % 64;
    const int top = size_ + wordShift < Words ? size_ + wordShift : Words - 1;
    for (int i = top; i >= 0; --i) {
      const std::uint64_t high = i >= wordShift ? word(i - wordShift) : 0;
      const std::uint64_t low = i > wordShift ? word(i - wordShift - 1) : 0;
      words_[i] = bitShift == 0 ? high : (high << bitShift) | (low >> (64 - bitShift));
    }
    size_ = top + 1;
    trim();
  }

  // -1, 0 or 1 as *this is less than, equal to or greater than other.
  constexpr int compare(const WideNatural& other) const {
    if (size_ != other.size_) return size_ < other.size_ ? -1 : 1;
    for (int i = size_ - 1; i >= 0; --i)
      if (words_[i] != other.words_[i]) return words_[i] < other.words_[i] ? -1 : 1;
    return 0;
  }

  // *this -= factor x other, which must not exceed *this.
  constexpr void subtractMultiple(const WideNatural& other, std::uint64_t factor) {
    std::uint64_t carry = 0, borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const U128 product = wide::multiply(other.word(i), factor);
      const std::uint64_t low = product.lo + carry;
      carry = product.hi + (low < carry ? 1 : 0);
      const std::uint64_t taken = low + borrow;
      // A taken that wrapped round to zero stands for 2^64: one more to take above.
      borrow = (taken < borrow || words_[i] < taken) ? 1 : 0;
      words_[i] -= taken;
    }
    trim();
  }
  // *this -= other, which must not exceed *this.
  constexpr void subtract(const WideNatural& other) { subtractMultiple(other, 1); }

  friend constexpr bool operator==(const WideNatural&, const WideNatural&) = default;

 private:
  constexpr void trim() {
    while (size_ > 0 && words_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint64_t, Words> words_{};
  int size_ = 0;
};

}  // namespace mg::wide
