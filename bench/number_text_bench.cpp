// The cost of the program's number texts, per call: the trace's shortest text of a
// Single against the library's std::to_chars, and NumberText with its 16-digit
// expansion against printf's "%.15e". The trace formats about 95,000 Singles per show.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "numbers/number_text.h"
#include "numbers/numerics.h"
#include "numbers/shortest_text.h"

namespace {

constexpr std::size_t kValues = 4096;  // a power of two, cycled through

// Scrambles an index into 64 well-spread bits. It depends on i alone, so each run formats the same
// numbers. Every step can be undone (the multipliers are odd), so different indices never give the
// same result.
std::uint64_t mixed(std::uint64_t i) {
  std::uint64_t z = i * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Numbers like the trace's: coordinates in the attractors' windows, in [-40, 40).
std::vector<mg::Single> traceLikeSingles() {
  std::vector<mg::Single> values;
  // The first term is a multiple of 0.001 from -40 to 39.999: a remainder of 52345 gives 12.345.
  // The second adds less than 0.0001, so that many values need more digits than three decimals. It
  // draws from indices beyond kValues, apart from those of the first.
  for (std::size_t i = 0; i < kValues; ++i)
    values.push_back(static_cast<mg::Single>((mixed(i) >> 40) % 80000) / 1000.0f - 40.0f +
                     static_cast<mg::Single>(mixed(i + kValues) % 1000) / 1e7f);
  return values;
}

// Any finite Single, from every binade.
std::vector<mg::Single> anySingles() {
  std::vector<mg::Single> values;
  for (std::uint64_t i = 0; values.size() < kValues; ++i) {
    const auto bits = static_cast<std::uint32_t>(mixed(i));
    mg::Single v;
    std::memcpy(&v, &bits, sizeof v);
    // An exponent field of all ones means infinity or NaN, which are left out. The loop counts the
    // values kept, not those tried, so the vector still ends up with kValues entries. Zeros and
    // subnormals may occur.
    if (((bits >> 23) & 0xFF) != 0xFF) values.push_back(v);
  }
  return values;
}

// Numbers like the printed ones: fit coefficients and eigenvalues, some thousands either
// side of zero.
std::vector<mg::Double> printLikeDoubles() {
  std::vector<mg::Double> values;
  // The shift leaves 53 bits and the divisor is 2^53, so the quotient is an exact Double in [0,
  // 1). Less 0.5 and times 8000 it lies in [-4000, 4000).
  for (std::size_t i = 0; i < kValues; ++i)
    values.push_back((static_cast<mg::Double>(mixed(i) >> 11) / 9007199254740992.0 - 0.5) * 8000.0);
  return values;
}

// Finite nonzero Doubles with the sign removed, so the benchmarks over them need no negation
// inside the timed call.
std::vector<mg::Double> anyDoubles() {
  std::vector<mg::Double> values;
  for (std::uint64_t i = 0; values.size() < kValues; ++i) {
    const std::uint64_t bits = mixed(i);
    mg::Double v;
    std::memcpy(&v, &bits, sizeof v);
    if (((bits >> 52) & 0x7FF) != 0x7FF && v != 0) values.push_back(v < 0 ? -v : v);
  }
  return values;
}

template <class T, class Format>
void perCall(benchmark::State& state, const std::vector<T>& values, Format format) {
  std::size_t i = 0;
  for (auto _ : state) {
    format(values[i]);
    // The mask wraps 4095 + 1 to 0 without a division that would add to the time of each call; it
    // works only while kValues is a power of two.
    i = (i + 1) & (kValues - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void ShortestText(benchmark::State& state, const std::vector<mg::Single>& values) {
  char buffer[mg::kShortestTextCapacity];
  perCall(state, values, [&](mg::Single v) {
    benchmark::DoNotOptimize(mg::writeShortestText(buffer, v));
    // Makes the compiler treat the buffer as read, so the characters must really be written on
    // each call.
    benchmark::ClobberMemory();
  });
}

void LibraryToChars(benchmark::State& state, const std::vector<mg::Single>& values) {
#if defined(__cpp_lib_to_chars)
  char buffer[32];
  perCall(state, values, [&](mg::Single v) {
    benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    benchmark::ClobberMemory();
  });
#else
  // Without the library function both of its benchmarks report this message in place of a time,
  // and the rest still run.
  state.SkipWithError("this library has no floating-point to_chars");
#endif
}

void ShortestTextTraceLike(benchmark::State& state) { ShortestText(state, traceLikeSingles()); }
void LibraryToCharsTraceLike(benchmark::State& state) { LibraryToChars(state, traceLikeSingles()); }
void ShortestTextAnySingle(benchmark::State& state) { ShortestText(state, anySingles()); }
void LibraryToCharsAnySingle(benchmark::State& state) { LibraryToChars(state, anySingles()); }

void NumberTextSingle(benchmark::State& state) {
  perCall(state, traceLikeSingles(),
          [](mg::Single v) { benchmark::DoNotOptimize(mg::NumberText(v)); });
}
void NumberTextDouble(benchmark::State& state) {
  perCall(state, printLikeDoubles(),
          [](mg::Double v) { benchmark::DoNotOptimize(mg::NumberText(v)); });
}
// The sign is removed inside the timed call, here and in Printf15ePrintLike alike, so the two stay
// comparable.
void SixteenDigitsPrintLike(benchmark::State& state) {
  perCall(state, printLikeDoubles(), [](mg::Double v) {
    benchmark::DoNotOptimize(mg::expandToSixteenDigits(v < 0 ? -v : v));
  });
}
void SixteenDigitsAnyDouble(benchmark::State& state) {
  perCall(state, anyDoubles(),
          [](mg::Double v) { benchmark::DoNotOptimize(mg::expandToSixteenDigits(v)); });
}
void Printf15ePrintLike(benchmark::State& state) {
  char buffer[40];
  perCall(state, printLikeDoubles(), [&](mg::Double v) {
    // One digit before the point and 15 after it make the 16 digits of expandToSixteenDigits. The
    // longest such text, with an exponent like e-308, has 22 characters and fits the buffer.
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15e", v < 0 ? -v : v));
    benchmark::ClobberMemory();
  });
}
void Printf15eAnyDouble(benchmark::State& state) {
  char buffer[40];
  perCall(state, anyDoubles(), [&](mg::Double v) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15e", v));
    benchmark::ClobberMemory();
  });
}

BENCHMARK(ShortestTextTraceLike);
BENCHMARK(LibraryToCharsTraceLike);
BENCHMARK(ShortestTextAnySingle);
BENCHMARK(LibraryToCharsAnySingle);
BENCHMARK(NumberTextSingle);
BENCHMARK(NumberTextDouble);
BENCHMARK(SixteenDigitsPrintLike);
BENCHMARK(SixteenDigitsAnyDouble);
BENCHMARK(Printf15ePrintLike);
BENCHMARK(Printf15eAnyDouble);

}  // namespace
