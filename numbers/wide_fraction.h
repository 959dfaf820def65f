// A fraction in [0, 1) of a fixed number of 64-bit words, least significant first: the
// value is the integer of the words over 2^(64 Words), and "unit" below is 2^(-64 Words),
// the weight of the last word's lowest bit. The number system's fixed-point work (the
// trigonometry's series) is done in it.
//
// Every operation keeps the width: sums and differences are taken modulo 1, products
// and quotients are truncated (below the exact value by less than one unit), and bits
// shifted beyond either end are dropped. All of it is exact integer arithmetic on the
// wide integer operations, so every platform gives the same words.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "numbers/compiler_hints.h"
#include "numbers/wide_int.h"

#if defined(__SIZEOF_INT128__) && !defined(MATHGALLERY_NO_INT128)
#define MATHGALLERY_FRACTION_INT128 1
#else
#define MATHGALLERY_FRACTION_INT128 0
#endif

namespace mg::wide {

template <int Words>
class WideFraction {
  static_assert(Words >= 1);

 public:
  static constexpr int kWords = Words;

  constexpr WideFraction() = default;

  // The fraction whose words are given most significant first, as tables are written:
  // words beyond the width are dropped (the table truncated), missing ones are zero.
  static constexpr WideFraction fromMostSignificantFirst(std::span<const std::uint64_t> words) {
    WideFraction f;
    const int count =
        static_cast<int>(words.size()) < Words ? static_cast<int>(words.size()) : Words;
    for (int i = 0; i < count; ++i) f.words_[Words - 1 - i] = words[i];
    return f;
  }
  // 1/2.
  static constexpr WideFraction half() {
    WideFraction f;
    f.words_[Words - 1] = std::uint64_t{1} << 63;
    return f;
  }
  // 1 - 1 unit, the largest fraction.
  static constexpr WideFraction largest() {
    WideFraction f;
    f.words_.fill(~std::uint64_t{0});
    return f;
  }

  constexpr std::uint64_t word(int i) const { return words_[i]; }
  constexpr void setWord(int i, std::uint64_t value) { words_[i] = value; }

  constexpr bool isZero() const {
    for (std::uint64_t w : words_)
      if (w != 0) return false;
    return true;
  }
  // Whether the fraction is at least 1/2: its top bit.
  constexpr bool atLeastHalf() const { return (words_[Words - 1] >> 63) != 0; }
  // The number of bits of the integer of the words up to its top set one; zero for zero.
  constexpr int bitLength() const {
    for (int i = Words - 1; i >= 0; --i)
      if (words_[i] != 0) return 64 * i + 64 - std::countl_zero(words_[i]);
    return 0;
  }
  // Whether the fraction is more than `units` units.
  constexpr bool exceedsUnits(std::uint64_t units) const {
    for (int i = 1; i < Words; ++i)
      if (words_[i] != 0) return true;
    return words_[0] > units;
  }
  // -1, 0 or 1 as *this is less than, equal to or greater than other.
  constexpr int compare(const WideFraction& other) const {
    for (int i = Words - 1; i >= 0; --i)
      if (words_[i] != other.words_[i]) return words_[i] < other.words_[i] ? -1 : 1;
    return 0;
  }

  // The fraction cut to its top M words (truncated).
  template <int M>
  constexpr WideFraction<M> top() const {
    static_assert(M <= Words);
    WideFraction<M> t;
    for (int i = 0; i < M; ++i) t.words_[i] = words_[i + Words - M];
    return t;
  }
  // The same fraction in M >= Words words.
  template <int M>
  constexpr WideFraction<M> widened() const {
    static_assert(M >= Words);
    WideFraction<M> w;
    for (int i = 0; i < Words; ++i) w.words_[i + M - Words] = words_[i];
    return w;
  }
  // The M words of the integer of the words from its bit `lowest` (>= 0) up, the bits
  // above the top read as zeros.
  template <int M>
  constexpr WideFraction<M> wordsFrom(int lowest) const {
    WideFraction<M> d;
    const int wordShift = lowest / 64, bitShift = lowest % 64;
    for (int i = 0; i < M; ++i) {
      const int at = i + wordShift;
      if (at < Words) d.words_[i] = words_[at] >> bitShift;
      if (bitShift != 0 && at + 1 < Words) d.words_[i] |= words_[at + 1] << (64 - bitShift);
    }
    return d;
  }

