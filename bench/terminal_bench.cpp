// The terminal display at the default pace, against a pseudo-terminal: bytes sent
// to the terminal per second and the show thread's CPU share, while the Rossler
// attractor is drawn and while a picture is held.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "demos/demos.h"
#include "display/terminal/terminal_display_on.h"
#include "frame/running_show.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace std::chrono_literals;
using mg::ColourDepth;

using mg::kDefaultCountLength;

// A pseudo-terminal of a given size whose output a thread counts and throws away.
struct CountingTerminal : mg::test::PseudoTerminal {
  CountingTerminal(int columns, int rows) : PseudoTerminal(columns, rows, Keep::CountOnly) {
    startReading();
  }
  // Types `keys` as a person at the terminal would; a benchmark cannot go on without them.
  void typeOrAbort(std::string_view keys) {
    if (!type(keys)) std::abort();
  }
};

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Phase {
  std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
  double cpuStart = threadCpuSeconds();
  long long bytesStart = 0;
};

void report(benchmark::State& state, const Phase& phase, const CountingTerminal& terminal) {
  std::this_thread::sleep_for(30ms);  // let the reader catch up
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - phase.wallStart).count() -
      0.03;
  const double cpu = threadCpuSeconds() - phase.cpuStart;
  const double bytes = static_cast<double>(terminal.bytes() - phase.bytesStart);
  state.SetIterationTime(wall);
  state.counters["KB_per_s"] = bytes / 1000.0 / wall;
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
}

// Everything a demonstration needs, shown in a terminal of the given size.
struct TerminalShow {
  TerminalShow(int columns, int rows, ColourDepth depth, std::chrono::nanoseconds countLength)
      : terminal(columns, rows),
        display(mg::openTerminalDisplayOn(running.screen(), terminal.slave(), terminal.slave(),
                                          depth, whyNot)),
        show(running.showOn(*display, countLength)) {}
  ~TerminalShow() { display->close(); }

  CountingTerminal terminal;
  mg::RunningShow running{[] { return mg::TimeOfDay{12, 0, 0, 0}; }};
  std::string whyNot;
  std::unique_ptr<mg::Display> display;
  mg::Show& show;
  mg::Pacer& pacer = show.pacer;
};

// The whole Rossler attractor, 20001 points and a 1 ms pause after each.
void BM_TerminalAttractor(benchmark::State& state) {
  const auto depth = state.range(2) ? ColourDepth::TrueColour : ColourDepth::Palette256;
  for (auto _ : state) {
    TerminalShow run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), depth,
                     kDefaultCountLength);
    Phase phase;
    mg::RosslerDemo(run.show);
    report(state, phase, run.terminal);
  }
}
BENCHMARK(BM_TerminalAttractor)
    ->ArgNames({"columns", "rows", "truecolour"})
    ->Args({100, 30, 1})
    ->Args({100, 30, 0})
    ->Args({240, 70, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The attractor at 10 ns a count, 20001 pauses of 10 us (0.2 s in all): what the
// display costs per pause when pauses are far shorter than a frame. The time should
// stay near 0.2 s, and the CPU time over 20001 is the cost of one pause.
void BM_TerminalAttractorShortPauses(benchmark::State& state) {
  for (auto _ : state) {
    TerminalShow run(100, 30, ColourDepth::TrueColour, 10ns);
    Phase phase;
    mg::RosslerDemo(run.show);
    report(state, phase, run.terminal);
  }
}
BENCHMARK(BM_TerminalAttractorShortPauses)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A finished attractor held on the screen for 5 s (a pause of 5,000,000 counts),
// measured after its first frame.
void BM_TerminalHold(benchmark::State& state) {
  for (auto _ : state) {
    TerminalShow run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     ColourDepth::TrueColour, kDefaultCountLength);
    run.pacer.startDemo(false);
    mg::RosslerDemo(run.show);  // unseen: the picture is drawn at once
    run.pacer.startDemo();
    run.pacer.Pause(100'000);  // the first frame shows it
    Phase phase;
    phase.bytesStart = run.terminal.bytes();
    run.pacer.Pause(5'000'000);
    report(state, phase, run.terminal);
  }
}
BENCHMARK(BM_TerminalHold)
    ->ArgNames({"columns", "rows"})
    ->Args({100, 30})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The attractor frozen with P for 3 s in the middle of its points, then going on:
// the CPU share and bytes while frozen (the show should block on the keyboard).
void BM_TerminalFrozen(benchmark::State& state) {
  for (auto _ : state) {
    TerminalShow run(100, 30, ColourDepth::TrueColour, kDefaultCountLength);
    run.pacer.Pause(100'000);  // the terminal is drawn
    run.terminal.typeOrAbort("p");
    std::thread resume([&] {
      std::this_thread::sleep_for(3s);
      run.terminal.typeOrAbort("p");
    });
    Phase phase;
    phase.bytesStart = run.terminal.bytes();
    run.pacer.Pause(100'000);  // frozen at its start, then 100 ms after the resume
    report(state, phase, run.terminal);
    resume.join();
  }
}
BENCHMARK(BM_TerminalFrozen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
