// The program's outputs from the outside: the headless trace and snapshots, a part of
// the show and a loop, and outputs that cannot be written, closed descriptors, long
// names, planted links and device nodes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/program_fixture.h"
#include "tests/support/program_runner.h"

namespace mg {
namespace {

namespace fs = std::filesystem;
using test::completeGif;
using test::lastLine;
using test::partFiles;
using test::ProgramRun;
using test::ProgramTest;
using test::quietly;
using test::readFile;
using test::splitLines;
using test::startProgram;
using test::waitForEnd;
using test::wellFormedTrace;

// Lets the finished program write real traces, recordings and snapshots, then reads the files back
// and compares them with fixed text, with each other or with what was there before. A fixed
// --clock makes runs repeatable, which is what allows a part of the show or one round of a loop to
// be compared byte for byte with another run. The failure tests first arrange the surroundings,
// such as a full device, a size limit, a closed descriptor or links under likely names. They then
// check three things together: the exit status, the message and the state of the files left
// behind, including that no temporary file remains.
TEST_F(ProgramTest, HeadlessShowWritesItsTraceAndSnapshots) {
  const fs::path trace = dir_ / "trace.txt", shots = dir_ / "shots";
  const ProgramRun r = run("--headless --count-ns 0 --clock 12:34:56.78 --trace " + trace.string() +
                           " --snapshots " + shots.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  const std::vector<std::string> t = splitLines(readFile(trace));
  // The slice of eight lines and the look at the last two below need at least that many, so a
  // short trace has to end the test here.
  ASSERT_GT(t.size(), 8u);
  const std::vector<std::string> opening(t.begin(), t.begin() + 8);
  EXPECT_EQ(opening,
            (std::vector<std::string>{
                "cls", "mode 7", "window -20 35 20 -20", "print 1 1 nl \"D1 = -Y - Z\"",
                "print 2 1 nl \"D2 = x + Y / 5\"", "print 3 1 nl \"D3 = 1 / 5 + Z * (x - 5.7)\"",
                "colour 7", "point 0 0.0055 159 127 7"}));
  EXPECT_EQ(t.back(), "end");
  EXPECT_EQ(t[t.size() - 2], "pause 10000000");

  int pngs = 0, texts = 0;
  for (const auto& entry : fs::directory_iterator(shots)) {
    pngs += entry.path().extension() == ".png";
    texts += entry.path().extension() == ".txt";
  }
  EXPECT_EQ(pngs, 13);
  EXPECT_EQ(texts, 13);
  const std::vector<std::string> first = splitLines(readFile(shots / "01.txt"));
  // The text snapshot has a line for each of the 25 screen rows. Rows without text are kept as
  // empty lines, which the fourth row shows after the three printed formulas.
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[0], "D1 = -Y - Z");
  EXPECT_EQ(first[3], "");
  const std::string png = readFile(shots / "01.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // 320 x 200, big-endian in the header chunk.
  EXPECT_EQ(static_cast<unsigned char>(png[18]) * 256 + static_cast<unsigned char>(png[19]), 320);
  // The header chunk holds the width in bytes 16 to 19 and the height in 20 to 23, and the two low
  // bytes of each are enough: 320 is 1 * 256 + 64, 200 is 0 * 256 + 200. Without the cast a signed
  // char would turn 200 into -56.
  EXPECT_EQ(static_cast<unsigned char>(png[22]) * 256 + static_cast<unsigned char>(png[23]), 200);
}

TEST_F(ProgramTest, TheSameClockRepeatsTheShowExactly) {
  const ProgramRun a = run("--headless --count-ns 0 --clock 07:08:09.10 --trace -");
  const ProgramRun b = run("--headless --count-ns 0 --clock 07:08:09.10 --trace -");
  const ProgramRun c = run("--headless --count-ns 0 --clock 07:08:19.10 --trace -");
  ASSERT_EQ(a.status, 0);
  // Compared inside EXPECT_TRUE, so that a difference prints the short message and not two whole
  // traces.
  EXPECT_TRUE(a.out == b.out) << "two runs with the same clock differ";
  EXPECT_TRUE(a.out != c.out) << "the clock does not reach the show";
}

TEST_F(ProgramTest, PartOfTheShowWritesThatPartOfTheWholeShowsOutputs) {
  const std::string clock = " --headless --count-ns 0 --clock 23:59:59.99";
  const ProgramRun whole = run(clock + " --snapshots " + (dir_ / "whole").string());
  const ProgramRun upTo4 = run(clock + " --to 4 --trace -");
  const ProgramRun upTo5 = run(clock + " --to 5 --trace -");
  const ProgramRun part =
      run(clock + " --from 5 --to 5 --trace - --snapshots " + (dir_ / "part").string());
  ASSERT_EQ(part.status, 0) << part.err;
  // Demonstrations 1 to 4 are all of --to 4's trace but its final pause and end;
  // --to 5 goes on with the fifth, as the whole show does, then its final pause.
  const std::size_t unseen = upTo4.out.rfind("pause 10000000\n");
  ASSERT_NE(unseen, std::string::npos);
  // Up to this offset the two traces must be the same bytes. Only then does the rest of upTo5
  // start exactly where the fifth demonstration does, so that the part's trace can be compared
  // with it.
  ASSERT_EQ(upTo5.out.compare(0, unseen, upTo4.out, 0, unseen), 0);
  EXPECT_TRUE(part.out == upTo5.out.substr(unseen)) << part.out.substr(0, 200);
  // One snapshot: the fit's finished picture, the whole show's ninth.
  EXPECT_EQ(test::namesIn(dir_ / "part"), (std::vector<std::string>{"01.png", "01.txt"}));
  EXPECT_TRUE(readFile(dir_ / "part" / "01.png") == readFile(dir_ / "whole" / "09.png"));
  EXPECT_EQ(readFile(dir_ / "part" / "01.txt"), readFile(dir_ / "whole" / "09.txt"));
}

TEST_F(ProgramTest, ALoopRepeatsTheShowUntilStoppedWithItsOutputsGoingOn) {
  const std::string clock = " --headless --count-ns 0 --clock 12:34:56.78";
  // A recording where the build records.
  const auto recording = [&](const char* name) {
    return MATHGALLERY_HAS_RECORDER ? " --record " + (dir_ / name).string() : std::string();
  };
  const ProgramRun once = run(clock + " --trace -" + recording("once.gif"));
  ASSERT_EQ(once.status, 0) << once.err;

  // Two rounds of the trace, read as they come; closing the pipe then ends the program.
  const std::string command = test::programCommand() + clock + " --loop --trace -" +
                              recording("loop.gif") + " --snapshots " + (dir_ / "shots").string() +
                              " 2>/dev/null </dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string rounds[2];
  char line[4096];
  // The round is tested before fgets, so no line of the third round is taken here. The line "end"
  // is added to its round before the index moves on. A line longer than the buffer would arrive in
  // pieces and still be joined correctly.
  for (int round = 0; round < 2 && std::fgets(line, sizeof line, pipe);) {
    rounds[round] += line;
    if (std::string_view(line) == "end\n") ++round;
  }
  // A third round's snapshots are taken meanwhile, or soon.
  for (int i = 0; i < 200 && !fs::exists(dir_ / "shots" / "27.txt"); ++i) {
    // Reading has to go on while the test waits: with nobody emptying the pipe the program would
    // block on a full one and never reach the third round. Each pass reads to the next "end" and
    // then looks for the file again. A round makes 13 snapshots, so number 27 is the first of the
    // third.
    while (std::fgets(line, sizeof line, pipe)) {
      if (std::string_view(line) == "end\n") break;
    }
  }
  // Closes the reading end, so the program's next write to the trace fails, and then waits for the
  // command to finish. The files are compared only after this, when nothing writes to them any
  // more.
  pclose(pipe);
  EXPECT_TRUE(rounds[0] == once.out);
  EXPECT_TRUE(rounds[1] == once.out);
  // The recording holds the first round, complete as soon as that round ended.
  if (MATHGALLERY_HAS_RECORDER) {
    EXPECT_TRUE(readFile(dir_ / "loop.gif") == readFile(dir_ / "once.gif"));
  }
  // Snapshot numbers count on: the second round's first is the 14th.
  ASSERT_TRUE(fs::exists(dir_ / "shots" / "26.png"));
  EXPECT_TRUE(readFile(dir_ / "shots" / "14.png") == readFile(dir_ / "shots" / "01.png"));
  EXPECT_TRUE(readFile(dir_ / "shots" / "26.txt") == readFile(dir_ / "shots" / "13.txt"));
}

TEST_F(ProgramTest, AnOutputThatCannotBeWrittenStopsTheShowAndTheOthersAreCompleted) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const fs::path gif = dir_ / "show.gif";
  const ProgramRun r = run("--headless --count-ns 0 --trace /dev/full --record " + gif.string() +
                           " --snapshots " + (dir_ / "shots").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "mathgallery: --trace: cannot write /dev/full: No space left on device\n");
  // The trace failed, yet the recording must still have been closed properly, trailer included.
  EXPECT_TRUE(completeGif(gif));
  EXPECT_EQ(partFiles(dir_.path()), std::vector<std::string>{});
}

TEST_F(ProgramTest, AFullFileSystemLeavesTheEarlierOutputAsItWas) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // Beyond the file size limit a write fails as on a full disk (and the signal
  // that would end the program is ignored).
  for (const std::string option : {"--trace", "--record"}) {
    SCOPED_TRACE(option);
    const fs::path target = dir_ / "earlier", err = dir_ / "stderr";
    std::ofstream(target) << "the earlier run's\n";
    const pid_t child = startProgram({"--headless", "--count-ns", "0", option, target.string()},
                                     [err, quiet = quietly(err)] {
                                       quiet();
                                       // 64 KiB as both soft and hard limit, set in the child
                                       // after the fork. The limit survives exec and so binds the
                                       // program, while the test process keeps its own.
                                       const rlimit limit{64 * 1024, 64 * 1024};
                                       setrlimit(RLIMIT_FSIZE, &limit);
                                     });
    const int raw = waitForEnd(child, err);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    const std::string message = readFile(err);
    EXPECT_EQ(splitLines(message).size(), 1u) << message;
    EXPECT_NE(message.find("mathgallery: " + option + ": cannot write " + target.string() +
                           ": File too large"),
              std::string::npos)
        << message;
    // The failed run must not have touched the target: its partial output goes elsewhere and is
    // gone at the end, as the next check shows.
    EXPECT_EQ(readFile(target), "the earlier run's\n");
    EXPECT_EQ(partFiles(dir_.path()), std::vector<std::string>{});
  }
}

TEST_F(ProgramTest, ClosedStandardDescriptorsNeverBecomeAnOutput) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // Without a desktop the program says so on standard error: not into its outputs.
  const fs::path trace = dir_ / "trace.txt", gif = dir_ / "show.gif";
  // A newly opened file gets the lowest free descriptor number. With standard error closed, a
  // trace could become descriptor 2 and receive the program's messages. The redirections are
  // applied from left to right, so the closing one at the end of the command overrides /dev/null.
  for (const std::string closing : {"2>&-", ">&-", "<&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closing);
    // No --headless and no display: this makes the program print its message about the missing
    // window, which is the text that must not turn up in an output.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + test::programCommand() +
                                " --count-ns 0 --trace " + trace.string() + " --record " +
                                gif.string() + " </dev/null >/dev/null 2>/dev/null " + closing;
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    const std::string text = readFile(trace);
    EXPECT_TRUE(wellFormedTrace(text)) << text.substr(0, 200);
    EXPECT_EQ(lastLine(text), "end");
    EXPECT_TRUE(completeGif(gif));
    EXPECT_EQ(readFile(gif).find("mathgallery:"), std::string::npos);
  }
  const std::string command = test::programCommand() + " --headless --count-ns 0 --trace - >&- 2>" +
                              (dir_ / "stderr").string();
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
  EXPECT_EQ(readFile(dir_ / "stderr"),
            "mathgallery: --trace: expected a file name: standard output is closed\n");
}

TEST_F(ProgramTest, FileNamesAsLongAsTheSystemAllowsAreWritten) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // Linux file systems commonly allow 255 bytes for a name. At 250 only five are left, so a
  // temporary name made by adding a process number and a suffix to the full name would be too
  // long.
  const fs::path trace = dir_ / std::string(250, 't'), gif = dir_ / std::string(250, 'g');
  const ProgramRun r =
      run("--headless --count-ns 0 --trace " + trace.string() + " --record " + gif.string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lastLine(readFile(trace)), "end");
  EXPECT_TRUE(completeGif(gif));
}

