// Operations per second of the program's extended arithmetic, each beside the x87
// unit's long double where that is the same format (the figures to compare).
// Operands are ordinary normal numbers, as the show's formulas meet them.
#include <benchmark/benchmark.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "numbers/numerics.h"
#include "numbers/wide_int.h"
#include "tests/ext_cases.h"
#include "tests/support/x87_fields.h"

namespace {

using mg::Ext;

constexpr int kOperands = 1024;

// The i-th entries belong together: a[i] and b[i] are the two sides of one operation, and d[i] is
// a[i] rounded to Double for the conversion benchmark.
struct Operands {
  std::array<Ext, kOperands> a, b;
  std::array<mg::Double, kOperands> d;
};

// Values between 2^-20 and 2^20 of either sign, with full significands.
const Operands& operands() {
  // Built on the first call and shared afterwards. The fixed seed gives each benchmark the same
  // operands, so their figures can be compared, and the runners fetch them before their timed
  // loops.
  static const Operands o = [] {
    Operands o;
    mg::testcases::Random r(1);
    const auto draw = [&r] {
      const auto sign = static_cast<std::uint16_t>(r.below(2) * mg::kX87SignBit);
      const auto field = static_cast<std::uint16_t>(mg::test::exponentField(r.between(-20, 20)));
      // The x87 format stores the leading significand bit instead of implying it. Setting it over
      // the random 64 bits makes the number normal; the other 63 bits stay random.
      return Ext::fromBits(
          {static_cast<std::uint16_t>(sign | field), r.next() | mg::kX87IntegerBit});
    };
    for (int i = 0; i < kOperands; ++i) {
      o.a[i] = draw();
      o.b[i] = draw();
      o.d[i] = o.a[i].nearestDouble();
    }
    return o;
  }();
  return o;
}

// Times one operation over the operand pairs. The operation is a template parameter, so the
// compiler can inline it and no call through a pointer is measured. DoNotOptimize keeps each
// result alive, as an unused one could be dropped along with its work.
template <class Op>
void runExt(benchmark::State& state, Op op) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (int i = 0; i < kOperands; ++i) benchmark::DoNotOptimize(op(o.a[i], o.b[i]));
  }
  // One pass of the state loop is 1024 operations, so the rate reported is per operation, not per
  // pass.
  state.SetItemsProcessed(state.iterations() * kOperands);
}

void ExtAdd(benchmark::State& s) {
  runExt(s, [](Ext a, Ext b) { return a + b; });
}
void ExtSubtract(benchmark::State& s) {
  runExt(s, [](Ext a, Ext b) { return a - b; });
}
void ExtMultiply(benchmark::State& s) {
  runExt(s, [](Ext a, Ext b) { return a * b; });
}
void ExtDivide(benchmark::State& s) {
  runExt(s, [](Ext a, Ext b) { return a / b; });
}
// The operands come with either sign, so the root is taken of the magnitude. The time includes
// Abs, just as X87Sqrt includes fabs.
void ExtSqrt(benchmark::State& s) {
  runExt(s, [](Ext a, Ext) { return mg::Sqrt(mg::Abs(a)); });
}
void ExtCompare(benchmark::State& s) {
  runExt(s, [](Ext a, Ext b) { return a < b; });
}
void ExtToSingle(benchmark::State& s) {
  runExt(s, [](Ext a, Ext) { return mg::asSingle(a); });
}
void ExtToDouble(benchmark::State& s) {
  runExt(s, [](Ext a, Ext) { return mg::asDouble(a); });
}
void ExtRoundToIntegral(benchmark::State& s) {
  runExt(s, [](Ext a, Ext) { return mg::roundToIntegral(a); });
}
// Has its own loop because runExt hands over Ext values, and this conversion has to start from the
// stored Doubles.
void ExtFromDouble(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (int i = 0; i < kOperands; ++i) benchmark::DoNotOptimize(Ext(o.d[i]));
  }
  state.SetItemsProcessed(state.iterations() * kOperands);
}
// A formula as the demonstrations write them: three operations and a store.
void ExtFormula(benchmark::State& s) {
  runExt(s, [](Ext a, Ext b) { return mg::asSingle(Ext(a) * b / 20000.0f + 1.5f); });
}
void ExtPowerSquare(benchmark::State& s) {
  runExt(s, [](Ext a, Ext) { return mg::Power(a, 2.0); });
}
void ExtPowerCube(benchmark::State& s) {
  runExt(s, [](Ext a, Ext) { return mg::Power(a, 3.0); });
}

// The 128-by-64-bit division the quotients rest on, each way the program has: the
// one in use, the portable one and the 32-bit halves.
// Dividends of 128 bits below 2^64 times their divisors, as a quotient of two
// significands makes them.
struct WideOperands {
  std::array<mg::wide::U128, kOperands> n;
  std::array<std::uint64_t, kOperands> d;
};

const WideOperands& wideOperands() {
  static const WideOperands w = [] {
    WideOperands w;
    const Operands& o = operands();
    for (int i = 0; i < kOperands; ++i) {
      const std::uint64_t a = o.a[i].bits().significand, b = o.b[i].bits().significand;
      // Both significands have their top bit set, so b is at least 2^63. If a >= b the dividend is
      // a * 2^63, whose high word a >> 1 is below 2^63 and so below b; otherwise it is a * 2^64
      // with high word a < b. Either way the quotient fits in 64 bits and has its top bit set: a =
      // b gives exactly 2^63. Without the halving, a >= b would overflow the quotient.
      w.n[i] = a >= b ? mg::wide::U128{a >> 1, a << 63} : mg::wide::U128{a, 0};
      w.d[i] = b;
    }
    return w;
  }();
  return w;
}

