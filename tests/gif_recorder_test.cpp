// The GIF recorder on a show of small demonstrations, read back with the GIF
// decoder: its frames, their delays in show time, and the picture each one leaves
// on the logical screen.
#include "outputs/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "frame/sequence.h"
#include "tests/support/files.h"
#include "tests/support/gif_reading.h"
#include "tests/support/program_runner.h"
#include "tests/support/show_rig.h"

namespace mg {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kCountNs = 1000;
using test::kNsPerHundredth;

std::int64_t hundredths(std::int64_t counts) { return counts * kCountNs / kNsPerHundredth; }

// What the recording must show: the screen just before every wipe and at the final
// pause, with the show time in counts at that moment.
class FinishedPictures : public ShowListener {
 public:
  struct Moment {
    std::int64_t counts;
    test::Canvas picture;
  };
  void paused(long count) override { counts += count; }
  void aboutToWipe(const Screen& screen) override { take(screen); }
  void finalPauseStarting(const Screen& screen) override { take(screen); }
  void demoStarting(int number, std::string_view) override {
    demoStarts.resize(number + 1, 0);
    demoStarts[number] = counts;
  }

  std::int64_t counts = 0;
  std::vector<Moment> moments;
  std::vector<std::int64_t> demoStarts;  // counts at the start of each demonstration

 private:
  void take(const Screen& screen) { moments.push_back({counts, test::logicalPicture(screen)}); }
};

// The moments from `first` up to `end`, in hundredths from show time `fromCounts`.
std::vector<test::ShownMoment> momentsFrom(const FinishedPictures& pictures,
                                           std::int64_t fromCounts, std::size_t first,
                                           std::size_t end) {
  std::vector<test::ShownMoment> moments;
  for (std::size_t m = first; m < end; ++m) {
    moments.push_back({hundredths(pictures.moments[m].counts) - hundredths(fromCounts),
                       pictures.moments[m].picture});
  }
  return moments;
}

// Three small demonstrations in the three graphics modes, drawn much as the show
// draws: points with short pauses, lines with longer ones, text, closing pauses.
void dottedDemo(Show& show) {
  Screen& s = show.screen;
  s.ClearScreen();
  s.SetMode(7);
  s.SetWorldWindow(0, 0, 319, 199);
  s.PrintText("POINTS", Separator::NewLine);
  for (int i = 0; i < 700; ++i) {
    s.SetColour(1 + i % 15);
    s.PlotPoint(static_cast<Single>(20 + (i * 37) % 280), static_cast<Single>(20 + i % 150));
    show.Pause(1000);
  }
}

void lineDemo(Show& show) {
  Screen& s = show.screen;
  s.ClearScreen();
  s.SetMode(1);
  s.SetWorldWindow(-10, -10, 10, 10);
  s.PrintText("LINES", Separator::NewLine);
  for (int i = 0; i < 8; ++i) {
    s.DrawLine(-9, static_cast<Single>(-9 + 2 * i), 9, static_cast<Single>(9 - 2 * i));
    show.Pause(250000);
  }
  show.Pause(2000000);
}

void wideDemo(Show& show) {
  Screen& s = show.screen;
  s.ClearScreen();
  s.SetMode(2);
  s.SetWorldWindow(0, 0, 639, 199);
  for (int i = 0; i < 5; ++i) {
    s.PrintText("WIDE", Separator::Zone);
    s.DrawLine(static_cast<Single>(100 * i), 10, static_cast<Single>(100 * i + 90), 190);
    show.Pause(130000 + 1000 * i);
  }
  s.DrawLine(0, 100, 639, 100);
  show.Pause(5000);
  // The next picture lives for no show time at all, right after a frame: it must
  // still be a frame of its own, not lost and not replacing the one before.
  s.ClearScreen();
  s.PrintText("AGAIN", Separator::NewLine);
  s.ClearScreen();
  s.PrintText("DONE", Separator::NewLine);
  show.Pause(700000);
}

constexpr DemoEntry kSyntheticShow[] = {
    {"DottedDemo", dottedDemo}, {"LineDemo", lineDemo}, {"WideDemo", wideDemo}};

class GifRecorderTest : public ::testing::Test {
 protected:
  GifRecorderTest() { rig_.observe(pictures_); }

