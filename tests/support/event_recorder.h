// The one recorder of a show's events for tests: everything the screen, the pacer
// and the sequence report, in order, and per kind of event.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/observer.h"
#include "tests/support/comparisons.h"

namespace mg {

class Screen;

namespace test {

enum class EventKind {
  Clear,
  Mode,
  Window,
  Colour,
  Point,
  Line,
  Print,
  Wipe,
  DemoStart,
  Replay,
  Pause,
  FinalPause,
  End,
  Fault,
};

// Every record knows the screen it was made on: `screenNumber` counts the
// ClearScreen calls before it, so records can be grouped by cleared screen.
struct PlottedPoint {
  Single x, y;
  std::optional<Pixel> pixel;  // empty when the point fell off the screen
  int colour;
  int screenNumber;
};

struct DrawnLine {
  Single x1, y1, x2, y2;
  int colour;
  int screenNumber;
  std::array<Single, 4> ends() const { return {x1, y1, x2, y2}; }
  friend bool operator==(const DrawnLine&, const DrawnLine&) = default;
};

struct PrintedItem {
  int row, column;  // where its first character landed
  Separator separator;
  std::string text;
  int colour;  // the foreground when it was printed; -1 without a screen to ask
  int screenNumber;
  friend bool operator==(const PrintedItem&, const PrintedItem&) = default;
};

// A finished picture: the screen just before a wipe (EventKind::Wipe) or as the final
// pause starts (EventKind::FinalPause), the moments the snapshots are taken, with the
// show time then in counts (the sum of the pauses before it).
struct ShowMoment {
  EventKind kind;
  std::int64_t counts;
  ScreenPicture picture;
};

struct DemoStart {
  int number;
  std::string name;
  std::int64_t counts;
};

class EventRecorder : public ShowObserver {
 public:
  // `screen`, when given, tells each print item its foreground colour.
  explicit EventRecorder(const Screen* screen = nullptr) : screen_(screen) {}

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

  // The events of the kinds named, in order, a word each with the number that
  // defines it where there is one: "cls", "mode 7", "window", "colour 3", "point",
  // "line", "print", "wipe", "demo 2", "replay 3" (its first shown), "pause 1000", "final pause",
  // "end", "fault".
  std::vector<std::string> log(std::initializer_list<EventKind> kinds) const;

  std::vector<DrawnLine> linesOfScreen(int screenNumber) const;

  int clears = 0;
  std::vector<int> modes;
  std::vector<std::array<Single, 4>> windows;  // the corners as given
  std::vector<int> colours;
  std::vector<PlottedPoint> points;
  std::vector<DrawnLine> lines;
  std::vector<PrintedItem> prints;
  std::vector<long> pauses;
  std::int64_t counts = 0;           // the show time so far, in pause counts
  std::vector<ShowMoment> pictures;  // every finished picture, in order
  std::vector<DemoStart> demoStarts;
  std::vector<int> replays;  // the first shown of each replay after a jump back
  int endings = 0;
  std::vector<std::string> faults;

 private:
  struct Event {
    EventKind kind;
    long number;  // the mode, colour, demonstration, first shown or count; 0 where none
  };
  void add(EventKind kind, long number = 0) { events_.push_back({kind, number}); }

  const Screen* screen_;
  std::vector<Event> events_;
};

// Appends `items` to `log` `times` times over: for writing expected logs.
void appendRepeated(std::vector<std::string>& log, int times,
                    std::initializer_list<std::string_view> items);

// Failures show records field by field, not as bytes.
void PrintTo(const PlottedPoint& point, std::ostream* os);
void PrintTo(const DrawnLine& line, std::ostream* os);
void PrintTo(const PrintedItem& item, std::ostream* os);

}  // namespace test
}  // namespace mg
