// FNV-1a over 64 bits: a hash simple enough to write out here, so that a committed
// value means the same bytes on every platform and with every standard library.
#pragma once

#include <cstdint>
#include <string_view>

namespace mg::test {

class Fnv1a {
 public:
  // The low `bytes` bytes of `v`, the lowest first.
  void add(std::uint64_t v, int bytes = 8) {
    for (int i = 0; i < bytes; ++i) addByte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void addBytes(std::string_view bytes) {
    for (const char c : bytes) addByte(static_cast<std::uint8_t>(c));
  }
  std::uint64_t value() const { return h_; }

 private:
  void addByte(std::uint8_t byte) { h_ = (h_ ^ byte) * 0x100000001B3u; }

  std::uint64_t h_ = 0xCBF29CE484222325u;
};

}  // namespace mg::test
