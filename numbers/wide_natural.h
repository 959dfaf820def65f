// A natural number of a fixed number of 64-bit words, least significant first, for the
// number system's exact multi-word work. Every operation is exact; a result must fit in
// the words (the callers size them for their largest number).
#pragma once

#include <array>
#include <cstdint>

#include "numbers/wide_int.h"

namespace mg::wide {

template <int Words>
class WideNatural {
 public:
  static constexpr int kBits = 64 * Words;

  constexpr WideNatural() = default;
  constexpr explicit WideNatural(std::uint64_t value) { words_[0] = value; }

  // Word i, zero beyond the top.
  constexpr std::uint64_t word(int i) const { return i < Words ? words_[i] : 0; }
  constexpr bool bit(int i) const { return ((words_[i / 64] >> (i % 64)) & 1) != 0; }
  constexpr void setBit(int i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }
  constexpr bool isZero() const {
    for (const std::uint64_t w : words_)
      if (w != 0) return false;
    return true;
  }

  constexpr void multiply(std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint64_t& w : words_) {
      const U128 product = wide::multiply(w, factor);
      w = product.lo + carry;
      carry = product.hi + (w < carry ? 1 : 0);
    }
  }

  constexpr void shiftLeft(int bits) {
    const int wordShift = bits / 64, bitShift = bits % 64;
    for (int i = Words - 1; i >= 0; --i) {
      const std::uint64_t high = i >= wordShift ? words_[i - wordShift] : 0;
      const std::uint64_t low = i > wordShift ? words_[i - wordShift - 1] : 0;
      words_[i] = bitShift == 0 ? high : (high << bitShift) | (low >> (64 - bitShift));
    }
  }

  // -1, 0 or 1 as *this is less than, equal to or greater than other.
  constexpr int compare(const WideNatural& other) const {
    for (int i = Words - 1; i >= 0; --i)
      if (words_[i] != other.words_[i]) return words_[i] < other.words_[i] ? -1 : 1;
    return 0;
  }

  // *this -= other, which must not exceed *this.
  constexpr void subtract(const WideNatural& other) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < Words; ++i) {
      const std::uint64_t taken = other.words_[i] + borrow;
      borrow = (taken < borrow || words_[i] < taken) ? 1 : 0;
      words_[i] -= taken;
    }
  }

  friend constexpr bool operator==(const WideNatural&, const WideNatural&) = default;

 private:
  std::array<std::uint64_t, Words> words_{};
};

}  // namespace mg::wide