  // a - b modulo 1.
  MATHGALLERY_ALWAYS_INLINE inline friend constexpr WideFraction operator-(const WideFraction& a,
                                                                           const WideFraction& b) {
    WideFraction d;
    std::uint64_t borrow = 0;
    for (int i = 0; i < Words; ++i) {
      const std::uint64_t step = a.words_[i] - b.words_[i];
      d.words_[i] = step - borrow;
      borrow = static_cast<std::uint64_t>(a.words_[i] < b.words_[i]) |
               static_cast<std::uint64_t>(step < borrow);
    }
    return d;
  }
  // 1 - a modulo 1 (zero stays zero).
  MATHGALLERY_ALWAYS_INLINE inline friend constexpr WideFraction operator-(const WideFraction& a) {
    WideFraction d;
    std::uint64_t carry = 1;
    for (int i = 0; i < Words; ++i) {
      d.words_[i] = ~a.words_[i] + carry;
      carry = carry & static_cast<std::uint64_t>(d.words_[i] == 0);
    }
    return d;
  }

  // The exact product, in twice the words.
  friend constexpr WideFraction<2 * Words> exactProduct(const WideFraction& a,
                                                        const WideFraction& b) {
    WideFraction<2 * Words> p;
    for (int i = 0; i < Words; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; j < Words; ++j) {
        const U128 w = wide::multiply(a.words_[i], b.words_[j]);
        const std::uint64_t low = w.lo + carry;
        const std::uint64_t high = w.hi + static_cast<std::uint64_t>(low < w.lo);  // no overflow
        const std::uint64_t sum = p.words_[i + j] + low;
        carry = high + static_cast<std::uint64_t>(sum < low);
        p.words_[i + j] = sum;
      }
      p.words_[i + Words] = carry;
    }
    return p;
  }
  // a * b truncated: below the exact product by less than one unit.
  MATHGALLERY_ALWAYS_INLINE inline friend constexpr WideFraction operator*(const WideFraction& a,
                                                                           const WideFraction& b) {
    if constexpr (Words == 2) {
      return twoWordProduct(a, b);
    } else {
      return exactProduct(a, b).template top<Words>();
    }
  }

  // a / 2^bits, truncated.
  MATHGALLERY_ALWAYS_INLINE inline friend constexpr WideFraction operator>>(const WideFraction& a,
                                                                            int bits) {
    WideFraction d;
    const int wordShift = bits / 64, bitShift = bits % 64;
    for (int i = 0; i + wordShift < Words; ++i) {
      d.words_[i] = a.words_[i + wordShift] >> bitShift;
      if (bitShift != 0 && i + wordShift + 1 < Words)
        d.words_[i] |= a.words_[i + wordShift + 1] << (64 - bitShift);
    }
    return d;
  }
  // a * 2^bits modulo 1.
  MATHGALLERY_ALWAYS_INLINE inline friend constexpr WideFraction operator<<(const WideFraction& a,
                                                                            int bits) {
    WideFraction d;
    const int wordShift = bits / 64, bitShift = bits % 64;
    for (int i = Words - 1; i >= wordShift; --i) {
      d.words_[i] = a.words_[i - wordShift] << bitShift;
      if (bitShift != 0 && i - wordShift >= 1)
        d.words_[i] |= a.words_[i - wordShift - 1] >> (64 - bitShift);
    }
    return d;
  }

