// The recording's show-time policy on its own, with frames that only note what
// they were asked: one pause count is one hundredth of show time here.
#include "outputs/gif_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mg {
namespace {

using gif::FrameSchedule;

constexpr std::int64_t kHundredth = 10'000'000;  // ns

// Frames that note every request; the screen changes when a test draws.
class NotedFrames : public gif::Frames {
 public:
  void draw() { changed_ = true; }
  // The next frame taken shows no change (the screen was drawn in its own colours).
  void drawInvisibly() {
    changed_ = true;
    nextShowsNoChange_ = true;
  }
  void failWrites() { writesFail_ = true; }

  std::vector<std::string> notes;

 private:
  bool screenChanged() const override { return changed_; }
  void lookAtScreen() override {
    changed_ = false;
    notes.push_back("look");
  }
  bool takeFrame() override {
    changed_ = false;
    if (nextShowsNoChange_) {
      nextShowsNoChange_ = false;
      return false;
    }
    notes.push_back("take");
    return true;
  }
  void retakeLastFrame() override {
    changed_ = false;
    notes.push_back("retake");
  }
  bool writeFrame(int delay) override { return note("frame", delay); }
  bool writeHold(int delay) override { return note("hold", delay); }
  bool writeBlankScreen() override { return note("blank", 0); }

  bool note(const std::string& what, int delay) {
    notes.push_back(what + " " + std::to_string(delay));
    return !writesFail_;
  }

  bool changed_ = false;
  bool nextShowsNoChange_ = false;
  bool writesFail_ = false;
};

using Notes = std::vector<std::string>;

class FrameScheduleTest : public ::testing::Test {
 protected:
  explicit FrameScheduleTest(gif::ScheduleSettings settings = {1, 7, kHundredth})
      : schedule_(settings, frames_) {
    schedule_.showStarting();
  }

  NotedFrames frames_;
  FrameSchedule schedule_;
};

TEST_F(FrameScheduleTest, AFrameLastsFromItsChangeToTheNextOne) {
  frames_.draw();
  schedule_.paused(30);  // 0 to 30
  frames_.draw();
  schedule_.paused(50);  // 30 to 80
  schedule_.paused(12);  // 80 to 92: the same picture, no frame
  schedule_.pictureFinished();
  EXPECT_TRUE(schedule_.finish());
  EXPECT_EQ(frames_.notes, (Notes{"look", "take", "take", "frame 30", "frame 62"}));
}

TEST_F(FrameScheduleTest, AChangeTooSoonWaitsForTheShortestFrameOrJoinsTheNextChange) {
  frames_.draw();
  schedule_.paused(1);  // a frame from 0
  frames_.draw();
  schedule_.paused(1);  // 1 to 2: the frame from 0 lasts to 2 at least, which this misses
  frames_.draw();
  schedule_.paused(3);  // 2 to 5: the frame starts at 2
  schedule_.showEnded();
  EXPECT_EQ(frames_.notes, (Notes{"look", "take", "take", "frame 2", "frame 3"}));
}

TEST_F(FrameScheduleTest, AFinishedPictureTooSoonReplacesTheLastFrameOnlyOnce) {
  frames_.draw();
  schedule_.paused(1);  // a frame from 0
  frames_.draw();
  schedule_.pictureFinished();  // at 1: it becomes the frame from 0
  frames_.draw();
  schedule_.pictureFinished();  // at 1 again: it may not replace that one, so starts at 2
  schedule_.paused(10);
  schedule_.showEnded();
  EXPECT_EQ(frames_.notes, (Notes{"look", "take", "retake", "take", "frame 2", "frame 9"}));
}

TEST_F(FrameScheduleTest, ADrawingThatShowsNoChangeIsNoFrame) {
  frames_.draw();
  schedule_.paused(1);
  frames_.drawInvisibly();
  schedule_.paused(5);
  schedule_.showEnded();
  EXPECT_EQ(frames_.notes, (Notes{"look", "take", "frame 6"}));
}

TEST_F(FrameScheduleTest, DelaysBeyondTheLargestGoOnInHolds) {
  frames_.draw();
  schedule_.paused(3 * gif::kMaxDelay + 10);
  schedule_.showEnded();
  EXPECT_EQ(frames_.notes,
            (Notes{"look", "take", "frame 65535", "hold 65535", "hold 65535", "hold 10"}));
}

TEST_F(FrameScheduleTest, AFailedWriteEndsTheRecording) {
  frames_.failWrites();
  frames_.draw();
  schedule_.paused(5);
  frames_.draw();
  schedule_.paused(5);  // the first frame's write fails
  frames_.draw();
  schedule_.paused(5);
  EXPECT_FALSE(schedule_.finish());
  EXPECT_EQ(frames_.notes, (Notes{"look", "take", "take", "frame 5"}));
}

class ChosenDemonstrations : public FrameScheduleTest {
 protected:
  ChosenDemonstrations() : FrameScheduleTest({2, 3, kHundredth}) {}
};

TEST_F(ChosenDemonstrations, OnlyThoseAreRecordedFromTheirStartToTheNextOnesStart) {
  frames_.draw();
  schedule_.paused(40);  // the first demonstration: not recorded
  schedule_.demoStarting(2);
  frames_.draw();
  schedule_.paused(10);  // 40 to 50: the recording's 0 to 10
  schedule_.demoStarting(3);
  frames_.draw();
  schedule_.paused(7);
  schedule_.demoStarting(4);  // the third demonstration's picture is the last frame
  frames_.draw();
  schedule_.paused(100);
  EXPECT_TRUE(schedule_.finish());
  EXPECT_EQ(frames_.notes, (Notes{"look", "take", "take", "frame 10", "frame 7"}));
}

TEST_F(ChosenDemonstrations, AShowThatNeverReachesThemIsOneBlankScreen) {
  frames_.draw();
  schedule_.paused(40);
  schedule_.showEnded();
  EXPECT_TRUE(schedule_.finish());
  EXPECT_EQ(frames_.notes, (Notes{"blank 0"}));
}

}  // namespace
}  // namespace mg
