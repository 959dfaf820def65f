// How the program ends from the outside: a fault, the stop and ending signals, a
// broken pipe; what each ending leaves of the outputs, however early it comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "demos/demos.h"
#include "tests/support/ending_signals.h"
#include "tests/support/files.h"
#include "tests/support/program_fixture.h"
#include "tests/support/program_runner.h"

namespace mg {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::anyPartFileWithBytes;
using test::completeGif;
using test::eventually;
using test::lastLine;
using test::partFiles;
using test::ProgramTest;
using test::quietly;
using test::readFile;
using test::splitLines;
using test::startProgram;
using test::waitForEnd;
using test::wellFormedTrace;

// The child runs runProgram on a table of its own, where an ordinary demonstration comes before
// the faulty one, so the fault meets a show already under way. The parent judges the ending only
// from outside: exit status, standard error and the trace file.
TEST_F(ProgramTest, AFaultStopsTheShowWithItsMessageAndStatusOne) {
  static constexpr DemoEntry demos[] = {{"RosslerDemo", RosslerDemo},
                                        {"DividingDemo", test::DividingDemo}};
  const fs::path trace = dir_ / "trace.txt", err = dir_ / "stderr", shots = dir_ / "shots";
  const pid_t child = test::startChild([&] {
    // Standard input is a pipe nobody writes to: a key prompt would wait forever.
    int never[2];
    // 99 differs from the status 1 expected below, so a failed set-up cannot pass for the fault.
    if (pipe(never) != 0) return 99;
    // The child keeps the write end open too. With no writer left, a read would return end of file
    // at once and a key prompt would go unnoticed; this way it blocks and shows up as the 30 s
    // timeout.
    dup2(never[0], STDIN_FILENO);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errFd, STDERR_FILENO);
    const int nullFd = ::open("/dev/null", O_WRONLY);
    dup2(nullFd, STDOUT_FILENO);
    std::string a0 = "mathgallery", a1 = "--headless", a2 = "--count-ns", a3 = "0", a4 = "--trace",
                a5 = trace.string();
    // The strings a0 to a5 own the characters, since argv needs writable ones, and must outlive
    // the call. The closing null pointer is not counted, hence 6 for seven elements.
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    return mg::runProgram(6, argv, demos);  // the program's own, in this process
  });
  ASSERT_GE(child, 0);
  const std::optional<int> status = test::waitForExit(child, 30s);
  ASSERT_TRUE(status) << "the program did not end after its fault: " << readFile(err);
  EXPECT_EQ(*status, 1);
  // The whole of standard error is compared, so a message printed twice, or any other output
  // beside it, fails as well.
  EXPECT_EQ(readFile(err), "mathgallery: Division by zero in DividingDemo\n");
  const std::vector<std::string> t = splitLines(readFile(trace));
  ASSERT_FALSE(t.empty());
  // The trace names the fault without the demonstration, unlike standard error. The line before it
  // must be the last thing drawn, which shows that nothing traced ahead of the fault was lost.
  EXPECT_EQ(t.back(), "fault Division by zero");
  EXPECT_EQ(t[t.size() - 2], "print 1 1 ; \"dividing\"");
}

// Draws a little, then cannot have the memory it asks for.
void HungryDemo(Show& show) {
  show.screen.ClearScreen();
  show.screen.SetMode(7);
  show.screen.PrintText("hungry", Separator::Semicolon);
  // This is the last call that leaves a trace line, so the test can look for "pause 10" directly
  // before the fault.
  show.Pause(10);
  // Thrown by hand rather than provoked by a huge allocation, whose outcome would depend on the
  // machine's memory and overcommit settings.
  throw std::bad_alloc();
}

