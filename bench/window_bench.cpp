// The default show in a real window: CPU time as a share of wall time during the
// holds and while the attractors draw, pictures presented per second, and how far
// the show's length strays from the sum of its pause counts.
//
// Needs a display: run it on the desktop, or as `xvfb-run -a mathgallery_bench
// --benchmark_filter=Window`. Without one it falls back to SDL's display-less
// driver and says so in the label. The full show takes about 95 seconds.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "demos/demos.h"
#include "display/window/window_display.h"
#include "frame/running_show.h"

namespace mg {
namespace {

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wallSeconds() {
  return std::chrono::duration<double>(ShowClock::now().time_since_epoch()).count();
}

// Splits the run at every pause: the stretch from one pause's start to the next is
// the wait plus what is drawn before the next pause, and it counts for the kind of
// pause that began it.
class PhaseMeter : public ShowListener {
 public:
  struct Phase {
    double wall = 0;
    double cpu = 0;
    std::uint64_t presents = 0;
    long pauses = 0;
  };
  Phase holds;      // pauses of 100,000 counts or more
  Phase attractor;  // the attractors' pauses of 1000 counts
  long long totalCounts = 0;

  void demoStarting(int number, std::string_view) override {
    close();
    demo_ = number;
  }
  void paused(long count) override {
    close();
    totalCounts += count;
    open_ = count >= 100000 ? &holds : (demo_ == 1 || demo_ == 6) ? &attractor : nullptr;
    if (open_) ++open_->pauses;
    wall_ = wallSeconds();
    cpu_ = processCpuSeconds();
    presents_ = windowPresentCount();
  }
  void close() {
    if (!open_) return;
    open_->wall += wallSeconds() - wall_;
    open_->cpu += processCpuSeconds() - cpu_;
    open_->presents += windowPresentCount() - presents_;
    open_ = nullptr;
  }

 private:
  int demo_ = 0;
  Phase* open_ = nullptr;
  double wall_ = 0;
  double cpu_ = 0;
  std::uint64_t presents_ = 0;
};

void BM_WindowDefaultShow(benchmark::State& state) {
  const bool displayless =
      std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  if (displayless) ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  const std::chrono::nanoseconds countLength = kDefaultCountLength;

  for (auto _ : state) {
    RunningShow running([] { return TimeOfDay{12, 0, 0, 0}; });
    std::string whyNot;
    auto display = openWindowDisplay(running.screen(), {960, 720}, whyNot);
    if (!display) {
      state.SkipWithError(("no window: " + whyNot).c_str());
      return;
    }
    PhaseMeter meter;
    running.observers().add(&meter);
    running.showOn(*display, countLength);

    const double startWall = wallSeconds();
    const double startCpu = processCpuSeconds();
    const std::uint64_t startPresents = windowPresentCount();
    running.play(showDemos(), {}, false);
    meter.close();
    const double wall = wallSeconds() - startWall;
    const double cpu = processCpuSeconds() - startCpu;
    display->close();

    const double paused = double(meter.totalCounts) * 1e-9 * double(countLength.count());
    auto share = [](const PhaseMeter::Phase& p) { return p.wall > 0 ? p.cpu / p.wall : 0.0; };
    auto rate = [](const PhaseMeter::Phase& p) { return p.wall > 0 ? p.presents / p.wall : 0.0; };
    state.counters["show_s"] = wall;
    state.counters["pause_sum_s"] = paused;
    state.counters["duration_error_%"] = paused > 0 ? 100.0 * (wall - paused) / paused : 0.0;
    state.counters["cpu_whole_%"] = 100.0 * cpu / wall;
    state.counters["cpu_holds_%"] = 100.0 * share(meter.holds);
    state.counters["cpu_attractor_%"] = 100.0 * share(meter.attractor);
    state.counters["fps_whole"] = double(windowPresentCount() - startPresents) / wall;
    state.counters["fps_attractor"] = rate(meter.attractor);
    state.counters["fps_holds"] = rate(meter.holds);
    state.counters["attractor_pauses"] = double(meter.attractor.pauses);
    state.SetIterationTime(wall);
  }
  state.SetLabel(displayless ? "SDL dummy driver (no display)" : "real display");
}
BENCHMARK(BM_WindowDefaultShow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace mg
