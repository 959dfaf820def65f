#include "frame/pause.h"

#include "frame/stop_signals.h"

namespace mg {

Pacer::Pacer(std::chrono::nanoseconds countLength, Display& display, const Observers& observers,
             ClockSource clock)
    : countLength_(countLength),
      display_(display),
      observers_(observers),
      clock_(std::move(clock)) {}

Single Pacer::Pause(long count) {
  observers_.notify([&](ShowObserver& o) { o.paused(count); });
  checkStop();
  if (noticeUntil_) dropNoticeIfDue(clock_());
  if (!skipping_) {
    if (!deadlineStarted_) {
      deadline_ = clock_();
      deadlineStarted_ = true;
    }
    deadline_ += count * countLength_;
    // Even a pause of no length lets the display look at its keys and show the
    // picture now and then, so that a show at 0 ns can still be stopped.
    waitOut();
  }
  // Every N in the show is below 2^24, so a Single counter ends exactly at N + 1.
  return static_cast<Single>(count + 1);
}

void Pacer::waitOut() {
  for (;;) {
    ShowClock::time_point until = status_.frozen ? ShowClock::time_point::max() : deadline_;
    if (noticeUntil_) until = std::min(until, *noticeUntil_);
    const UserRequest request = display_.waitUntil(until);
    checkStop();
    if (request == UserRequest::None) {
      const ShowClock::time_point now = clock_();
      dropNoticeIfDue(now);
      if (!status_.frozen && now >= deadline_) return;
    } else if (apply(request)) {
      return;
    }
  }
}

bool Pacer::apply(UserRequest request) {
  switch (request) {
    case UserRequest::None:
      return false;
    case UserRequest::Quit:
      throw QuitRequested{};
    case UserRequest::EndPause:
      goOn();
      // The user cut the pause short: later pauses count from now, not from the
      // deadline that was given up.
      deadline_ = clock_();
      return true;
    case UserRequest::SkipDemo:
      skipRest();
      return true;
    case UserRequest::ToggleFreeze:
      if (status_.frozen)
        goOn();
      else
        freeze();
      return false;
    case UserRequest::Slower:
    case UserRequest::Faster:
      changePace(request);
      return false;
    default:
      break;
  }
  const std::optional<int> target = jumpTarget(request, place_.number, place_.first, place_.last);
  return target && jump(*target);
}

bool Pacer::jump(int target) {
  goOn();
  if (target <= place_.number) {
    // The demonstration played again is timed from now, not from the deadline of
    // the pause given up.
    deadline_ = clock_();
    throw JumpBackRequested{target};
  }
  skipUntil_ = target;
  skipRest();
  return true;
}

void Pacer::skipRest() {
  goOn();
  skipping_ = true;
  deadline_ = clock_();
}

void Pacer::freeze() {
  frozenAt_ = clock_();
  ShowStatus status = status_;
  status.frozen = true;
  publish(status);
}

void Pacer::goOn() {
  if (!status_.frozen) return;
  // The rest of the pause is still to come: its deadline moves on by the time frozen.
  deadline_ += clock_() - frozenAt_;
  ShowStatus status = status_;
  status.frozen = false;
  publish(status);
}

void Pacer::changePace(UserRequest request) {
  // The pause under way keeps its deadline; the new pace applies from the next one.
  countLength_ = changedCountLength(countLength_, request);
  noticeUntil_ = clock_() + kCountLengthShownFor;
  ShowStatus status = status_;
  status.newCountLength = countLength_;
  publish(status);
}

void Pacer::dropNoticeIfDue(ShowClock::time_point now) {
  if (!noticeUntil_ || now < *noticeUntil_) return;
  noticeUntil_.reset();
  ShowStatus status = status_;
  status.newCountLength.reset();
  publish(status);
}

void Pacer::publish(const ShowStatus& status) {
  if (status == status_) return;
  status_ = status;
  display_.showStatus(status_);
}

void Pacer::checkStop() const {
  if (const int signal = pendingStopSignal()) throw StopSignalReceived{signal};
}

void Pacer::startDemo(bool shown) {
  // After a skip the deadline lies in the past: time the new demonstration from now.
  if (skipping_) deadlineStarted_ = false;
  if (place_.number >= skipUntil_) skipUntil_ = 0;
  skipping_ = !shown || skipUntil_ != 0;
  if (!skipping_ && status_.demo != place_.number) {
    ShowStatus status = status_;
    status.demo = place_.number;
    publish(status);
  }
}

}  // namespace mg
