// What the outputs see of a show that starts at a later demonstration (--from):
// the demonstrations before it run unseen, and the trace and the snapshots leave
// them out, so that they hold exactly what a person watching is shown.
#pragma once

#include <string_view>

#include "frame/observer.h"

namespace mg {

// Passes the show's events on to its listeners from the first demonstration shown
// on: every screen operation and pause of an unseen demonstration is held back, and
// so is the picture it leaves behind when the first shown one wipes it. A fault is
// always passed on.
class ShownPart : public ShowObserver {
 public:
  explicit ShownPart(int firstShown) : firstShown_(firstShown) {}

  void add(ShowObserver* listener) { listeners_.add(listener); }

  void screenCleared() override;
  void modeSet(int mode) override;
  void windowSet(Single x1, Single y1, Single x2, Single y2) override;
  void colourSet(int colour) override;
  void pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) override;
  void lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) override;
  void printed(int row, int column, Separator separator, std::string_view text) override;
  void aboutToWipe(const Screen& screen) override;
  void demoStarting(int number, std::string_view name) override;
  void paused(long count) override;
  void finalPauseStarting(const Screen& screen) override;
  void ended() override;
  void faulted(std::string_view message) override;

 private:
  template <class Event>
  void pass(Event&& event) const {
    if (shown_) listeners_.notify(event);
  }

  int firstShown_;
  Observers listeners_;
  bool shown_ = false;         // the demonstration under way is shown
  bool pictureShown_ = false;  // the picture on the screen was drawn by a shown one
};

}  // namespace mg
