// The cost of one correctly rounded sine, cosine or tangent: the fast evaluation as the
// show meets it, the exact retry on its own, and the C library's long double functions
// on the same arguments for comparison.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "numbers/trig.h"

namespace {

using mg::X87Bits;
using mg::trig_detail::Function;

constexpr int kBias = mg::kX87ExponentBias;

// Arguments with |x| in [2^low, 2^(high + 1)), either sign.
std::vector<X87Bits> randomArguments(int low, int high) {
  std::mt19937_64 random(1);
  std::vector<X87Bits> arguments(4096);
  for (X87Bits& x : arguments) {
    const int exponent = low + static_cast<int>(random() % (high - low + 1));
    x.signAndExponent =
        static_cast<std::uint16_t>((random() & 1) * mg::kX87SignBit | (kBias + exponent));
    x.significand = random() | mg::kX87IntegerBit;
  }
  return arguments;
}

// Argument sets by index: the range most of the show's angles lie in (below 8), the tiny
// ones that need no reduction, and huge ones that take the window far down 2/pi.
const std::vector<X87Bits>& argumentSet(int index) {
  static const std::vector<X87Bits> sets[] = {randomArguments(-3, 2), randomArguments(-30, -3),
                                              randomArguments(100, 16000)};
  return sets[index];
}

const char* kSetNames[] = {"below 8", "below 1/8", "huge"};

X87Bits call(Function f, X87Bits x) {
  switch (f) {
    case Function::Sine:
      return mg::sineBits(x);
    case Function::Cosine:
      return mg::cosineBits(x);
    case Function::Tangent:
      return mg::tangentBits(x);
  }
  return x;
}

template <Function F>
void BM_Correctly_rounded(benchmark::State& state) {
  const std::vector<X87Bits>& arguments = argumentSet(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(F, arguments[i]));
    i = (i + 1) % arguments.size();
  }
  state.SetLabel(kSetNames[state.range(0)]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Correctly_rounded<Function::Sine>)->Name("sine")->DenseRange(0, 2);
BENCHMARK(BM_Correctly_rounded<Function::Cosine>)->Name("cosine")->DenseRange(0, 2);
BENCHMARK(BM_Correctly_rounded<Function::Tangent>)->Name("tangent")->DenseRange(0, 2);

// The 7-word evaluation that runs when the fast one cannot decide the rounding.
template <Function F>
void BM_Exact_retry(benchmark::State& state) {
  const std::vector<X87Bits>& arguments = argumentSet(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    const auto a = mg::trig_detail::approximate(F, arguments[i], mg::trig_detail::kExactWords);
    benchmark::DoNotOptimize(mg::trig_detail::roundIfDecided(a));
    i = (i + 1) % arguments.size();
  }
  state.SetLabel(kSetNames[state.range(0)]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Exact_retry<Function::Sine>)->Name("sine_exact_retry")->DenseRange(0, 2);
BENCHMARK(BM_Exact_retry<Function::Cosine>)->Name("cosine_exact_retry")->DenseRange(0, 2);
BENCHMARK(BM_Exact_retry<Function::Tangent>)->Name("tangent_exact_retry")->DenseRange(0, 2);

#if LDBL_MANT_DIG == 64
// The C library's functions, which are not correctly rounded, for comparison.
long double asLongDouble(X87Bits x) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x.significand, 8);
  std::memcpy(bytes + 8, &x.signAndExponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

template <long double (*L)(long double)>
void BM_Library(benchmark::State& state) {
  std::vector<long double> arguments;
  for (X87Bits x : argumentSet(static_cast<int>(state.range(0)))) {
    arguments.push_back(asLongDouble(x));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(L(arguments[i]));
    i = (i + 1) % arguments.size();
  }
  state.SetLabel(kSetNames[state.range(0)]);
  state.SetItemsProcessed(state.iterations());
}
long double librarySine(long double x) { return sinl(x); }
long double libraryCosine(long double x) { return cosl(x); }
long double libraryTangent(long double x) { return tanl(x); }
BENCHMARK(BM_Library<librarySine>)->Name("library_sinl")->DenseRange(0, 2);
BENCHMARK(BM_Library<libraryCosine>)->Name("library_cosl")->DenseRange(0, 2);
BENCHMARK(BM_Library<libraryTangent>)->Name("library_tanl")->DenseRange(0, 2);
#endif

}  // namespace