TEST_F(ProgramTest, LinksPlantedForPredictableNamesAreNeverFollowed) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // Another user who can write into the output folders plants links under the
  // names a program might use for its temporary files; the child waits until they
  // are in place.
  const fs::path shots = dir_ / "shots";
  fs::create_directories(shots);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t child =
      startProgram({"--headless", "--count-ns", "0", "--trace", (dir_ / "trace.txt").string(),
                    "--record", (dir_ / "show.gif").string(), "--snapshots", shots.string()},
                   [&, quiet = quietly(dir_ / "stderr")] {
                     // The child must close its own copy of the writing end first. The read then
                     // returns when the test closes the last copy; with one still open in the
                     // child it would wait forever.
                     quiet();
                     ::close(go[1]);
                     char byte;
                     [[maybe_unused]] const ssize_t n = ::read(go[0], &byte, 1);
                   });
  ::close(go[0]);
  // exec keeps the process number, so the names that contain it can be worked out while the child
  // still waits.
  const std::string pid = std::to_string(child);
  std::vector<fs::path> victims;
  for (const fs::path& planted :
       {dir_ / ("show.gif." + pid + ".part"), dir_ / ("trace.txt." + pid + ".part"),
        dir_ / ("trace.txt.tmp" + pid), shots / (".mathgallery-probe" + pid),
        shots / ("01.png.tmp" + pid), shots / ("01.txt.tmp" + pid)}) {
    // Each link gets a victim of its own, numbered by how many exist so far. A write through any
    // link then shows in that file, and the failure names it.
    const fs::path victim = dir_ / ("victim" + std::to_string(victims.size()));
    std::ofstream(victim) << "precious\n";
    fs::create_symlink(victim, planted);
    victims.push_back(victim);
  }
  ::close(go[1]);
  const int raw = waitForEnd(child, dir_ / "stderr");
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << readFile(dir_ / "stderr");
  for (const fs::path& victim : victims) EXPECT_EQ(readFile(victim), "precious\n") << victim;
}

TEST_F(ProgramTest, ADeviceNodeAsAnOutputIsWrittenThroughNotReplaced) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const fs::path node = dir_ / "null";
  // Character device 1, 3 is the null device on Linux. Making it in the test's folder means that a
  // program which replaced its output by renaming would harm only this node.
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "making a device node needs root";
  const ProgramRun r = run("--headless --count-ns 0 --record " + node.string() + " --trace " +
                           node.string() + " --snapshots " + (dir_ / "shots").string());
  EXPECT_EQ(r.status, 0) << r.err;
  // Had the output been put in place by a rename, a regular file would stand here.
  EXPECT_TRUE(fs::is_character_file(node));
  EXPECT_EQ(partFiles(dir_.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace mg
