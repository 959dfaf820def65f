// A show without a display, and a recorder of what it draws, for tests.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "frame/show.h"

namespace mg::testing {

class InstantDisplay : public Display {
 public:
  UserRequest waitUntil(ShowClock::time_point) override { return UserRequest::None; }
  void showFault(bool) override {}
};

struct PlottedPoint {
  Single x, y;
  std::optional<Pixel> pixel;
  int colour;
};

struct PrintedItem {
  int row, column;
  Separator separator;
  std::string text;
};

class Recorder : public ShowObserver {
 public:
  void pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) override {
    points.push_back({x, y, pixel, colour});
  }
  void colourSet(int colour) override { colours.push_back(colour); }
  void printed(int row, int column, Separator separator, std::string_view text) override {
    prints.push_back({row, column, separator, std::string(text)});
  }
  void paused(long count) override { pauses.push_back(count); }

  std::vector<PlottedPoint> points;
  std::vector<int> colours;
  std::vector<PrintedItem> prints;
  std::vector<long> pauses;
};

// Everything a demonstration needs, with a fixed clock and pauses that never wait.
struct ShowRig {
  explicit ShowRig(TimeOfDay clock = {12, 0, 0, 0})
      : screen(observers),
        numerics([clock] { return clock; }),
        pacer(std::chrono::nanoseconds(0), display, observers),
        show{observers, screen, numerics, pacer, carry} {
    observers.add(&recorder);
  }

  Observers observers;
  Screen screen;
  Numerics numerics;
  InstantDisplay display;
  Pacer pacer;
  Carryover carry;
  Show show;
  Recorder recorder;
};

}  // namespace mg::testing