  // dividend / divisor truncated, for a divisor of at least 1/2 above the dividend (so
  // that the quotient is a fraction); the dividend has twice the words, whose lower half
  // the quotient needs for its full width. Long division in 64-bit digits: each digit is
  // estimated from the remainder's top two digits and the divisor's top one, corrected
  // by the divisor's second digit (after which it is at most one too large), and the
  // divisor added back once when it was.
  static constexpr WideFraction quotient(WideFraction<2 * Words> dividend,
                                         const WideFraction& divisor) {
    static_assert(Words >= 2);
    std::array<std::uint64_t, 2 * Words>& u = dividend.words_;
    const std::array<std::uint64_t, Words>& v = divisor.words_;
    WideFraction q;
    for (int j = Words - 1; j >= 0; --j) {
      std::uint64_t digit = 0;
      std::uint64_t rest = 0;
      bool restOverflows = false;
      if (u[j + Words] >= v[Words - 1]) {
        digit = ~std::uint64_t{0};
        rest = u[j + Words - 1] + v[Words - 1];
        restOverflows = rest < v[Words - 1];
      } else {
        const QuotientRemainder d = wide::divide({u[j + Words], u[j + Words - 1]}, v[Words - 1]);
        digit = d.quotient;
        rest = d.remainder;
      }
      while (!restOverflows) {
        const U128 guess = wide::multiply(digit, v[Words - 2]);
        if (guess.hi < rest || (guess.hi == rest && guess.lo <= u[j + Words - 2])) break;
        --digit;
        rest += v[Words - 1];
        restOverflows = rest < v[Words - 1];
      }
      // Subtract digit x divisor from the remainder's Words + 1 top digits.
      std::uint64_t carry = 0, borrow = 0;
      for (int i = 0; i <= Words; ++i) {
        std::uint64_t product = carry;
        if (i < Words) {
          const U128 w = wide::multiply(digit, v[i]);
          product = w.lo + carry;
          carry = w.hi + static_cast<std::uint64_t>(product < w.lo);
        }
        const std::uint64_t before = u[i + j];
        const std::uint64_t step = before - product;
        u[i + j] = step - borrow;
        borrow = static_cast<std::uint64_t>(before < product) |
                 static_cast<std::uint64_t>(step < borrow);
      }
      if (borrow != 0) {  // one too large: add the divisor back
        --digit;
        std::uint64_t add = 0;
        for (int i = 0; i < Words; ++i) {
          const std::uint64_t sum = u[i + j] + v[i];
          const std::uint64_t withCarry = sum + add;
          add =
              static_cast<std::uint64_t>(sum < v[i]) | static_cast<std::uint64_t>(withCarry < add);
          u[i + j] = withCarry;
        }
        u[j + Words] += add;
      }
      q.words_[j] = digit;
    }
    return q;
  }

  friend constexpr bool operator==(const WideFraction&, const WideFraction&) = default;

 private:
  template <int>
  friend class WideFraction;

  // The truncated product of two words written out: the trigonometry's fast evaluation
  // spends most of its time here. Word 1 of the exact product counts only for its carries
  // into word 2.
  MATHGALLERY_ALWAYS_INLINE inline static constexpr WideFraction twoWordProduct(
      const WideFraction& a, const WideFraction& b) {
    const U128 p00 = wide::multiply(a.words_[0], b.words_[0]);
    const U128 p01 = wide::multiply(a.words_[0], b.words_[1]);
    const U128 p10 = wide::multiply(a.words_[1], b.words_[0]);
    const U128 p11 = wide::multiply(a.words_[1], b.words_[1]);
    WideFraction p;
#if MATHGALLERY_FRACTION_INT128
    // The same sums, as the compiler's add-with-carry chains.
    __extension__ typedef unsigned __int128 Sum;
    const Sum word1 = static_cast<Sum>(p00.hi) + p01.lo + p10.lo;
    const Sum top = ((static_cast<Sum>(p11.hi) << 64) | p11.lo) + p01.hi + p10.hi +
                    static_cast<std::uint64_t>(word1 >> 64);
    p.words_ = {static_cast<std::uint64_t>(top), static_cast<std::uint64_t>(top >> 64)};
#else
    std::uint64_t word1 = p00.hi + p01.lo;
    std::uint64_t carry = word1 < p01.lo;
    word1 += p10.lo;
    carry += word1 < p10.lo;
    std::uint64_t word2 = p11.lo + p01.hi;
    std::uint64_t carry2 = word2 < p01.hi;
    word2 += p10.hi;
    carry2 += word2 < p10.hi;
    word2 += carry;
    carry2 += word2 < carry;
    p.words_ = {word2, p11.hi + carry2};
#endif
    return p;
  }

  std::array<std::uint64_t, Words> words_{};
};

}  // namespace mg::wide

