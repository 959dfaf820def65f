// The image data of a GIF frame: its pixels compressed with the format's LZW, code
// for code as giflib compresses them (the same table, the same clear code when the
// table is full, the same moments of growing the code size, the same packing into
// sub-blocks), so that a frame encoded here is byte for byte the frame giflib would
// write. Where giflib looks its table up in a hash, this one is dense: the next code
// of every code and pixel value, which the few colours of the screen make small.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace mg::gif {

// The code size of a frame whose colour map has 2^`bitsPerPixel` entries.
constexpr int lzwCodeSize(int bitsPerPixel) { return bitsPerPixel < 2 ? 2 : bitsPerPixel; }

class LzwEncoder {
 public:
  // Compresses `pixels` at `codeSize` (2 to 8) into `blocks` (replacing what it
  // held): the data sub-blocks, each a length byte and 1 to 255 bytes, without the
  // code size byte before them and the empty block that ends them. Each pixel
  // counts by its low `codeSize` bits, as in giflib.
  void encode(std::span<const std::uint8_t> pixels, int codeSize,
              std::vector<std::uint8_t>& blocks);

 private:
  // The compression at one code size, so that the table's row width is a constant:
  // false, with the codes unfinished, at the first pixel above the code size.
  template <unsigned kShift>
  bool encodeAt(std::span<const std::uint8_t> values);
  bool encodeAtSize(std::span<const std::uint8_t> values, int codeSize);

  std::vector<std::uint16_t> next_;  // the code after (code, pixel), 0 for none
  // Strings that end in a run of one value, which the frames' unchanged stretches
  // are made of: the codes of a string and of it followed by its last value once,
  // twice and so on make the chain of the first of them, its head; a chain grows
  // only at its end. For each code, the head of its chain and its place in it; for
  // each head, where its chain's codes are in `chainCodes_` (none for a chain of the
  // head alone).
  struct Place {
    std::uint16_t head;
    std::uint16_t depth;
  };
  struct Chain {
    std::uint32_t start = 0;
    std::uint16_t length = 1;
    std::uint16_t room = 0;
  };
  std::vector<Place> places_;
  std::vector<Chain> chains_;
  std::vector<std::uint16_t> chainCodes_;
  std::vector<std::uint8_t> masked_;  // pixels cut down to the code size
  // The codes' bytes, before the sub-blocks: room for the most a frame can make,
  // left uncleared, so that only the pages the codes fill are ever touched.
  std::unique_ptr<std::uint8_t[]> packed_;
  std::size_t packedRoom_ = 0;
  std::size_t packedSize_ = 0;  // how many bytes the codes took
};

}  // namespace mg::gif
