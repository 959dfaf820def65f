// The whole headless show as a user runs it: wall time, peak memory, and how closely
// the pauses keep time; and the memory of a show looping for 1,000 rounds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/shown_part.h"
#include "demos/demos.h"
#include "display/headless.h"
#include "frame/running_show.h"
#include "outputs/output_file.h"
#include "outputs/trace.h"
#include "tests/support/files.h"

extern char** environ;

namespace {

struct ChildRun {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakMegabytes = 0;
};

// Runs the program once with `arguments`, its output thrown away.
ChildRun runShow(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), MATHGALLERY_BINARY);
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  ChildRun run;
  run.wallSeconds = std::chrono::duration<double>(end - start).count();
  run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  return run;
}

void reportShow(benchmark::State& state, const std::vector<std::string>& arguments) {
  double peak = 0;
  for (auto _ : state) {
    const ChildRun run = runShow(arguments);
    state.SetIterationTime(run.wallSeconds);
    peak = std::max(peak, run.peakMegabytes);
  }
  state.counters["peak_MB"] = peak;
}

const std::string kClock = "12:34:56.78";

void WholeShowHeadless(benchmark::State& state) {
  reportShow(state, {"--headless", "--count-ns", "0", "--clock", kClock});
}

void WholeShowWithTraceAndSnapshots(benchmark::State& state) {
  const mg::test::TempFolder folder("bench-shots");
  reportShow(state, {"--headless", "--count-ns", "0", "--clock", kClock, "--trace", "/dev/null",
                     "--snapshots", (folder / "shots").string()});
}

// The sum of all pause counts of the show, read from its trace.
long long totalPauseCounts() {
  const mg::test::TempFolder folder("bench-trace");
  const auto trace = folder / "trace.txt";
  runShow({"--headless", "--count-ns", "0", "--clock", kClock, "--trace", trace.string()});
  std::ifstream in(trace);
  long long total = 0;
  for (std::string word; in >> word;) {
    if (word == "pause") {
      long long n = 0;
      in >> n;
      total += n;
    }
  }
  return total;
}

// At 10 ns a count the pauses add up to about one second: the show must end within
// 2 % of that, sleeping rather than spinning.
void PausesKeepTime(benchmark::State& state) {
  const double expected = static_cast<double>(totalPauseCounts()) * 10e-9;
  ChildRun run;
  for (auto _ : state) {
    run = runShow({"--headless", "--count-ns", "10", "--clock", kClock});
    state.SetIterationTime(run.wallSeconds);
  }
  state.counters["expected_s"] = expected;
  state.counters["error_percent"] = (run.wallSeconds - expected) / expected * 100;
  state.counters["cpu_percent"] = run.cpuSeconds / run.wallSeconds * 100;
}

// The resident memory of this process, in kilobytes.
double residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Notes the memory after some rounds of a looping show, and ends it after the last.
class RoundMeter : public mg::ShowListener {
 public:
  explicit RoundMeter(int rounds) : rounds_(rounds) {}
  void ended() override {
    ++done_;
    if (done_ == 10) atTen = residentKilobytes();
    if (done_ == rounds_) {
      atLast = residentKilobytes();
      throw mg::QuitRequested{};
    }
  }
  double atTen = 0;
  double atLast = 0;

 private:
  int rounds_;
  int done_ = 0;
};

// --loop at --count-ns 0 for 1,000 rounds, with the trace written (to /dev/null):
// the memory after round 10 and after round 1,000 should be the same.
void LoopMemory(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  for (auto _ : state) {
    mg::RunningShow running;  // the system clock: every round draws anew
    mg::HeadlessDisplay display;
    running.showOn(display, std::chrono::nanoseconds(0));
    std::string error;
    mg::TraceWriter trace(mg::OutputFile::open("/dev/null", mg::TargetName::Given, error));
    mg::ShownPart shown(1);
    shown.add(&trace);
    RoundMeter meter(rounds);
    running.observers().add(&shown);
    running.observers().add(&meter);
    const auto start = std::chrono::steady_clock::now();
    running.play(mg::showDemos(), mg::ShowPlan{1, 7, true}, false);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["rounds"] = rounds;
    state.counters["RSS_round10_KB"] = meter.atTen;
    state.counters["RSS_last_KB"] = meter.atLast;
    state.counters["growth_KB"] = meter.atLast - meter.atTen;
  }
}

BENCHMARK(WholeShowHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WholeShowWithTraceAndSnapshots)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(PausesKeepTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoopMemory)->Arg(1000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