// An exception from the standard library has to end like a fault of the show: status 1, one
// message naming the demonstration, a closed trace and a GIF that is whole.
TEST_F(ProgramTest, RunningOutOfMemoryIsAFaultThatCompletesTheOutputs) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "this case records: this build cannot";
  static constexpr DemoEntry demos[] = {{"RosslerDemo", RosslerDemo}, {"HungryDemo", HungryDemo}};
  const fs::path trace = dir_ / "trace.txt", gif = dir_ / "show.gif", err = dir_ / "stderr";
  const pid_t child = test::startChild([&] {
    // Opened for both directions because one descriptor serves as input and output; reading from
    // /dev/null gives end of file at once.
    const int nullFd = ::open("/dev/null", O_RDWR);
    dup2(nullFd, STDIN_FILENO);
    dup2(nullFd, STDOUT_FILENO);
    // quietly() returns a callable, which is run on the spot here because the child calls
    // runProgram itself. The tests that use startProgram hand the callable over instead.
    test::quietly(err)();
    std::string a0 = "mathgallery", a1 = "--headless", a2 = "--count-ns", a3 = "0", a4 = "--trace",
                a5 = trace.string(), a6 = "--record", a7 = gif.string();
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(),
                    a5.data(), a6.data(), a7.data(), nullptr};
    return mg::runProgram(8, argv, demos);
  });
  ASSERT_GE(child, 0);
  const std::optional<int> status = test::waitForExit(child, 60s);
  ASSERT_TRUE(status) << "the program did not end after running out of memory";
  EXPECT_EQ(*status, 1);
  EXPECT_EQ(readFile(err), "mathgallery: Out of memory in HungryDemo\n");
  const std::vector<std::string> t = splitLines(readFile(trace));
  // size() is unsigned: with fewer than two lines, size() - 2 would wrap round to a huge index, so
  // the test has to end here.
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t.back(), "fault Out of memory");
  EXPECT_EQ(t[t.size() - 2], "pause 10");
  EXPECT_TRUE(completeGif(gif));
  EXPECT_EQ(partFiles(dir_.path()), std::vector<std::string>{});
}

// A stop counts as an orderly exit with 128 plus the signal number: 130 for SIGINT (2) and 143 for
// SIGTERM (15).
TEST_F(ProgramTest, StopSignalsEndTheShowWithTheConventionalStatus) {
  for (const int signal : {SIGINT, SIGTERM}) {
    // The signal number in the names (shots2, shots15) keeps the second round from taking the
    // first round's files for its own.
    const fs::path shots = dir_ / ("shots" + std::to_string(signal));
    const fs::path trace = dir_ / ("trace" + std::to_string(signal));
    // Standard input and output on /dev/null; standard error stays the test's.
    const pid_t child = startProgram({"--headless", "--count-ns", "200", "--snapshots",
                                      shots.string(), "--trace", trace.string()},
                                     [] {
                                       const int nullFd = ::open("/dev/null", O_RDWR);
                                       dup2(nullFd, STDIN_FILENO);
                                       dup2(nullFd, STDOUT_FILENO);
                                     });
    ASSERT_GE(child, 0);
    // Into the show (its first trace lines are out, in the trace's temporary file
    // beside it), however fast the machine or emulator, and a little further.
    const auto traceStarted = [&] {
      // Matching by prefix finds the temporary file, whose name begins with the final one. The
      // size matters: an empty file only proves that the trace was opened, not that the show has
      // begun.
      for (const auto& entry : fs::directory_iterator(dir_.path()))
        if (entry.path().filename().string().starts_with(trace.filename().string()) &&
            entry.is_regular_file() && entry.file_size() > 0)
          return true;
      return false;
    };
    ASSERT_TRUE(eventually(traceStarted)) << "no trace began: " << test::howItWent(child);
    std::this_thread::sleep_for(200ms);
    kill(child, signal);
    // This is the raw wait status, not the exit code. WEXITSTATUS means something only once
    // WIFEXITED holds, hence the ASSERT before it.
    const int raw = waitForEnd(child);
    ASSERT_TRUE(WIFEXITED(raw)) << "killed instead of stopping";
    EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
    for (const auto& entry : fs::directory_iterator(shots)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(entry.path().extension() == ".png" || entry.path().extension() == ".txt")
          << "left behind: " << name;
    }
  }
}

