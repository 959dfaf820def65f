// The show in a web page: the screen drawn into the page's canvas while the show
// waits, the page's keys reported as the user's requests, and a page that never
// stays busy: the program gives the browser its turn at least once a display frame,
// also when pauses do not wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "frame/display.h"
#include "screen/observer.h"
#include "screen/screen.h"
#include "web/clock_stride.h"

namespace mg {

class WebDisplay final : public Display, public ShowListener {
 public:
  // `countLength`: the length of a pause count the show starts with.
  WebDisplay(const Screen& screen, std::chrono::nanoseconds countLength);

  // Display
  UserRequest waitUntil(ShowClock::time_point deadline) override;
  // Only once the browser has had its turn can a key have come: a pause that adds
  // no time has nothing to do before.
  bool looksAtKeys() const override { return keysMayWait_; }
  void showStatus(const ShowStatus& status) override;
  void showFault(bool prompt) override;
  void close() override;

  // ShowListener: pauses that do not wait (skipping) still let the browser run;
  // every finished screen is shown before it is wiped.
  void paused(long count) override;
  void aboutToWipe(const Screen& screen) override;
  void finalPauseStarting(const Screen& screen) override;

 private:
  // The request of the oldest key not yet taken; None when there is none.
  UserRequest takeRequest();
  // The screen's palette indices as canvas pixels.
  void toRgba(const std::vector<std::uint8_t>& pixels, std::vector<std::uint32_t>& rgba) const;
  // F12: the screen as the displays show it, 640 x 480, offered as a download.
  void savePicture();
  // Hands the picture to the canvas when it changed. Unless `evenIfPending`, not
  // while an earlier picture still waits for its frame.
  void presentIfChanged(bool evenIfPending);
  // Lets the browser run when the show has computed for long enough; true when it did.
  // Reads the clock only as often as the stride says.
  bool yieldIfDue();
  // The clock, noted as the last reading.
  ShowClock::time_point readClock();
  void showFinishedScreen();

  const Screen& screen_;
  std::vector<std::uint32_t> rgba_;
  std::uint64_t presentedGeneration_ = 0;
  int presentedWidth_ = 0;
  bool presentedAny_ = false;
  ClockStride stride_;
  ShowClock::time_point lastReading_;
  ShowClock::time_point lastYield_;
  ShowClock::duration computing_;  // how long the show computes before the browser's turn
  bool keysMayWait_ = true;        // the browser has had its turn since the keys were last taken
  ShowStatus shown_;               // what the page was last told of the show's state
  int snapshots_ = 0;
  bool snapshotsWanted_ = false;
};

}  // namespace mg
