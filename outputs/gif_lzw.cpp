#include "outputs/gif_lzw.h"

#include <algorithm>
#include <cstring>

namespace mg::gif {
namespace {

// The table holds codes up to 4095; giflib sends a clear code once the next free
// code reaches 4095, so 4095 itself is never given.
constexpr unsigned kTableFull = 4095;
constexpr std::size_t kCodes = 4096;
constexpr std::size_t kMaxBlock = 255;

// Codes of varying width into bytes, the first code in the lowest bits.
class BitPacker {
 public:
  explicit BitPacker(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  void put(unsigned code, unsigned width) {
    bits_ |= std::uint64_t{code} << count_;
    count_ += width;
    for (; count_ >= 8; count_ -= 8, bits_ >>= 8)
      bytes_.push_back(static_cast<std::uint8_t>(bits_));
  }

  // The last bits, in a byte of their own.
  void flush() {
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ = 0;
    count_ = 0;
  }

 private:
  std::vector<std::uint8_t>& bytes_;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
};

void packIntoBlocks(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& blocks) {
  blocks.clear();
  blocks.reserve(bytes.size() + bytes.size() / kMaxBlock + 1);
  for (std::size_t at = 0; at < bytes.size(); at += kMaxBlock) {
    const std::size_t length = std::min(kMaxBlock, bytes.size() - at);
    blocks.push_back(static_cast<std::uint8_t>(length));
    blocks.insert(blocks.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
}

// Follows the table from the string of row `row` along the pixels from `pixel`
// while it holds the string so far; returns the first pixel the string cannot take,
// or `end`. A function of its own, so that the loop every pixel goes through keeps
// all it needs in registers.
[[gnu::noinline]] const std::uint8_t* longestString(const std::uint32_t* next, std::uint32_t& row,
                                                    const std::uint8_t* pixel,
                                                    const std::uint8_t* end) {
  std::size_t string = row;
  // Four pixels to a turn, the end looked at once for them.
  auto step = [&](std::size_t at) {
    const std::uint32_t following = next[string + pixel[at]];
    if (following != 0) string = following;
    return following != 0;
  };
  for (; end - pixel >= 4; pixel += 4) {
    if (!step(0)) break;
    if (!step(1)) {
      pixel += 1;
      break;
    }
    if (!step(2)) {
      pixel += 2;
      break;
    }
    if (!step(3)) {
      pixel += 3;
      break;
    }
  }
  for (; pixel != end && step(0); ++pixel) {
  }
  row = static_cast<std::uint32_t>(string);
  return pixel;
}

// Every pixel's low `bits` bits, as giflib takes them: `pixels` itself when no pixel
// has more, else the pixels cut down into `store`.
std::span<const std::uint8_t> lowBits(std::span<const std::uint8_t> pixels, unsigned bits,
                                      std::vector<std::uint8_t>& store) {
  const unsigned mask = (1u << bits) - 1;
  // Eight pixels at a time, as one word.
  std::uint64_t all = 0;
  std::size_t at = 0;
  for (; at + 8 <= pixels.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, pixels.data() + at, sizeof word);
    all |= word;
  }
  for (; at < pixels.size(); ++at) all |= pixels[at];
  if ((all & ~(mask * 0x0101010101010101u)) == 0) return pixels;
  store.resize(pixels.size());
  std::ranges::transform(pixels, store.begin(), [mask](std::uint8_t pixel) {
    return static_cast<std::uint8_t>(pixel & mask);
  });
  return store;
}

}  // namespace

void LzwEncoder::encode(std::span<const std::uint8_t> pixels, int codeSize,
                        std::vector<std::uint8_t>& blocks) {
  const unsigned shift = static_cast<unsigned>(codeSize);
  const unsigned clearCode = 1u << shift;
  const unsigned endCode = clearCode + 1;
  // A row of the table per code, an entry per pixel value: the row of the code that
  // follows, so that going along a string needs no multiplication.
  const std::size_t rowWidth = clearCode;
  next_.resize(kCodes * rowWidth);
  std::uint32_t* const next = next_.data();
  const std::span<const std::uint8_t> values = lowBits(pixels, shift, masked_);
  packed_.clear();
  BitPacker out(packed_);

  unsigned nextCode = 0, width = 0, limit = 0;
  auto restart = [&] {
    nextCode = endCode + 1;
    width = shift + 1;
    limit = 1u << width;
    std::fill_n(next, clearCode * rowWidth, std::uint32_t{0});  // the rows of single pixels
  };
  // The code size grows once the next free code no longer fits: checked after each
  // code is sent, before the code it makes is entered, as giflib does.
  auto send = [&](unsigned code) {
    out.put(code, width);
    if (nextCode >= limit) limit = 1u << ++width;
  };

  restart();
  send(clearCode);
  if (!values.empty()) {
    const std::uint8_t* pixel = values.data();
    const std::uint8_t* const end = pixel + values.size();
    std::uint32_t row = std::uint32_t{*pixel++} << shift;
    while ((pixel = longestString(next, row, pixel, end)) != end) {
      const unsigned value = *pixel++;
      send(row >> shift);
      if (nextCode >= kTableFull) {
        send(clearCode);
        restart();
      } else {
        const std::uint32_t newRow = nextCode << shift;
        next[row + value] = newRow;
        std::fill_n(next + newRow, rowWidth, std::uint32_t{0});
        ++nextCode;
      }
      row = value << shift;
    }
    send(row >> shift);
  }
  send(endCode);
  out.flush();
  packIntoBlocks(packed_, blocks);
}

}  // namespace mg::gif