TEST_F(ProgramTest, EveryEndingSignalCompletesTheOutputsWithTheConventionalStatus) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const bool emulated = std::string(MATHGALLERY_RUNNER) != "";
  for (const int signal : test::signalsThatEndAProgram(!emulated)) {
    SCOPED_TRACE(strsignal(signal));
    // An ignored signal stays ignored in child processes, even across exec. If the test itself was
    // started that way, as under nohup for SIGHUP, the program would not end and the wait below
    // would be in vain.
    if (test::ignoredHere(signal)) continue;
    // A directory for each signal, so that the search for a part file with bytes cannot be
    // satisfied by an earlier round.
    const fs::path run = dir_ / std::to_string(signal);
    fs::create_directories(run);
    const fs::path trace = run / "trace.txt", gif = run / "show.gif", err = run / "stderr";
    const pid_t child =
        startProgram({"--headless", "--count-ns", "200", "--trace", trace.string(), "--record",
                      gif.string(), "--snapshots", (run / "shots").string()},
                     quietly(err));
    // Into the show: the trace's first block is written.
    ASSERT_TRUE(eventually([&] { return anyPartFileWithBytes(run); }))
        << "the show did not begin: " << test::howItWent(child, err);
    kill(child, signal);
    const int raw = waitForEnd(child, err);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal instead of stopping";
    EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
    // A stop the user asked for is not an error, so nothing may be printed, in contrast to the
    // fault cases.
    EXPECT_EQ(readFile(err), "");
    EXPECT_TRUE(wellFormedTrace(readFile(trace)));
    EXPECT_TRUE(completeGif(gif));
    EXPECT_EQ(partFiles(run), std::vector<std::string>{});
  }
}

#if MATHGALLERY_HAS_BREAKPOINT_DEMO
// The child must die of SIGTRAP itself. An exit with 128 + 5 would mean that a trap raised by the
// program's own code had been taken for a request to stop.
TEST_F(ProgramTest, ARealTrapIsAFaultNotAStop) {
  static constexpr DemoEntry demos[] = {{"BreakpointDemo", test::BreakpointDemo}};
  const pid_t child = test::startChild([&] {
    prctl(PR_SET_DUMPABLE, 0);  // no core dump
    std::string a0 = "mathgallery", a1 = "--headless", a2 = "--count-ns", a3 = "0";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    return mg::runProgram(4, argv, demos);
  });
  ASSERT_GE(child, 0);
  const int raw = waitForEnd(child);
  ASSERT_TRUE(WIFSIGNALED(raw)) << raw;
  EXPECT_EQ(WTERMSIG(raw), SIGTRAP);
}
#endif

TEST_F(ProgramTest, ABrokenPipeStopsTheTraceSaysSoOnceAndCompletesTheRest) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const fs::path gif = dir_ / "show.gif", err = dir_ / "stderr";
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child =
      startProgram({"--headless", "--count-ns", "0", "--trace", "-", "--record", gif.string()},
                   [&, quiet = quietly(err)] {
                     quiet();
                     // Comes after quiet() so that the pipe has the last word on standard output.
                     // The originals are then closed: a read end still open in the child would
                     // keep the pipe from ever breaking.
                     dup2(pipeEnds[1], STDOUT_FILENO);
                     ::close(pipeEnds[0]);
                     ::close(pipeEnds[1]);
                   });
  ::close(pipeEnds[1]);
  // As `--trace - | head -c 10000` does.
  std::string head(10000, '\0');
  std::size_t got = 0;
  // A read may deliver less than asked, so the loop goes on until 10000 bytes are in, or until end
  // of file (0) or an error (-1). End of file can arrive only because the parent has closed its
  // own write end. Closing the read end afterwards makes the child's next write fail.
  for (ssize_t n;
       got < head.size() && (n = ::read(pipeEnds[0], &head[got], head.size() - got)) > 0;)
    got += static_cast<std::size_t>(n);
  ::close(pipeEnds[0]);
  const int raw = waitForEnd(child, err);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by SIGPIPE instead of stopping";
  // 128 + 13 = 141, the status a shell reports for a program killed by SIGPIPE, but reached here
  // by a normal exit that still completes the GIF.
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGPIPE);
  EXPECT_EQ(readFile(err), "mathgallery: --trace: cannot write standard output: Broken pipe\n");
  EXPECT_TRUE(completeGif(gif));
  EXPECT_EQ(partFiles(dir_.path()), std::vector<std::string>{});
}

