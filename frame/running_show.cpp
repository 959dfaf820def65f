/*
 * Ties a show to one display and then plays it there: showOn builds the pacer and a Show of
 * references into this object's members, and play throws std::logic_error until that has been
 * done.
 */
#include "frame/running_show.h"

#include <stdexcept>
#include <utility>

namespace mg {

RunningShow::RunningShow(TimeOfDaySource clock) : numerics_(std::move(clock)) {}

Show& RunningShow::showOn(Display& display, std::chrono::nanoseconds countLength) {
  if (show_) throw std::logic_error("RunningShow::showOn: the show is on a display already");
  display_ = &display;
  // Built before the Show, which keeps a reference to it.
  pacer_.emplace(countLength, display, observers_);
  show_.emplace(Show{observers_, screen_, numerics_, *pacer_, carry_, variables_});
  return *show_;
}

ShowResult RunningShow::play(std::span<const DemoEntry> demos, const ShowPlan& plan,
                             bool promptOnFault) {
  if (!show_) throw std::logic_error("RunningShow::play: the show is on no display");
  return DemoSequence(*show_, *display_, promptOnFault, demos, plan);
}

}  // namespace mg
