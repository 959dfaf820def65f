// The trace: one line for every screen operation and pause, in the order made.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "frame/observer.h"

namespace mg {

class TraceWriter : public ShowObserver {
 public:
  // Writes to `out`, which stays open and owned by the caller.
  explicit TraceWriter(std::FILE* out) : out_(out) {}

  void screenCleared() override;
  void modeSet(int mode) override;
  void windowSet(Single x1, Single y1, Single x2, Single y2) override;
  void colourSet(int colour) override;
  void pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) override;
  void lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) override;
  void printed(int row, int column, Separator separator, std::string_view text) override;
  void paused(long count) override;
  void ended() override;
  void faulted(std::string_view message) override;

 private:
  void write(std::initializer_list<std::string_view> fields);

  std::FILE* out_;
  std::string line_;     // reused, so a line costs no allocation
  bool closed_ = false;  // nothing follows a fault
};

// The shortest decimal form that reads back as the same Single.
std::string shortestText(Single value);

}  // namespace mg