// Two signals tell the cases apart: SIGINT, ignored from the start, must change nothing, while
// SIGTERM must still stop the same run in the usual way.
TEST_F(ProgramTest, ASignalIgnoredAtTheStartStaysIgnored) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const fs::path gif = dir_ / "show.gif";
  const pid_t child =
      startProgram({"--headless", "--count-ns", "1000", "--record", gif.string()},
                   [quiet = quietly(dir_ / "stderr")] {
                     quiet();
                     std::signal(SIGINT, SIG_IGN);  // as for a script's background job
                   });
  // A part file shows that the program is already opening its outputs, so SIGINT does not arrive
  // before the program proper has started.
  ASSERT_TRUE(eventually([&] { return !partFiles(dir_.path()).empty(); }))
      << "the show did not begin: " << test::howItWent(child, dir_ / "stderr");
  kill(child, SIGINT);
  std::this_thread::sleep_for(500ms);
  int raw = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running and its pid once it has
  // ended. The half second before gives a wrong ending time to happen.
  EXPECT_EQ(waitpid(child, &raw, WNOHANG), 0) << "Ctrl+C ended a program that ignores it";
  kill(child, SIGTERM);
  raw = waitForEnd(child, dir_ / "stderr");
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
  EXPECT_TRUE(completeGif(gif));
}

// A complete first run leaves a full set of outputs, and a second run into the same places is
// stopped early. Afterwards the trace and the snapshots must all come from the second run, with no
// mixture of the two.
TEST_F(ProgramTest, AStoppedRunLeavesItsOwnOutputsOnly) {
  // Under an emulator the program's signal timing is the emulator's: checked natively.
  if (std::string(MATHGALLERY_RUNNER) != "") GTEST_SKIP() << "the program runs under an emulator";
  const fs::path trace = dir_ / "trace.txt", shots = dir_ / "shots", marker = dir_ / "marker";
  const std::string outputs = " --trace " + trace.string() + " --snapshots " + shots.string();
  ASSERT_EQ(run("--headless --count-ns 0" + outputs).status, 0);
  ASSERT_EQ(lastLine(readFile(trace)), "end");
  // Files written after the marker are the second run's (timestamps are coarse).
  std::ofstream(marker) << "";
  std::this_thread::sleep_for(50ms);
  // For a file that does not exist, last_write_time with an error code returns the smallest time,
  // so the answer is false and the path can be polled before it appears. The comparison is strict:
  // a file as old as the marker counts as the first run's.
  auto secondRuns = [&](const fs::path& path) {
    std::error_code ec;
    return fs::last_write_time(path, ec) > fs::last_write_time(marker);
  };

  // A second run, stopped once its second snapshot is in place.
  const pid_t child = startProgram(
      {"--headless", "--count-ns", "200", "--trace", trace.string(), "--snapshots", shots.string()},
      quietly(dir_ / "stderr"));
  ASSERT_TRUE(eventually([&] { return secondRuns(shots / "02.txt"); }, 120s))
      << "no second snapshot: " << test::howItWent(child, dir_ / "stderr");
  // The second run is well under way here, yet the trace under its final name is still the first
  // run's. It may be replaced only when the second run ends.
  EXPECT_EQ(lastLine(readFile(trace)), "end") << "the complete trace stays until the end";
  kill(child, SIGINT);
  const int raw = waitForEnd(child, dir_ / "stderr");
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 130);

  const std::string text = readFile(trace);
  EXPECT_TRUE(wellFormedTrace(text));
  // A full run closes its trace with "end", so another last line proves both that the file was
  // replaced and that the run was cut short.
  EXPECT_NE(lastLine(text), "end") << "the stopped run's trace";
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(shots)) {
    EXPECT_TRUE(secondRuns(entry.path())) << "left from the first run: " << entry.path();
    ++kept;
  }
  // The stop came after the second snapshot, and each consists of a picture and a text: 2 × 2 = 4
  // files at least.
  EXPECT_GE(kept, 4);
  EXPECT_LT(kept, 26);
  EXPECT_EQ(kept % 2, 0) << "pictures and texts in pairs";
}

