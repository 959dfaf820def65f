// What the rest of the program can watch of a running show: the trace, the
// snapshots, recorders and displays all listen here. Every method has an empty
// default, so a listener names only what it cares about.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "frame/arith.h"

namespace mg {

class Screen;

enum class Separator { Semicolon, Zone, NewLine };

struct Pixel {
  int column = 0;
  int row = 0;
};

class ShowObserver {
 public:
  virtual ~ShowObserver() = default;

  // Screen operations, in the order made, after they took effect.
  virtual void screenCleared() {}
  virtual void modeSet(int /*mode*/) {}
  virtual void windowSet(Single /*x1*/, Single /*y1*/, Single /*x2*/, Single /*y2*/) {}
  virtual void colourSet(int /*colour*/) {}
  // `pixel` is empty when the point fell off the screen.
  virtual void pointPlotted(Single /*x*/, Single /*y*/, std::optional<Pixel> /*pixel*/,
                            int /*colour*/) {}
  virtual void lineDrawn(Single /*x1*/, Single /*y1*/, Single /*x2*/, Single /*y2*/,
                         int /*colour*/) {}
  // One print item: where its first character landed (1-based), its separator and its text.
  virtual void printed(int /*row*/, int /*column*/, Separator /*separator*/,
                       std::string_view /*text*/) {}

  // The picture is about to be wiped (ClearScreen, or SetMode changing the mode)
  // while something was drawn or printed since the last wipe.
  virtual void aboutToWipe(const Screen& /*screen*/) {}

  // Frame events.
  virtual void demoStarting(int /*number*/, std::string_view /*name*/) {}
  // The user jumped back: the picture on `screen` is given up, and the show plays
  // again from its first demonstration with the same numbers, those before
  // `firstShown` unseen (as with --from).
  virtual void replayStarting(const Screen& /*screen*/, int /*firstShown*/) {}
  virtual void paused(long /*count*/) {}
  virtual void finalPauseStarting(const Screen& /*screen*/) {}
  virtual void ended() {}
  virtual void faulted(std::string_view /*message*/) {}
};

// The listeners of one show. Whoever sets up the show keeps it, and hands it to the
// screen, the pacer and the `Show`: each reports its own events to it.
class Observers {
 public:
  void add(ShowObserver* observer) { list_.push_back(observer); }
  void remove(ShowObserver* observer) { std::erase(list_, observer); }
  bool empty() const { return list_.empty(); }
  template <class Event>
  void notify(Event&& event) const {
    for (ShowObserver* observer : list_) event(*observer);
  }

 private:
  std::vector<ShowObserver*> list_;
};

}  // namespace mg
