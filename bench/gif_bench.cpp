// The recorder's own work on the show's kind of frame, apart from the show: a frame
// of a picture over the one before (the attractors' few new points in a field of
// kept pixels), and the compression of the frames such pictures make.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "outputs/gif_frame.h"
#include "outputs/gif_lzw.h"

namespace {

using mg::gif::FrameImage;
using mg::gif::Picture;
using mg::gif::PictureView;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// A 16-colour picture of the screen's size, laid on the recording's 640 x 480, its
// pixels `background` but for `points` of other colours at random places.
Picture pictureWithPoints(std::uint8_t background, int points, std::uint32_t seed) {
  Picture p;
  p.width = kScreenWidth;
  p.height = kScreenHeight;
  p.scaleX = mg::gif::kLogicalWidth / kScreenWidth;
  p.rows = mg::kFourByThreeRows;
  for (std::uint32_t index = 0; index < 16; ++index) p.colours[index] = index * 0x0F0F0Fu;
  p.pixels.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, background);
  std::mt19937 random(seed);
  for (int k = 0; k < points; ++k)
    p.pixels[random() % p.pixels.size()] = static_cast<std::uint8_t>(1 + random() % 15);
  return p;
}

std::vector<mg::gif::PackedRgb> globalMapOf(const Picture& p) {
  return {p.colours.begin(), p.colours.begin() + 16};
}

// A whole-screen frame over a picture of a few thousand points fewer.
void BM_FrameOverTheLast(benchmark::State& state) {
  const Picture before = pictureWithPoints(0, 2000, 1);
  Picture after = before;
  const Picture more = pictureWithPoints(0, static_cast<int>(state.range(0)), 2);
  for (std::size_t i = 0; i < after.pixels.size(); ++i)
    if (more.pixels[i] != 0) after.pixels[i] = more.pixels[i];
  const std::vector<mg::gif::PackedRgb> globalMap = globalMapOf(after);
  mg::gif::FrameStore store;
  for (auto _ : state) {
    FrameImage frame = mg::gif::makeFrame(PictureView(before), PictureView(after),
                                          mg::gif::kWholeScreen, globalMap, store);
    benchmark::DoNotOptimize(frame.pixels.data());
    store.pixels = std::move(frame.pixels);
  }
  state.SetItemsProcessed(state.iterations() * mg::gif::kLogicalWidth * mg::gif::kLogicalHeight);
}
BENCHMARK(BM_FrameOverTheLast)->Arg(100)->Arg(3000);

// The compression of such a frame: runs of the transparent index between the new
// points, each pixel twice across and each row two or three times.
void BM_CompressFrame(benchmark::State& state) {
  const Picture before = pictureWithPoints(0, 2000, 1);
  const Picture after = pictureWithPoints(0, static_cast<int>(state.range(0)), 3);
  const FrameImage frame = mg::gif::makeFrame(PictureView(before), PictureView(after),
                                              mg::gif::kWholeScreen, globalMapOf(after));
  mg::gif::LzwEncoder encoder;
  std::vector<std::uint8_t> blocks;
  for (auto _ : state) {
    encoder.encode(frame.pixels, 4, blocks);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frame.pixels.size()));
  state.counters["bytes"] = static_cast<double>(blocks.size());
}
BENCHMARK(BM_CompressFrame)->Arg(100)->Arg(3000)->Arg(30000);

}  // namespace
