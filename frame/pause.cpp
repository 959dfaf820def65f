#include "frame/pause.h"

namespace mg {

Pacer::Pacer(std::chrono::nanoseconds countLength, Display& display, const Observers& observers)
    : countLength_(countLength), display_(display), observers_(observers) {}

Single Pacer::Pause(long count) {
  observers_.notify([&](ShowObserver& o) { o.paused(count); });
  return static_cast<Single>(count + 1);
}

void Pacer::startDemo() {}
void Pacer::setCountLength(std::chrono::nanoseconds length) { countLength_ = length; }

}  // namespace mg