  RecordSettings settings(int from = 1, int to = 7) const {
    RecordSettings s;
    s.path = (dir_ / "show.gif").string();
    s.fromDemo = from;
    s.toDemo = to;
    s.countLength = std::chrono::nanoseconds(kCountNs);
    return s;
  }

  std::unique_ptr<GifRecorder> open(const RecordSettings& s) {
    std::string error;
    std::unique_ptr<GifRecorder> recorder = GifRecorder::open(s, rig_.screen, error);
    EXPECT_NE(recorder, nullptr) << error;
    EXPECT_EQ(error, "");
    if (recorder) rig_.observe(*recorder);
    return recorder;
  }

  ShowResult play(std::span<const DemoEntry> demos) {
    return DemoSequence(rig_.show, rig_.display, false, demos);
  }

  void finish(GifRecorder& recorder) {
    std::string error;
    EXPECT_TRUE(recorder.finish(error)) << error;
    rig_.stopObserving(recorder);
  }

  // Whether the finished pictures from `first` up to `end` are shown, the recording
  // having started at show time `fromCounts`.
  ::testing::AssertionResult ShowsFinishedPictures(const test::DecodedGif& gif,
                                                   std::int64_t fromCounts, std::size_t first,
                                                   std::size_t end) const {
    return test::ShowsEveryMoment(gif, momentsFrom(pictures_, fromCounts, first, end));
  }
  ::testing::AssertionResult ShowsEveryFinishedPicture(const test::DecodedGif& gif) const {
    return ShowsFinishedPictures(gif, 0, 0, pictures_.moments.size());
  }

