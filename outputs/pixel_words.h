// Rows of one-byte pixels read eight pixels at a time, as one word.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace mg {

// Eight pixels from `p` as one word, the first pixel in its lowest byte.
inline std::uint64_t eightPixels(const std::uint8_t* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// A word of eight pixels of `value`.
constexpr std::uint64_t eightOf(std::uint8_t value) { return value * 0x0101010101010101u; }

}  // namespace mg
