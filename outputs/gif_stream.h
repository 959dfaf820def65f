// The GIF encoder's file, written as a stream of frames through an OutputFile,
// which checks every write. The encoder hands over a few bytes at a time; they go to
// the file in blocks, so that a recording costs few system calls.
#pragma once

#include <string>
#include <vector>

#include "outputs/gif_frame.h"
#include "outputs/gif_lzw.h"

struct GifFileType;

namespace mg {

class OutputFile;

namespace gif {

class GifStream {
 public:
  GifStream() = default;
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;
  ~GifStream() { close(); }

  // Writes the header into `file`: the logical screen of 640 x 480, its colour map
  // and the request to play in a loop.
  bool begin(OutputFile& file, const std::vector<PackedRgb>& globalMap);
  // Writes one frame, drawn over the ones before and shown for `delay` hundredths.
  bool putFrame(const FrameImage& frame, int delay);
  // Writes the trailer and what is still held, and lets go of the file.
  bool close();

  // The encoder's reason for the last failure.
  std::string error() const;

 private:
  static int take(GifFileType* gif, const unsigned char* bytes, int length);
  bool putLoop();
  bool putImageData(const std::vector<std::uint8_t>& pixels, int codeSize);
  bool fail();
  // Writes the bytes held, all of them or (`whenFull`) once they fill a block.
  bool flush(bool whenFull);

  GifFileType* gif_ = nullptr;
  OutputFile* file_ = nullptr;
  std::string held_;
  int error_ = 0;
  int globalBitsPerPixel_ = 1;
  LzwEncoder encoder_;
  std::vector<std::uint8_t> blocks_;  // a frame's compressed pixels, in sub-blocks
};

}  // namespace gif
}  // namespace mg
