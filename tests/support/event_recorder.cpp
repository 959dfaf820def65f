/*
 * Records a show's callbacks in two ways at once: details go into public lists or counters by
 * kind, and each call also adds an entry to one common sequence, from which log() picks the kinds
 * asked for. Two running totals tie the records together: the clears so far become a record's
 * screen number, and the summed pauses become its show time. Both are read at the moment of the
 * call, so the callbacks have to arrive in the show's own order.
 */
#include "tests/support/event_recorder.h"

#include <algorithm>

#include "screen/screen.h"

namespace mg::test {

void EventRecorder::screenCleared() {
  // Whatever is drawn before the first clear belongs to screen 0, and what follows that clear to
  // screen 1.
  ++clears;
  add(EventKind::Clear);
}

void EventRecorder::modeSet(int mode) {
  modes.push_back(mode);
  add(EventKind::Mode, mode);
}

void EventRecorder::windowSet(Single x1, Single y1, Single x2, Single y2) {
  windows.push_back({x1, y1, x2, y2});
  add(EventKind::Window);
}

void EventRecorder::colourSet(int colour) {
  colours.push_back(colour);
  add(EventKind::Colour, colour);
}

void EventRecorder::pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) {
  points.push_back({x, y, pixel, colour, clears});
  add(EventKind::Point);
}

void EventRecorder::lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) {
  lines.push_back({x1, y1, x2, y2, colour, clears});
  add(EventKind::Line);
}

void EventRecorder::printed(int row, int column, Separator separator, std::string_view text) {
  // The callback carries no colour, so the screen is asked now, while its foreground is still the
  // one at this print. The screen given to the constructor must therefore outlive the recording.
  const int colour = screen_ != nullptr ? screen_->colour() : -1;
  // The text arrives as a view and is copied, so the record does not depend on the caller's
  // buffer.
  prints.push_back({row, column, separator, std::string(text), colour, clears});
  add(EventKind::Print);
}

void EventRecorder::aboutToWipe(const Screen& screen) {
  // The picture has to be copied during this call, since the wipe that follows would destroy it.
  pictures.push_back({EventKind::Wipe, counts, ScreenPicture::of(screen)});
  add(EventKind::Wipe);
}

void EventRecorder::demoStarting(int number, std::string_view name) {
  demoStarts.push_back({number, std::string(name), counts});
  add(EventKind::DemoStart, number);
}

void EventRecorder::replayStarting(const Screen& /*screen*/, int firstShown) {
  replays.push_back(firstShown);
  add(EventKind::Replay, firstShown);
}

void EventRecorder::paused(long count) {
  pauses.push_back(count);
  // Moments recorded later include this pause, earlier ones do not: with pauses of 1000 and 500, a
  // wipe between them is stamped 1000 and one after both 1500.
  counts += count;
  add(EventKind::Pause, count);
}

void EventRecorder::finalPauseStarting(const Screen& screen) {
  pictures.push_back({EventKind::FinalPause, counts, ScreenPicture::of(screen)});
  add(EventKind::FinalPause);
}

void EventRecorder::ended() {
  ++endings;
  add(EventKind::End);
}

void EventRecorder::faulted(std::string_view message) {
  faults.emplace_back(message);
  add(EventKind::Fault);
}

namespace {

std::string word(EventKind kind) {
  // There is no default label, so a compiler that checks switches over enums can report a kind
  // that lacks a word.
  switch (kind) {
    case EventKind::Clear:
      return "cls";
    case EventKind::Mode:
      return "mode";
    case EventKind::Window:
      return "window";
    case EventKind::Colour:
      return "colour";
    case EventKind::Point:
      return "point";
    case EventKind::Line:
      return "line";
    case EventKind::Print:
      return "print";
    case EventKind::Wipe:
      return "wipe";
    case EventKind::DemoStart:
      return "demo";
    case EventKind::Replay:
      return "replay";
    case EventKind::Pause:
      return "pause";
    case EventKind::FinalPause:
      return "final pause";
    case EventKind::End:
      return "end";
    case EventKind::Fault:
      return "fault";
  }
  return "?";
}

// Has to match the callbacks that pass a number to add(). The others store 0, and listing one here
// would turn "cls" into "cls 0".
bool hasNumber(EventKind kind) {
  return kind == EventKind::Mode || kind == EventKind::Colour || kind == EventKind::DemoStart ||
         kind == EventKind::Replay || kind == EventKind::Pause;
}

const char* separatorName(Separator separator) {
  switch (separator) {
    case Separator::Semicolon:
      return "\";\"";
    case Separator::Zone:
      return "\",\"";
    case Separator::NewLine:
      return "new line";
  }
  return "?";
}

}  // namespace

std::vector<std::string> EventRecorder::log(std::initializer_list<EventKind> kinds) const {
  std::vector<std::string> result;
  for (const Event& event : events_) {
    // An empty list of kinds matches nothing and gives an empty log.
    if (std::find(kinds.begin(), kinds.end(), event.kind) == kinds.end()) continue;
    std::string entry = word(event.kind);
    if (hasNumber(event.kind)) entry.append(1, ' ').append(std::to_string(event.number));
    result.push_back(std::move(entry));
  }
  return result;
}

// Returns copies in drawing order; a number no line was drawn on gives an empty list.
std::vector<DrawnLine> EventRecorder::linesOfScreen(int screenNumber) const {
  std::vector<DrawnLine> result;
  for (const DrawnLine& line : lines) {
    if (line.screenNumber == screenNumber) result.push_back(line);
  }
  return result;
}

void appendRepeated(std::vector<std::string>& log, int times,
                    std::initializer_list<std::string_view> items) {
  // A count of zero or less appends nothing. Each pass adds the whole group, so "a", "b" twice
  // gives a, b, a, b.
  for (int k = 0; k < times; ++k) log.insert(log.end(), items.begin(), items.end());
}

// googletest finds these overloads through the namespace of the record types, so they must stay in
// mg::test.
void PrintTo(const PlottedPoint& point, std::ostream* os) {
  *os << "point (" << point.x << ", " << point.y << ") ";
  // The pixel is empty for a point off the screen and may be read only after this test.
  if (point.pixel) {
    *os << "at pixel (" << point.pixel->column << ", " << point.pixel->row << ")";
  } else {
    *os << "off the screen";
  }
  *os << " in colour " << point.colour << " on screen " << point.screenNumber;
}

void PrintTo(const DrawnLine& line, std::ostream* os) {
  *os << "line (" << line.x1 << ", " << line.y1 << ") to (" << line.x2 << ", " << line.y2
      << ") in colour " << line.colour << " on screen " << line.screenNumber;
}

// The text is quoted so that leading and trailing spaces show in a failure.
void PrintTo(const PrintedItem& item, std::ostream* os) {
  *os << "\"" << item.text << "\" at row " << item.row << ", column " << item.column
      << ", separator " << separatorName(item.separator) << ", in colour " << item.colour
      << " on screen " << item.screenNumber;
}

}  // namespace mg::test
