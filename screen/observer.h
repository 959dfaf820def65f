// What the rest of the program can watch of a running show: the trace, the
// snapshots, recorders and displays all listen here. The events are declared once,
// in ShowObserver, each one a must: a class that stands for the whole show (a
// recorder, a filter: screen/forwarding_observer.h) cannot miss one, and a new
// event does not compile until each of them takes it. A listener that cares about
// a few derives from ShowListener and names only those.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "numbers/arith.h"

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
  virtual void screenCleared() = 0;
  virtual void modeSet(int mode) = 0;
  virtual void windowSet(Single x1, Single y1, Single x2, Single y2) = 0;
  virtual void colourSet(int colour) = 0;
  // `pixel` is empty when the point fell off the screen.
  virtual void pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) = 0;
  virtual void lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) = 0;
  // One print item: where its first character landed (1-based), its separator and its text.
  virtual void printed(int row, int column, Separator separator, std::string_view text) = 0;

  // The picture is about to be wiped (ClearScreen, or SetMode changing the mode)
  // while something was drawn or printed since the last wipe.
  virtual void aboutToWipe(const Screen& screen) = 0;

  // Frame events.
  virtual void demoStarting(int number, std::string_view name) = 0;
  // The user jumped back: the picture on `screen` is given up, and the show plays
  // again from its first demonstration with the same numbers, those before
  // `firstShown` unseen (as with --from).
  virtual void replayStarting(const Screen& screen, int firstShown) = 0;
  virtual void paused(long count) = 0;
  virtual void finalPauseStarting(const Screen& screen) = 0;
  virtual void ended() = 0;
  virtual void faulted(std::string_view message) = 0;
};

// A listener of a few of the show's events: every other one does nothing.
class ShowListener : public ShowObserver {
 public:
  void screenCleared() override {}
  void modeSet(int) override {}
  void windowSet(Single, Single, Single, Single) override {}
  void colourSet(int) override {}
  void pointPlotted(Single, Single, std::optional<Pixel>, int) override {}
  void lineDrawn(Single, Single, Single, Single, int) override {}
  void printed(int, int, Separator, std::string_view) override {}
  void aboutToWipe(const Screen&) override {}
  void demoStarting(int, std::string_view) override {}
  void replayStarting(const Screen&, int) override {}
  void paused(long) override {}
  void finalPauseStarting(const Screen&) override {}
  void ended() override {}
  void faulted(std::string_view) override {}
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
