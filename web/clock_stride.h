// How often a loop that runs at every pause reads the clock: in the page a reading
// crosses into the browser and costs more than a pause that adds no time. The clock
// is read only every `stride` calls; the stride doubles while readings come closer
// together than `closest` and halves when they come further apart than `farthest`,
// so readings keep roughly that spacing whatever a pause costs.
#pragma once

#include <chrono>
#include <optional>

#include "frame/display.h"

namespace mg {

class ClockStride {
 public:
  static constexpr long kMaxStride = 64;

  ClockStride(std::chrono::nanoseconds closest, std::chrono::nanoseconds farthest)
      : closest_(closest), farthest_(farthest) {}

  // The time now when this call reads the clock (`clock()`), nothing when it skips.
  template <typename Clock>
  std::optional<ShowClock::time_point> read(Clock&& clock) {
    if (++calls_ < stride_) return std::nullopt;
    return noted(clock());
  }

  // A reading taken outside the stride (a sleep's end, say): the next one is counted
  // from it, the stride unchanged.
  void restart(ShowClock::time_point now) {
    calls_ = 0;
    last_ = now;
  }

  long stride() const { return stride_; }

 private:
  ShowClock::time_point noted(ShowClock::time_point now) {
    if (last_) {
      const auto gap = now - *last_;
      if (gap < closest_ && stride_ < kMaxStride) stride_ *= 2;
      if (gap > farthest_ && stride_ > 1) stride_ /= 2;
    }
    restart(now);
    return now;
  }

  std::chrono::nanoseconds closest_;
  std::chrono::nanoseconds farthest_;
  long stride_ = 1;
  long calls_ = 0;
  std::optional<ShowClock::time_point> last_;
};

}  // namespace mg
