// What the outputs see of a show that starts at a later demonstration (--from), or
// plays again after a jump back: the demonstrations before the first shown run
// unseen, and the outputs leave them out, so that they hold exactly what a person
// watching is shown, in the order shown.
#pragma once

#include <string_view>

#include "screen/forwarding_observer.h"

namespace mg {

// Passes the show's events on to its listeners from the first demonstration shown
// on: every screen operation and pause of an unseen demonstration is held back, and
// so is the picture it leaves behind when the first shown one wipes it. A fault is
// always passed on. A first shown of 0 passes everything up to the first jump back,
// also what comes before the first demonstration. After a jump back the picture
// given up counts as wiped, and the replay is held back up to its target; each new
// round starts from the first shown given here.
class ShownPart : public ForwardingObserver {
 public:
  explicit ShownPart(int firstShown)
      : initialFirstShown_(firstShown),
        firstShown_(firstShown),
        shown_(firstShown == 0),
        pictureShown_(shown_) {}

  // The events that change what is shown, or pass by other rules; every other one
  // passes while the demonstration under way is shown.
  void screenCleared() override;
  void aboutToWipe(const Screen& screen) override;
  void demoStarting(int number, std::string_view name) override;
  void replayStarting(const Screen& screen, int firstShown) override;
  void finalPauseStarting(const Screen& screen) override;
  void ended() override;
  void faulted(std::string_view message) override;

 protected:
  bool passing() const override { return shown_; }

 private:
  int initialFirstShown_;
  int firstShown_;
  bool shown_;         // the demonstration under way is shown
  bool pictureShown_;  // the picture on the screen was drawn by a shown one
};

}  // namespace mg
