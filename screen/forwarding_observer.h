// A listener that passes the show's events on to others: the base of a filter,
// which overrides only the events it treats otherwise.
#pragma once

#include <optional>
#include <string_view>

#include "screen/observer.h"

namespace mg {

// Passes every event on to its targets, in the order they were added, while
// `passing()` says so; an event a subclass does not override is passed on like the
// others, so none is dropped unnoticed.
class ForwardingObserver : public ShowObserver {
 public:
  void add(ShowObserver* target) { targets_.add(target); }

  void screenCleared() override;
  void modeSet(int mode) override;
  void windowSet(Single x1, Single y1, Single x2, Single y2) override;
  void colourSet(int colour) override;
  void pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) override;
  void lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) override;
  void printed(int row, int column, Separator separator, std::string_view text) override;
  void aboutToWipe(const Screen& screen) override;
  void demoStarting(int number, std::string_view name) override;
  void replayStarting(const Screen& screen, int firstShown) override;
  void paused(long count) override;
  void finalPauseStarting(const Screen& screen) override;
  void ended() override;
  void faulted(std::string_view message) override;

 protected:
  // Whether the events are passed on just now; a filter holds them back otherwise.
  virtual bool passing() const { return true; }
  // Passes `event` on when `passing()`.
  template <class Event>
  void pass(Event&& event) const {
    if (passing()) targets_.notify(event);
  }
  const Observers& targets() const { return targets_; }

 private:
  Observers targets_;
};

}  // namespace mg
