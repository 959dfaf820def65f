#include "outputs/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "outputs/pixel_words.h"

namespace mg::gif {
namespace {

// The table holds codes up to 4095; giflib sends a clear code once the next free
// code reaches 4095, so 4095 itself is never given.
constexpr unsigned kTableFull = 4095;
constexpr std::size_t kCodes = 4096;
constexpr std::size_t kMaxBlock = 255;
// The room for the chains' codes between two clear codes: a chain of n codes has
// taken at most 4n in all as it moved from room for eight to twice its room, and the
// table has 4096.
constexpr std::size_t kChainRoom = 4 * kCodes;

// Codes of varying width into bytes, the first code in the lowest bits, into
// `bytes`, which has room for every byte and eight more: eight bytes are stored at a
// time, without a check.
class BitPacker {
 public:
  explicit BitPacker(std::uint8_t* bytes) : start_(bytes), out_(bytes) {}

  // Without a branch: the whole bits are stored as a word each time, and the pen
  // moves on by the bytes they fill.
  void put(unsigned code, unsigned width) {
    bits_ |= std::uint64_t{code} << count_;
    count_ += width;
    std::uint64_t word = bits_;
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out_, &word, sizeof word);
    out_ += count_ / 8;
    bits_ >>= count_ & ~7u;
    count_ %= 8;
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

// How many of the pixels from `pixel` are `value`, up to `most` of them and not
// beyond `end`: eight at a time, so that a short run costs one comparison, and one
// test of both ends of the run, so that the branch follows how many words it took.
std::size_t runOf(std::uint8_t value, const std::uint8_t* pixel, std::size_t most,
                  const std::uint8_t* end) {
  const std::uint64_t eight = eightOf(value);
  const std::uint8_t* p = pixel;
  for (; end - p >= 8; p += 8) {
    const std::uint64_t others = eightPixels(p) ^ eight;
    const auto same = static_cast<std::size_t>(std::countr_zero(others) / 8);
    const auto run = static_cast<std::size_t>(p - pixel);
    if ((same < 8) | (run + 8 >= most)) return std::min(most, run + same);
  }
  while (p != end && *p == value && static_cast<std::size_t>(p - pixel) < most) ++p;
  return static_cast<std::size_t>(p - pixel);
}

// Every pixel cut down to its low `bits` bits into `store`, as giflib takes them.
std::span<const std::uint8_t> lowBits(std::span<const std::uint8_t> pixels, unsigned bits,
                                      std::vector<std::uint8_t>& store) {
  const unsigned mask = (1u << bits) - 1;
  store.resize(pixels.size());
  std::ranges::transform(pixels, store.begin(), [mask](std::uint8_t pixel) {
    return static_cast<std::uint8_t>(pixel & mask);
  });
  return store;
}

}  // namespace

void LzwEncoder::encode(std::span<const std::uint8_t> pixels, int codeSize,
                        std::vector<std::uint8_t>& blocks) {
  // Room for the most codes the pixels can make, of 12 bits at most: a code per
  // pixel, a clear code every few thousand, the first clear code and the end code.
  const std::size_t most = pixels.size() + pixels.size() / 1024 + 3;
  const std::size_t room = most * 3 / 2 + 8;
  if (packedRoom_ < room) {
    packed_ = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    packedRoom_ = room;
  }
  // The pixels of a frame fit its code size; the compression finds a pixel that
  // does not as it reads it, and then starts again on them all cut down.
  if (!encodeAtSize(pixels, codeSize))
    encodeAtSize(lowBits(pixels, static_cast<unsigned>(codeSize), masked_), codeSize);
  packIntoBlocks(std::span(packed_.get(), packedSize_), blocks);
}

bool LzwEncoder::encodeAtSize(std::span<const std::uint8_t> values, int codeSize) {
  switch (codeSize) {
    case 2:
      return encodeAt<2>(values);
    case 3:
      return encodeAt<3>(values);
    case 4:
      return encodeAt<4>(values);
    case 5:
      return encodeAt<5>(values);
    case 6:
      return encodeAt<6>(values);
    case 7:
      return encodeAt<7>(values);
    default:
      return encodeAt<8>(values);
  }
}

template <unsigned kShift>
bool LzwEncoder::encodeAt(std::span<const std::uint8_t> values) {
  constexpr unsigned shift = kShift;
  constexpr unsigned clearCode = 1u << shift;
  constexpr unsigned endCode = clearCode + 1;
  // A row of the table per code, an entry per pixel value.
  constexpr std::size_t rowWidth = clearCode;
  next_.resize(kCodes * rowWidth);
  places_.resize(kCodes);
  chains_.resize(kCodes);
  chainCodes_.resize(kChainRoom);
  std::uint16_t* const next = next_.data();
  Place* const places = places_.data();
  Chain* const chains = chains_.data();
  std::uint16_t* const chainCodes = chainCodes_.data();
  std::uint32_t chainCodesUsed = 0;
  BitPacker out(packed_.get());
  unsigned nextCode = 0, width = 0, limit = 0;
  auto restart = [&] {
    nextCode = endCode + 1;
    width = shift + 1;
    limit = 1u << width;
    std::fill_n(next, clearCode * rowWidth, std::uint16_t{0});  // the rows of single pixels
    for (unsigned single = 0; single < clearCode; ++single) {
      places[single] = Place{static_cast<std::uint16_t>(single), 0};
      chains[single] = Chain{};
    }
    chainCodesUsed = 0;
  };
  // Code nextCode is the last code of the chain of `head` followed by its last value
  // again: the next in the chain.
  auto lengthen = [&](unsigned head) {
    Chain& chain = chains[head];
    if (chain.length >= chain.room) {
      // Moved to room of twice its length at the end of the room used.
      const std::uint32_t start = chainCodesUsed;
      if (chain.room == 0) {
        chainCodes[start] = static_cast<std::uint16_t>(head);
      } else {
        std::copy_n(chainCodes + chain.start, chain.length, chainCodes + start);
      }
      chain.start = start;
      chain.room = static_cast<std::uint16_t>(std::max(8, 2 * chain.length));
      chainCodesUsed += chain.room;
    }
    chainCodes[chain.start + chain.length] = static_cast<std::uint16_t>(nextCode);
    places[nextCode] = Place{static_cast<std::uint16_t>(head), chain.length};
    ++chain.length;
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
    unsigned code = *pixel++;  // the string so far
    unsigned last = code;      // its last pixel
    if (code >= clearCode) return false;
    // The string's place in its chain, kept along as the string grows, so that only a
    // step through the table looks it up.
    unsigned head = code, depth = 0;
    for (;;) {
      while (pixel != end) {
        const unsigned value = *pixel;
        if (value == last) {
          const Chain chain = chains[head];
          const std::size_t room = chain.length - 1u - depth;
          if (room == 0) break;
          const std::size_t run = runOf(static_cast<std::uint8_t>(value), pixel, room, end);
          depth += static_cast<unsigned>(run);
          code = chainCodes[chain.start + depth];
          pixel += run;
          // At the chain's end the string cannot take its last value again.
          if (run == room && (pixel == end || *pixel == value)) break;
          continue;
        }
        if (value >= clearCode) return false;
        const unsigned following = next[(code << shift) + value];
        if (following == 0) break;
        code = following;
        head = places[code].head;
        depth = places[code].depth;
        last = value;
        ++pixel;
      }
      if (pixel == end) break;
      const unsigned value = *pixel++;
      send(code);
      if (nextCode >= kTableFull) {
        send(clearCode);
        restart();
      } else {
        next[(code << shift) + value] = static_cast<std::uint16_t>(nextCode);
        std::fill_n(next + (std::size_t{nextCode} << shift), rowWidth, std::uint16_t{0});
        if (value == last) {
          lengthen(head);
        } else {
          places[nextCode] = Place{static_cast<std::uint16_t>(nextCode), 0};
          chains[nextCode] = Chain{};
        }
        ++nextCode;
      }
      code = value;
      last = value;
      head = value;
      depth = 0;
    }
    send(code);
  }
  send(endCode);
  packedSize_ = out.finish();
  return true;
}

}  // namespace mg::gif