TEST_F(ProgramTest, AStopInTheFirstMomentsLeavesNoTemporaryFile) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // Stops spread over the first milliseconds, where the outputs are opened.
  for (int attempt = 0; attempt < 100; ++attempt) {
    SCOPED_TRACE(attempt);
    const fs::path run = dir_ / std::to_string(attempt);
    fs::create_directories(run);
    const pid_t child =
        startProgram({"--headless", "--count-ns", "1000", "--trace", (run / "t").string(),
                      "--record", (run / "g").string(), "--snapshots", (run / "s").string()},
                     quietly(run / "stderr"));
    // The delay grows by 40 µs per attempt, from 0 to 99 × 40 = 3960 µs, so the stops sweep the
    // first 4 ms of the start instead of hitting one moment again and again.
    std::this_thread::sleep_for(std::chrono::microseconds(40 * (attempt % 100)));
    kill(child, SIGINT);
    const int raw = waitForEnd(child, run / "stderr");
    // Before its handlers are in place the signal ends the program: it has made
    // nothing yet.
    EXPECT_TRUE((WIFEXITED(raw) && WEXITSTATUS(raw) == 130) ||
                (WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT))
        << raw;
    // Holds for both endings allowed above, whether the program stopped by itself or was killed by
    // the signal.
    EXPECT_EQ(partFiles(run), std::vector<std::string>{});
    // An early stop may leave no GIF at all, which is fine; one that exists under its final name
    // must be whole.
    if (fs::exists(run / "g")) {
      EXPECT_TRUE(completeGif(run / "g"));
    }
  }
}

TEST_F(ProgramTest, AStopWhileTheOutputsAreOpenedLeavesNoTemporaryFile) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // A trace into a FIFO that nobody reads yet holds the program while it opens its
  // outputs: the stop comes just then.
  const fs::path fifo = dir_ / "fifo", gif = dir_ / "show.gif";
  // Opening a FIFO for writing blocks until a reader opens the other end, and the test never does.
  // That turns a moment too short to hit by timing into one that lasts.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = startProgram(
      {"--headless", "--count-ns", "0", "--record", gif.string(), "--trace", fifo.string()},
      quietly(dir_ / "stderr"));
  const fs::path wchan = "/proc/" + std::to_string(child) + "/wchan";
  // On Linux, wchan names the kernel function a process sleeps in, and wait_for_partner is where
  // opening a FIFO waits. If that name does not turn up within 10 s, a fixed pause has to do.
  if (!eventually([&] { return readFile(wchan) == "wait_for_partner"; }, 10s))
    std::this_thread::sleep_for(500ms);  // where the kernel does not say
  kill(child, SIGINT);
  const int raw = waitForEnd(child, dir_ / "stderr");
  // The signal has to break the blocked open and still lead to an orderly exit, so that the
  // recording begun beside it leaves no part file behind.
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal";
  EXPECT_EQ(WEXITSTATUS(raw), 130);
  EXPECT_EQ(partFiles(dir_.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace mg