  test::TempFolder dir_{"gif"};
  test::ShowRig rig_;
  FinishedPictures pictures_;
};

TEST_F(GifRecorderTest, EveryFinishedPictureIsAFrameAtItsMomentInShowTime) {
  std::unique_ptr<GifRecorder> recorder = open(settings());
  ASSERT_EQ(play(kSyntheticShow).outcome, ShowOutcome::Ended);
  finish(*recorder);

  const test::DecodedGif gif = test::decodeGif(dir_ / "show.gif");
  EXPECT_EQ(gif.version, "GIF89a");
  EXPECT_EQ(gif.width, test::kLogicalWidth);
  EXPECT_EQ(gif.height, test::kLogicalHeight);
  ASSERT_FALSE(gif.frames.empty());

  // The whole show, to the hundredth, and no frame shorter than two hundredths.
  const std::int64_t showNs = pictures_.counts * kCountNs;
  EXPECT_EQ(gif.duration(), showNs / kNsPerHundredth);
  EXPECT_LT(showNs - gif.duration() * kNsPerHundredth, kNsPerHundredth);
  for (const test::DecodedFrame& f : gif.frames) {
    EXPECT_GE(f.delay, 2) << "frame at " << f.start;
    EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
    EXPECT_EQ(f.colours, 16);
    EXPECT_FALSE(f.localMap);
  }
  // 700 points in 0.7 s make about one frame every two hundredths, not one a point.
  EXPECT_GE(gif.frames.size(), 35u);
  EXPECT_LE(gif.frames.size(), 70u);

  // Four wipes with something on the screen, and the final pause.
  ASSERT_EQ(pictures_.moments.size(), 5u);
  EXPECT_TRUE(ShowsEveryFinishedPicture(gif));
  EXPECT_TRUE(test::SamePicture(pictures_.moments.back().picture, gif.last, test::kLogicalWidth));
}

// A show whose frames can be worked out by hand (times in hundredths).
void timedDemo(Show& show) {
  Screen& s = show.screen;
  s.ClearScreen();
  s.SetMode(7);
  s.SetWorldWindow(0, 0, 319, 199);
  s.PlotPoint(10, 199);  // column 10, row 0
  show.Pause(300000);    // 0 to 30
  s.PlotPoint(100, 99);  // column 100, row 100
  show.Pause(500000);    // 30 to 80
  show.Pause(120000);    // 80 to 92, the same picture
  s.SetMode(2);          // wipes the two points
  s.SetWorldWindow(0, 0, 639, 199);
  s.PlotPoint(301, 149);  // column 301, row 50
  show.Pause(15000);      // 92 to 93.5
  s.PlotPoint(302, 149);  // too soon after the last frame: it waits for 94,
  show.Pause(15000);      // which this pause reaches (93.5 to 95)
  s.PlotPoint(303, 149);  // too soon again, and this pause ends before 96,
  show.Pause(5000);       // so the final picture at 95.5 joins the frame of 94
}

TEST_F(GifRecorderTest, DelaysFollowThePausesAndFramesHoldOnlyWhatChanged) {
  std::unique_ptr<GifRecorder> recorder = open(settings());
  const DemoEntry demos[] = {{"TimedDemo", timedDemo}};
  ASSERT_EQ(play(demos).outcome, ShowOutcome::Ended);
  finish(*recorder);

  struct Expected {
    int left, top, width, height, delay;
  };
  const Expected expected[] = {
      {0, 0, 640, 480, 30},  // the first frame covers the logical screen
      // A 320-wide pixel is 2 wide; row 100 = 20 x 5 starts at 20 x 12 = 240 and, first
      // of its five, takes 2 rows. The picture holds through 92.
      {200, 240, 2, 2, 62},
      {20, 0, 282, 242, 2},    // the mode change clears both points, rows 0 to 100
      {302, 120, 2, 2, 1001},  // row 50: 10 x 12; two points, then the final pause to 1095.5
  };
  const test::DecodedGif gif = test::decodeGif(dir_ / "show.gif");
  ASSERT_EQ(gif.frames.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const test::DecodedFrame& f = gif.frames[i];
    const Expected& e = expected[i];
    EXPECT_EQ((std::vector<int>{f.left, f.top, f.width, f.height, f.delay}),
              (std::vector<int>{e.left, e.top, e.width, e.height, e.delay}))
        << "frame " << i;
  }
  EXPECT_EQ(gif.duration(), hundredths(pictures_.counts));
  EXPECT_TRUE(ShowsEveryFinishedPicture(gif));
  EXPECT_TRUE(test::SamePicture(test::logicalPicture(rig_.screen), gif.last, test::kLogicalWidth));
}

TEST_F(GifRecorderTest, RecordsOnlyTheChosenDemonstrationsWhileTheShowRunsWhole) {
  std::unique_ptr<GifRecorder> recorder = open(settings(2, 2));
  ASSERT_EQ(play(kSyntheticShow).outcome, ShowOutcome::Ended);
  finish(*recorder);

  const test::DecodedGif gif = test::decodeGif(dir_ / "show.gif");
  ASSERT_FALSE(gif.frames.empty());
  ASSERT_EQ(pictures_.demoStarts.size(), 4u);
  const std::int64_t from = pictures_.demoStarts[2], to = pictures_.demoStarts[3];
  EXPECT_EQ(gif.duration(), hundredths(to) - hundredths(from));
  // Moment 0 is the first demonstration's picture, wiped by the second: not recorded.
  ASSERT_EQ(pictures_.moments[1].counts, to);
  EXPECT_FALSE(gif.first == pictures_.moments[0].picture);
  EXPECT_TRUE(ShowsFinishedPictures(gif, from, 1, 2));
  EXPECT_TRUE(test::SamePicture(pictures_.moments[1].picture, gif.last, test::kLogicalWidth));
  // The show went on to its end all the same.
  EXPECT_EQ(pictures_.moments.size(), 5u);
}

void quittingDemo(Show& show) {
  show.screen.ClearScreen();
  show.screen.SetMode(1);
  show.screen.SetWorldWindow(0, 0, 10, 10);
  show.screen.DrawLine(0, 0, 10, 10);
  show.Pause(40000);
  show.screen.PrintText("BYE", Separator::NewLine);
  throw QuitRequested{};  // the user ends the show here, as Q in a pause does
}

void faultingDemo(Show& show) {
  show.screen.ClearScreen();
  show.screen.SetMode(7);
  show.screen.PrintText("SOON", Separator::NewLine);
  show.Pause(40000);
  raiseFault(kDivisionByZero);
}

TEST_F(GifRecorderTest, AShowStoppedEarlyLeavesAPlayableGifOfWhatWasShown) {
  struct Case {
    const char* name;
    DemoEntry demo;
    ShowOutcome outcome;
    int fromDemo;
  };
  const Case cases[] = {
      {"quit", {"QuittingDemo", quittingDemo}, ShowOutcome::Quit, 1},
      {"fault", {"FaultingDemo", faultingDemo}, ShowOutcome::Faulted, 1},
      {"quit before the recording", {"QuittingDemo", quittingDemo}, ShowOutcome::Quit, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ShowRig rig;
    RecordSettings s = settings(c.fromDemo, 7);
    std::string error;
    std::unique_ptr<GifRecorder> recorder = GifRecorder::open(s, rig.screen, error);
    ASSERT_NE(recorder, nullptr) << error;
    rig.observe(*recorder);
    const DemoEntry demos[] = {c.demo};
    EXPECT_EQ(DemoSequence(rig.show, rig.display, false, demos).outcome, c.outcome);
    ASSERT_TRUE(recorder->finish(error)) << error;

    const test::DecodedGif gif = test::decodeGif(s.path);
    ASSERT_FALSE(gif.frames.empty());
    if (c.fromDemo == 1) {
      // Up to the last thing on the screen: the farewell text or the fault's message.
      EXPECT_TRUE(
          test::SamePicture(test::logicalPicture(rig.screen), gif.last, test::kLogicalWidth));
      EXPECT_GE(gif.frames.back().delay, 2);
      EXPECT_GE(gif.duration(), 4);
    } else {
      EXPECT_EQ(gif.frames.size(), 1u);
      EXPECT_TRUE(test::SamePicture(test::Canvas(test::kLogicalWidth * test::kLogicalHeight, 0),
                                    gif.last, test::kLogicalWidth));
    }
    fs::remove(s.path);
  }
}

TEST_F(GifRecorderTest, OpenRefusesWhatCannotBeWrittenBeforeTheShowStarts) {
  fs::create_directories(dir_ / "folder");
  struct Case {
    std::string path;
    int from, to;
    std::string option;
  };
  const Case cases[] = {
      {(dir_ / "missing" / "show.gif").string(), 1, 7, "--record:"},
      {(dir_ / "folder").string(), 1, 7, "--record:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.from) + " " + std::to_string(c.to));
    RecordSettings s = settings(c.from, c.to);
    s.path = c.path;
    std::string error;
    EXPECT_EQ(GifRecorder::open(s, rig_.screen, error), nullptr);
    EXPECT_EQ(error.rfind(c.option, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // Nothing was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(GifRecorderTest, TheFileAppearsOnlyWhenComplete) {
  {
    std::unique_ptr<GifRecorder> recorder = open(settings());
    const std::vector<std::string> during = dir_.names();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_NE(during[0], "show.gif");
    EXPECT_EQ(during[0].rfind("show.gif.", 0), 0u) << during[0];
    rig_.stopObserving(*recorder);
  }
  // A recorder dropped without finish() leaves nothing.
  EXPECT_TRUE(dir_.names().empty());

  std::unique_ptr<GifRecorder> recorder = open(settings());
  const DemoEntry demos[] = {{"TimedDemo", timedDemo}};
  play(demos);
  finish(*recorder);
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"show.gif"});
}

void longPauseDemo(Show& show) {
  show.screen.ClearScreen();
  show.screen.SetMode(7);
  show.screen.PrintText("LONG", Separator::NewLine);
  show.Pause(1000000);
}

TEST_F(GifRecorderTest, PausesLongerThanADelayCanHoldGoOnInEmptyFrames) {
  // One count of a millisecond: the pause lasts 1000 s, the final pause 10000 s.
  RecordSettings s = settings();
  s.countLength = std::chrono::milliseconds(1);
  std::unique_ptr<GifRecorder> recorder = open(s);
  const DemoEntry demos[] = {{"LongPauseDemo", longPauseDemo}};
  play(demos);
  finish(*recorder);

  const test::DecodedGif gif = test::decodeGif(dir_ / "show.gif");
  EXPECT_EQ(gif.duration(), (1000000 + 10000000) / 10);
  for (const test::DecodedFrame& f : gif.frames) EXPECT_LE(f.delay, 65535);
  EXPECT_TRUE(test::SamePicture(test::logicalPicture(rig_.screen), gif.last, test::kLogicalWidth));
}

TEST_F(GifRecorderTest, TheLongestCountStillKeepsTheShowsTimeExactly) {
  // A second a count, the longest the command line takes: the final pause alone
  // lasts 115 days of show time, and the recording still counts it to the hundredth.
  RecordSettings s = settings();
  s.countLength = std::chrono::seconds(1);
  std::unique_ptr<GifRecorder> recorder = open(s);
  const DemoEntry demos[] = {{"LongPauseDemo", longPauseDemo}};
  play(demos);
  finish(*recorder);
  EXPECT_EQ(test::totalDelay(dir_ / "show.gif"), (1000000LL + 10000000LL) * 100);
}

TEST_F(GifRecorderTest, ColoursOutsideTheFirstPaletteComeInMapsOfTheFramesOwn) {
  // Opened on a two-colour screen, the recording's global map is black and white.
  rig_.screen.SetMode(2);
  std::unique_ptr<GifRecorder> recorder = open(settings());
  ASSERT_EQ(play(kSyntheticShow).outcome, ShowOutcome::Ended);
  finish(*recorder);

  const test::DecodedGif gif = test::decodeGif(dir_ / "show.gif");
  bool anyLocal = false;
  for (const test::DecodedFrame& f : gif.frames) {
    anyLocal = anyLocal || f.localMap;
    EXPECT_LE(f.colours, 32);  // the mode's 16 colours and one that leaves pixels as they were
  }
  EXPECT_TRUE(anyLocal);
  EXPECT_TRUE(ShowsEveryFinishedPicture(gif));
}

// The moments of the snapshots, in pause counts, read from the trace: a wipe after
// something was drawn or printed, and the start of the final pause.
std::vector<std::int64_t> snapshotMoments(const std::string& trace) {
  std::vector<std::int64_t> moments;
  std::int64_t counts = 0, lastPauseStart = 0;
  bool drawn = false;
  int mode = 0;
  for (const std::string& line : test::splitLines(trace)) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    const bool wipes = word == "cls" || (word == "mode" && std::stoi(line.substr(5)) != mode);
    if (wipes && drawn) moments.push_back(counts);
    if (wipes) drawn = false;
    if (word == "mode") mode = std::stoi(line.substr(5));
    if (word == "point" || word == "line" || word == "print") drawn = true;
    if (word == "pause") {
      long n = 0;
      fields >> n;
      lastPauseStart = counts;
      counts += n;
    }
    if (word == "end") moments.push_back(lastPauseStart);
  }
  moments.push_back(counts);  // the whole show, last
  return moments;
}

TEST_F(GifRecorderTest, TheProgramsRecordingShowsEverySnapshotAtItsMoment) {
  // --count-ns 0 records at the default length of a count, kCountNs.
  const fs::path gifPath = dir_ / "show.gif", trace = dir_ / "trace.txt", shots = dir_ / "shots";
  const test::ProgramRun run =
      test::runProgram("--headless --count-ns 0 --clock 12:34:56.78 --record " + gifPath.string() +
                           " --trace " + trace.string() + " --snapshots " + shots.string(),
                       dir_);
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::int64_t> moments = snapshotMoments(test::readFile(trace));
  const std::int64_t showCounts = moments.back();
  moments.pop_back();
  std::vector<test::ShownMoment> snapshots;
  for (std::size_t i = 0; i < moments.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d.png", static_cast<int>(i + 1));
    const std::optional<test::RgbPicture> snapshot = test::readPng(shots / name);
    ASSERT_TRUE(snapshot) << "cannot read " << name;
    snapshots.push_back({hundredths(moments[i]), test::logicalPicture(*snapshot)});
  }
  std::size_t pngs = 0;
  for (const auto& entry : fs::directory_iterator(shots)) {
    pngs += entry.path().extension() == ".png";
  }
  ASSERT_EQ(pngs, snapshots.size());

  const test::DecodedGif gif = test::decodeGif(gifPath);
  ASSERT_FALSE(gif.frames.empty());
  EXPECT_EQ(gif.duration(), hundredths(showCounts));
  for (const test::DecodedFrame& f : gif.frames) EXPECT_GE(f.delay, 2) << "frame at " << f.start;
  EXPECT_TRUE(test::ShowsEveryMoment(gif, snapshots));
  EXPECT_TRUE(test::SamePicture(snapshots.back().picture, gif.last, test::kLogicalWidth));
}

TEST(GifRecorderOpen, ARecordingThatCannotBeWrittenIsRefusedWithTheSystemsReason) {
  Screen screen;
  RecordSettings settings;
  settings.path = "/dev/full";
  std::string error;
  EXPECT_FALSE(GifRecorder::open(settings, screen, error));
  EXPECT_EQ(error, "--record: cannot write /dev/full: No space left on device");
}

}  // namespace
}  // namespace mg
