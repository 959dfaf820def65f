// The show in a web page: the screen drawn into the page's canvas while the show
// waits, the page's keys, and a page that never stays busy: the program gives the
// browser its turn at least once a display frame, also when pauses do not wait.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/observer.h"
#include "frame/pause.h"
#include "frame/screen.h"
#include "web/web_keys.h"

namespace mg {

class WebDisplay final : public Display, public ShowObserver {
 public:
  explicit WebDisplay(const Screen& screen);

  // The pacer whose requests the keys make; set before the show starts.
  void attach(Pacer& pacer) { pacer_ = &pacer; }

  // Display
  void waitUntil(ShowClock::time_point deadline, Pacer& pacer) override;
  void showFault(bool prompt) override;
  void close() override;

  // ShowObserver: pauses that do not wait (a count of 0 ns, or skipping) still let
  // the browser run; every finished screen is shown before it is wiped.
  void paused(long count) override;
  void aboutToWipe(const Screen& screen) override;
  void finalPauseStarting(const Screen& screen) override;

 private:
  // Takes the keys pressed so far, up to the first that ends the pause under way or
  // stops the show (the rest wait for the next pause, so that each press counts once).
  void handleKeys();
  void act(PageAction action);
  // Stands still while frozen; the time stood still is added to later deadlines.
  void holdWhileFrozen();
  // Hands the picture to the canvas when it changed. Unless `evenIfPending`, not
  // while an earlier picture still waits for its frame.
  void presentIfChanged(bool evenIfPending);
  void yieldIfDue();
  void showFinishedScreen();

  const Screen& screen_;
  Pacer* pacer_ = nullptr;
  std::vector<std::uint32_t> rgba_;
  std::uint64_t presentedGeneration_ = 0;
  int presentedWidth_ = 0;
  bool presentedAny_ = false;
  ShowClock::time_point lastYield_;
  // Time stood still by P since the pacer last counted from now; the pacer's
  // deadlines lie that much too early.
  ShowClock::duration frozenLag_{};
  bool frozen_ = false;
  bool rebased_ = false;  // a key made the pacer count from now while frozen
  int snapshots_ = 0;
  bool snapshotsWanted_ = false;
};

}  // namespace mg