// The counterpart of runExt for the integer division; the three ways are given the same dividends
// and divisors, so only the algorithm differs between their figures.
template <class Divide>
void runWideDivide(benchmark::State& state, Divide divide) {
  const WideOperands& w = wideOperands();
  for (auto _ : state) {
    for (int i = 0; i < kOperands; ++i) benchmark::DoNotOptimize(divide(w.n[i], w.d[i]));
  }
  state.SetItemsProcessed(state.iterations() * kOperands);
}
void WideDivide(benchmark::State& s) { runWideDivide(s, mg::wide::divide); }
void WideDividePortable(benchmark::State& s) { runWideDivide(s, mg::wide::portable::divide); }
void WideDivideHalves(benchmark::State& s) { runWideDivide(s, mg::wide::halves::divide); }

BENCHMARK(ExtAdd);
BENCHMARK(ExtSubtract);
BENCHMARK(ExtMultiply);
BENCHMARK(ExtDivide);
BENCHMARK(ExtSqrt);
BENCHMARK(ExtCompare);
BENCHMARK(ExtToSingle);
BENCHMARK(ExtToDouble);
BENCHMARK(ExtRoundToIntegral);
BENCHMARK(ExtFromDouble);
BENCHMARK(ExtFormula);
BENCHMARK(ExtPowerSquare);
BENCHMARK(ExtPowerCube);
BENCHMARK(WideDivide);
BENCHMARK(WideDividePortable);
BENCHMARK(WideDivideHalves);

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64

struct X87Operands {
  std::array<long double, kOperands> a, b;
  std::array<double, kOperands> d;
};

// Copies the bits rather than converting through double, which would round the 64-bit significand
// to 53 bits. In memory the x87 format has the significand in bytes 0 to 7 and the sign and
// exponent in bytes 8 and 9; the rest of the long double is padding. This layout holds only under
// the condition of the #if above.
long double toLongDouble(Ext e) {
  const mg::X87Bits b = e.bits();
  long double v = 0;
  std::memcpy(&v, &b.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &b.signAndExponent, 2);
  return v;
}

// Made from operands() bit for bit, so each X87 benchmark works on the same values as its Ext
// namesake.
const X87Operands& x87Operands() {
  static const X87Operands x = [] {
    X87Operands x;
    for (int i = 0; i < kOperands; ++i) {
      x.a[i] = toLongDouble(operands().a[i]);
      x.b[i] = toLongDouble(operands().b[i]);
      x.d[i] = operands().d[i];
    }
    return x;
  }();
  return x;
}

// Keep this loop the same as runExt's: its overhead is part of both figures, and a difference here
// would look like a difference in the arithmetic.
template <class Op>
void runX87(benchmark::State& state, Op op) {
  const X87Operands& o = x87Operands();
  for (auto _ : state) {
    for (int i = 0; i < kOperands; ++i) benchmark::DoNotOptimize(op(o.a[i], o.b[i]));
  }
  state.SetItemsProcessed(state.iterations() * kOperands);
}

using LD = long double;
void X87Add(benchmark::State& s) {
  runX87(s, [](LD a, LD b) { return a + b; });
}
void X87Subtract(benchmark::State& s) {
  runX87(s, [](LD a, LD b) { return a - b; });
}
void X87Multiply(benchmark::State& s) {
  runX87(s, [](LD a, LD b) { return a * b; });
}
void X87Divide(benchmark::State& s) {
  runX87(s, [](LD a, LD b) { return a / b; });
}
void X87Sqrt(benchmark::State& s) {
  runX87(s, [](LD a, LD) { return std::sqrt(std::fabs(a)); });
}
void X87Compare(benchmark::State& s) {
  runX87(s, [](LD a, LD b) { return a < b; });
}
void X87ToSingle(benchmark::State& s) {
  runX87(s, [](LD a, LD) { return static_cast<float>(a); });
}
void X87ToDouble(benchmark::State& s) {
  runX87(s, [](LD a, LD) { return static_cast<double>(a); });
}
// nearbyint rounds in the current rounding mode, by default to nearest with ties to even, and does
// not raise the inexact exception.
void X87RoundToIntegral(benchmark::State& s) {
  runX87(s, [](LD a, LD) { return std::nearbyint(a); });
}
void X87FromDouble(benchmark::State& state) {
  const X87Operands& o = x87Operands();
  for (auto _ : state) {
    for (int i = 0; i < kOperands; ++i) benchmark::DoNotOptimize(static_cast<LD>(o.d[i]));
  }
  state.SetItemsProcessed(state.iterations() * kOperands);
}
// The float constants are widened to long double, so the steps before the final cast are done in
// extended precision, as in ExtFormula.
void X87Formula(benchmark::State& s) {
  runX87(s, [](LD a, LD b) { return static_cast<float>(a * b / 20000.0f + 1.5f); });
}

BENCHMARK(X87Add);
BENCHMARK(X87Subtract);
BENCHMARK(X87Multiply);
BENCHMARK(X87Divide);
BENCHMARK(X87Sqrt);
BENCHMARK(X87Compare);
BENCHMARK(X87ToSingle);
BENCHMARK(X87ToDouble);
BENCHMARK(X87RoundToIntegral);
BENCHMARK(X87FromDouble);
BENCHMARK(X87Formula);

#endif

}  // namespace
