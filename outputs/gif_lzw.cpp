#include "outputs/gif_lzw.h"

#include <algorithm>
#include <bit>

#include "outputs/pixel_words.h"

namespace mg::gif {
namespace {

// The table holds codes up to 4095; giflib sends a clear code once the next free
// code reaches 4095, so 4095 itself is never given.
constexpr unsigned kTableFull = 4095;
constexpr std::size_t kCodes = 4096;
constexpr std::size_t kMaxBlock = 255;

// Codes of varying width into bytes, the first code in the lowest bits, into
// `bytes`, which has room for every byte and eight more: four bytes are stored at a
// time, without a check.
class BitPacker {
 public:
  explicit BitPacker(std::uint8_t* bytes) : start_(bytes), out_(bytes) {}

  void put(unsigned code, unsigned width) {
    bits_ |= std::uint64_t{code} << count_;
    count_ += width;
    if (count_ < 32) return;
    const auto word = static_cast<std::uint32_t>(bits_);
    for (int k = 0; k < 4; ++k) out_[k] = static_cast<std::uint8_t>(word >> (8 * k));
    out_ += 4;
    bits_ >>= 32;
    count_ -= 32;
  }

  // The last bits, the last byte filled up with zeros; returns the count of bytes.
  std::size_t finish() {
    for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0, bits_ >>= 8)
      *out_++ = static_cast<std::uint8_t>(bits_);
    return static_cast<std::size_t>(out_ - start_);
  }

 private:
  std::uint8_t* start_;
  std::uint8_t* out_;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
};

void packIntoBlocks(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& blocks) {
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

// How many of the pixels from `pixel` up to `end` are `value`, eight at a time.
std::size_t runOf(std::uint8_t value, const std::uint8_t* pixel, const std::uint8_t* end) {
  const std::uint8_t* p = pixel;
  for (; end - p >= 8; p += 8) {
    const std::uint64_t others = eightPixels(p) ^ eightOf(value);
    if (others != 0) return static_cast<std::size_t>(p - pixel) + std::countr_zero(others) / 8;
  }
  while (p != end && *p == value) ++p;
  return static_cast<std::size_t>(p - pixel);
}

// Every pixel's low `bits` bits, as giflib takes them: `pixels` itself when no pixel
// has more, else the pixels cut down into `store`.
std::span<const std::uint8_t> lowBits(std::span<const std::uint8_t> pixels, unsigned bits,
                                      std::vector<std::uint8_t>& store) {
  const unsigned mask = (1u << bits) - 1;
  // A plain loop of bytes, which the compiler takes many pixels at a time.
  std::uint8_t all = 0;
  for (const std::uint8_t pixel : pixels) all = static_cast<std::uint8_t>(all | pixel);
  if ((all & ~mask) == 0) return pixels;
  store.resize(pixels.size());
  std::ranges::transform(pixels, store.begin(), [mask](std::uint8_t pixel) {
    return static_cast<std::uint8_t>(pixel & mask);
  });
  return store;
}

}  // namespace

void LzwEncoder::encode(std::span<const std::uint8_t> pixels, int codeSize,
                        std::vector<std::uint8_t>& blocks) {
  const std::span<const std::uint8_t> values =
      lowBits(pixels, static_cast<unsigned>(codeSize), masked_);
  // Room for the most codes the pixels can make, of 12 bits at most: a code per
  // pixel, a clear code every few thousand, the first clear code and the end code.
  const std::size_t most = values.size() + values.size() / 1024 + 3;
  const std::size_t room = most * 3 / 2 + 8;
  if (packedRoom_ < room) {
    packed_ = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    packedRoom_ = room;
  }
  switch (codeSize) {
    case 2:
      encodeAt<2>(values);
      break;
    case 3:
      encodeAt<3>(values);
      break;
    case 4:
      encodeAt<4>(values);
      break;
    case 5:
      encodeAt<5>(values);
      break;
    case 6:
      encodeAt<6>(values);
      break;
    case 7:
      encodeAt<7>(values);
      break;
    default:
      encodeAt<8>(values);
      break;
  }
  packIntoBlocks(std::span(packed_.get(), packedSize_), blocks);
}

template <unsigned kShift>
void LzwEncoder::encodeAt(std::span<const std::uint8_t> values) {
  constexpr unsigned shift = kShift;
  constexpr unsigned clearCode = 1u << shift;
  constexpr unsigned endCode = clearCode + 1;
  // A row of the table per code, an entry per pixel value: the row of the code that
  // follows, so that going along a string needs no multiplication.
  constexpr std::size_t rowWidth = clearCode;
  next_.resize(kCodes * rowWidth);
  runCode_.resize(kCodes * rowWidth);
  runLength_.resize(kCodes);
  std::uint32_t* const next = next_.data();
  BitPacker out(packed_.get());
  unsigned nextCode = 0, width = 0, limit = 0;
  auto restart = [&] {
    nextCode = endCode + 1;
    width = shift + 1;
    limit = 1u << width;
    std::fill_n(next, clearCode * rowWidth, std::uint32_t{0});  // the rows of single pixels
    for (unsigned single = 0; single < clearCode; ++single) {
      longestRun_[single] = 1;
      runCode_[single * kCodes + 1] = static_cast<std::uint16_t>(single);
      runLength_[single] = 1;
    }
  };
  // Code nextCode is `code` and `value`: a longer run of `value` when `code` is the
  // longest run of it so far.
  auto noteRun = [&](unsigned code, unsigned value) {
    const unsigned length = runLength_[code];
    // Only codes up to the longest run of `value` are its runs; beyond, the table
    // may still hold codes from before a clear.
    const bool longer =
        length != 0 && length == longestRun_[value] && runCode_[value * kCodes + length] == code;
    runLength_[nextCode] = static_cast<std::uint16_t>(longer ? length + 1 : 0);
    if (!longer) return;
    longestRun_[value] = static_cast<std::uint16_t>(length + 1);
    runCode_[value * kCodes + length + 1] = static_cast<std::uint16_t>(nextCode);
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
    unsigned value = *pixel++;  // the first pixel of a string
    std::uint32_t row = 0;
    for (;;) {
      // A string that starts with a run takes the run's longest code at once.
      const unsigned longest = longestRun_[value];
      const std::size_t run = runOf(static_cast<std::uint8_t>(value), pixel,
                                    pixel + std::min<std::ptrdiff_t>(end - pixel, longest - 1));
      row = std::uint32_t{runCode_[value * kCodes + 1 + run]} << shift;
      pixel = longestString(next, row, pixel + run, end);
      if (pixel == end) break;
      const unsigned code = row >> shift;
      value = *pixel++;
      send(code);
      if (nextCode >= kTableFull) {
        send(clearCode);
        restart();
      } else {
        const std::uint32_t newRow = nextCode << shift;
        next[row + value] = newRow;
        std::fill_n(next + newRow, rowWidth, std::uint32_t{0});
        noteRun(code, value);
        ++nextCode;
      }
    }
    send(row >> shift);
  }
  send(endCode);
  packedSize_ = out.finish();
}

}  // namespace mg::gif
