// Passing the show's events on: every event reaches every target with its
// arguments, and the filter of the outputs drops none of them while it shows.
#include "screen/forwarding_observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shown_part.h"
#include "screen/screen.h"
#include "tests/support/event_recorder.h"

namespace mg {
namespace {

using test::DrawnLine;
using test::EventKind;
using test::EventRecorder;

constexpr std::initializer_list<EventKind> kEveryKind = {
    EventKind::Clear,     EventKind::Mode,   EventKind::Window, EventKind::Colour,
    EventKind::Point,     EventKind::Line,   EventKind::Print,  EventKind::Wipe,
    EventKind::DemoStart, EventKind::Replay, EventKind::Pause,  EventKind::FinalPause,
    EventKind::End,       EventKind::Fault};

// One event of the show: how it is sent, the word a recorder logs for it, and what
// the recorder must have kept of its arguments.
struct EventCase {
  const char* name;
  std::function<void(ShowObserver&, const Screen&)> send;
  std::string logged;
  std::function<void(const EventRecorder&)> expectArguments = [](const EventRecorder&) {};
};

const std::vector<EventCase>& everyEvent() {
  static const std::vector<EventCase> cases = {
      {"screenCleared", [](ShowObserver& o, const Screen&) { o.screenCleared(); }, "cls"},
      {"modeSet", [](ShowObserver& o, const Screen&) { o.modeSet(2); }, "mode 2"},
      {"windowSet", [](ShowObserver& o, const Screen&) { o.windowSet(-1.5f, 2, 3, 4.25f); },
       "window",
       [](const EventRecorder& r) {
         ASSERT_EQ(r.windows.size(), 1u);
         EXPECT_EQ(r.windows[0], (std::array<Single, 4>{-1.5f, 2, 3, 4.25f}));
       }},
      {"colourSet", [](ShowObserver& o, const Screen&) { o.colourSet(9); }, "colour 9"},
      {"pointPlotted",
       [](ShowObserver& o, const Screen&) {
         o.pointPlotted(0.5f, -0.25f, Pixel{3, 4}, 6);
       },
       "point",
       [](const EventRecorder& r) {
         ASSERT_EQ(r.points.size(), 1u);
         EXPECT_EQ(r.points[0].x, 0.5f);
         EXPECT_EQ(r.points[0].y, -0.25f);
         ASSERT_TRUE(r.points[0].pixel.has_value());
         EXPECT_EQ(r.points[0].pixel->column, 3);
         EXPECT_EQ(r.points[0].pixel->row, 4);
         EXPECT_EQ(r.points[0].colour, 6);
       }},
      {"lineDrawn", [](ShowObserver& o, const Screen&) { o.lineDrawn(1, 2, 3, 4, 5); }, "line",
       [](const EventRecorder& r) {
         EXPECT_EQ(r.lines, (std::vector<DrawnLine>{{1, 2, 3, 4, 5, 0}}));
       }},
      {"printed", [](ShowObserver& o, const Screen&) { o.printed(3, 7, Separator::Zone, "x = 1"); },
       "print",
       [](const EventRecorder& r) {
         ASSERT_EQ(r.prints.size(), 1u);
         EXPECT_EQ(r.prints[0].row, 3);
         EXPECT_EQ(r.prints[0].column, 7);
         EXPECT_EQ(r.prints[0].separator, Separator::Zone);
         EXPECT_EQ(r.prints[0].text, "x = 1");
       }},
      {"aboutToWipe", [](ShowObserver& o, const Screen& s) { o.aboutToWipe(s); }, "wipe"},
      {"demoStarting", [](ShowObserver& o, const Screen&) { o.demoStarting(4, "Hilbert"); },
       "demo 4",
       [](const EventRecorder& r) {
         ASSERT_EQ(r.demoStarts.size(), 1u);
         EXPECT_EQ(r.demoStarts[0].name, "Hilbert");
       }},
      {"replayStarting", [](ShowObserver& o, const Screen& s) { o.replayStarting(s, 3); },
       "replay 3"},
      {"paused", [](ShowObserver& o, const Screen&) { o.paused(1000); }, "pause 1000"},
      {"finalPauseStarting", [](ShowObserver& o, const Screen& s) { o.finalPauseStarting(s); },
       "final pause"},
      {"ended", [](ShowObserver& o, const Screen&) { o.ended(); }, "end"},
      {"faulted", [](ShowObserver& o, const Screen&) { o.faulted("Overflow"); }, "fault",
       [](const EventRecorder& r) { EXPECT_EQ(r.faults, std::vector<std::string>{"Overflow"}); }},
  };
  return cases;
}

class EveryEvent : public testing::TestWithParam<EventCase> {
 protected:
  Screen screen;  // the picture the screen events name; watched by no one
  EventRecorder first;
  EventRecorder second;
};

TEST_P(EveryEvent, ReachesEveryTargetWithItsArguments) {
  ForwardingObserver forwarding;
  forwarding.add(&first);
  forwarding.add(&second);
  GetParam().send(forwarding, screen);
  for (const EventRecorder* target : {&first, &second}) {
    EXPECT_EQ(target->log(kEveryKind), std::vector<std::string>{GetParam().logged});
    GetParam().expectArguments(*target);
  }
}

// A show's outputs from its first demonstration on see every event as it was sent,
// all but the replay after a jump back, which they never see.
TEST_P(EveryEvent, PassesThroughTheShownPartWhileItShows) {
  ShownPart shown(0);
  shown.add(&first);
  GetParam().send(shown, screen);
  const std::vector<std::string> expected = GetParam().logged.starts_with("replay")
                                                ? std::vector<std::string>{}
                                                : std::vector<std::string>{GetParam().logged};
  EXPECT_EQ(first.log(kEveryKind), expected);
  if (!expected.empty()) GetParam().expectArguments(first);
}

INSTANTIATE_TEST_SUITE_P(ShowObserver, EveryEvent, testing::ValuesIn(everyEvent()),
                         [](const testing::TestParamInfo<EventCase>& info) {
                           return std::string(info.param.name);
                         });

// Before the first demonstration shown only a fault passes.
TEST(ShownPart, HoldsBackEveryEventButAFaultBeforeTheFirstShown) {
  Screen screen;
  EventRecorder recorder;
  ShownPart shown(2);
  shown.add(&recorder);
  shown.demoStarting(1, "One");
  for (const EventCase& event : everyEvent()) {
    if (event.logged.starts_with("demo")) continue;  // a demonstration shown would start
    if (event.logged == "final pause" || event.logged == "end") continue;  // past the last
    event.send(shown, screen);
  }
  EXPECT_EQ(recorder.log(kEveryKind), std::vector<std::string>{"fault"});
}

}  // namespace
}  // namespace mg
