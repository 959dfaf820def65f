// The program from the outside: its command line, outputs, exit status and faults.
#include "app/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "demos/demos.h"
#include "tests/support/program_runner.h"

namespace mg {
namespace {

namespace fs = std::filesystem;

// Runs the program in child processes and judges it by exit status, captured text and the files it
// leaves. Two helpers start it: ProgramTest::run hands a command line to the shell, waits and
// returns a ProgramRun, while start forks, execs and returns the process id at once, for tests
// that prepare descriptors, limits or signals or act during the show. A signal test goes in a
// fixed order: start, wait for a sign of progress or a set time, signal, collect the wait status,
// then inspect the files. The fault test forks and calls runProgram with its own table of
// demonstrations. Each test has its own folder, dir_.
struct ProgramRun {
  // Stays -1 unless the command exited by itself, so no comparison with a real exit code can
  // succeed by accident.
  int status = -1;
  std::string out;
  std::string err;
};

// The program as a command, behind its emulator in a cross build.
const std::string kProgram = std::string(MATHGALLERY_RUNNER) + MATHGALLERY_BINARY;

// Binary mode keeps pictures and recordings byte for byte. A file that cannot be opened gives an
// empty string, the same as an empty file, so a check that a file is absent has to ask the file
// system.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The newline ends a line and does not start another: "a\nb\n" gives two lines and "a\n\n" gives
// "a" and an empty one. Text after the last newline counts as a line too, so a message without its
// newline still has size 1.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) result.push_back(line);
  return result;
}

using namespace std::chrono_literals;

// The program started by fork and exec; `prepare` runs in the child first (to set
// up its descriptors, limits and signals).
pid_t start(const std::vector<std::string>& arguments, const std::function<void()>& prepare = {}) {
  std::fflush(nullptr);  // the child must not repeat what the test printed so far
  const pid_t child = fork();
  if (child == 0) {
    if (prepare) prepare();
    // execv wants pointers to non-const char but does not change the text, hence the casts. The
    // pointers refer into `arguments`, which outlives the call.
    std::vector<char*> argv{const_cast<char*>(MATHGALLERY_BINARY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(MATHGALLERY_BINARY, argv.data());
    // Reached only if execv failed. _exit leaves without flushing the copied buffers or running
    // the test process's exit handlers, and 99 is a status that none of the tests expects from the
    // program.
    _exit(99);
  }
  // Only the parent gets here. The id is the program's own, with no shell between, so a signal
  // sent to it reaches the program directly; it is -1 if the fork failed.
  return child;
}

// Standard input and output on /dev/null, standard error into `err`.
std::function<void()> quietly(const std::filesystem::path& err) {
  // The path is captured by copy, because the returned function is called later, in the child,
  // when the caller's argument may be gone.
  return [err] {
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errFd, STDERR_FILENO);
  };
}

using test::eventually;
using test::waitForEnd;

// Temporary files left anywhere under `folder`.
std::vector<std::string> partFiles(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  // The search goes into subfolders, so a temporary file left among the snapshots is found from
  // dir_ as well.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".part") found.push_back(entry.path().string());
  }
  return found;
}

// Tells that output has reached a file, which is later than the moment the file was made: text
// that the program still holds in a buffer does not count towards the size.
bool anyPartFileWithBytes(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::error_code ec;
    if (entry.path().extension() == ".part" && entry.file_size(ec) > 0) return true;
  }
  return false;
}

// Empty text gives an empty string and not an error, so a missing trace simply fails the
// comparison with "end".
std::string lastLine(const std::string& text) {
  const std::vector<std::string> all = lines(text);
  return all.empty() ? std::string() : all.back();
}

// Whole lines only, each one a trace line.
bool wellFormedTrace(const std::string& text) {
  static const std::set<std::string> words{"cls",  "mode",  "window", "colour", "point",
                                           "line", "print", "pause",  "end",    "fault"};
  // Every line ends in a newline, the last included, so a trace cut off in the middle of a line
  // fails here even if its beginning looks right.
  if (text.empty() || text.back() != '\n') return false;
  for (const std::string& line : lines(text)) {
    // The first word decides. In "pause 10000000" it ends at the space; "end" has none, so find
    // returns npos and substr takes the whole line. An empty line gives an empty word, which is
    // not in the set.
    if (words.count(line.substr(0, line.find(' '))) == 0) return false;
  }
  return true;
}

// A GIF with its header and its trailer.
bool completeGif(const std::filesystem::path& path) {
  const std::string gif = readFile(path);
  // The signature and the screen descriptor take 6 + 7 = 13 bytes, so a file with a trailer must
  // be longer. The size is tested first, which also keeps back() away from an empty string. The
  // data between the two ends is not decoded.
  return gif.size() > 13 && gif.rfind("GIF89a", 0) == 0 && gif.back() == ';';
}

// Gives each test an empty folder and a way to run a command in full. Forked children must leave
// by exec or _exit: one that returned from the test body would go on as a second test process and
// remove the folder under the first.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart, and the test's name keeps
    // the tests of one process apart.
    dir_ = fs::temp_directory_path() /
           ("mathgallery-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are used again, so a folder left by an interrupted run may already have this
    // name. Its files would spoil the checks that something does not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with standard input and output redirected.
  ProgramRun run(const std::string& arguments) {
    // Every call uses the same two files, and the texts are read into the result before it
    // returns. A later run therefore overwrites the files but not an earlier ProgramRun.
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    // The shell splits the arguments, which is why a case can write '' for an empty one. The
    // redirections make two files in dir_, so a test that needs an empty folder has to use one
    // below it.
    const std::string command =
        kProgram + " " + arguments + " >" + out.string() + " 2>" + err.string() + " </dev/null";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. A command that did not exit normally,
    // or could not be started, gives -1 here.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
  }

  fs::path dir_;
};

TEST_F(ProgramTest, HeadlessShowWritesItsTraceAndSnapshots) {
  const fs::path trace = dir_ / "trace.txt", shots = dir_ / "shots";
  const ProgramRun r = run("--headless --count-ns 0 --clock 12:34:56.78 --trace " + trace.string() +
                           " --snapshots " + shots.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  const std::vector<std::string> t = lines(readFile(trace));
  ASSERT_GT(t.size(), 8u);
  // Only the first eight lines are fixed. They cover clearing, the mode, the window, three printed
  // formulas, a colour and the first point, so a change in how any of these is written shows up
  // here.
  const std::vector<std::string> opening(t.begin(), t.begin() + 8);
  EXPECT_EQ(opening,
            (std::vector<std::string>{
                "cls", "mode 7", "window -20 35 20 -20", "print 1 1 nl \"D1 = -Y - Z\"",
                "print 2 1 nl \"D2 = x + Y / 5\"", "print 3 1 nl \"D3 = 1 / 5 + Z * (x - 5.7)\"",
                "colour 7", "point 0 0.0055 159 127 7"}));
  EXPECT_EQ(t.back(), "end");
  EXPECT_EQ(t[t.size() - 2], "pause 10000000");

  // The comparisons count as 0 or 1. Pictures and texts are counted apart, so 14 of one and 12 of
  // the other would not pass for 13 pairs.
  int pngs = 0, texts = 0;
  for (const auto& entry : fs::directory_iterator(shots)) {
    pngs += entry.path().extension() == ".png";
    texts += entry.path().extension() == ".txt";
  }
  EXPECT_EQ(pngs, 13);
  EXPECT_EQ(texts, 13);
  const std::vector<std::string> first = lines(readFile(shots / "01.txt"));
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[0], "D1 = -Y - Z");
  EXPECT_EQ(first[3], "");
  const std::string png = readFile(shots / "01.png");
  // The header checks below read up to byte 23, so a shorter file has to stop the test first.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // 320 x 200, big-endian in the header chunk.
  EXPECT_EQ(static_cast<unsigned char>(png[18]) * 256 + static_cast<unsigned char>(png[19]), 320);
  EXPECT_EQ(static_cast<unsigned char>(png[22]) * 256 + static_cast<unsigned char>(png[23]), 200);
}

TEST_F(ProgramTest, TheSameClockRepeatsTheShowExactly) {
  const ProgramRun a = run("--headless --count-ns 0 --clock 07:08:09.10 --trace -");
  const ProgramRun b = run("--headless --count-ns 0 --clock 07:08:09.10 --trace -");
  // Ten seconds later and otherwise the same command. Without this run the first comparison would
  // also pass if the program ignored its clock.
  const ProgramRun c = run("--headless --count-ns 0 --clock 07:08:19.10 --trace -");
  ASSERT_EQ(a.status, 0);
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
  ASSERT_EQ(upTo5.out.compare(0, unseen, upTo4.out, 0, unseen), 0);
  EXPECT_TRUE(part.out == upTo5.out.substr(unseen)) << part.out.substr(0, 200);
  // One snapshot: the fit's finished picture, the whole show's ninth.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_ / "part"))
    names.push_back(entry.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are compared
  // with a fixed list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"01.png", "01.txt"}));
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
  const std::string command = kProgram + clock + " --loop --trace -" + recording("loop.gif") +
                              " --snapshots " + (dir_ / "shots").string() +
                              " 2>/dev/null </dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string rounds[2];
  char line[4096];
  for (int round = 0; round < 2 && std::fgets(line, sizeof line, pipe);) {
    // fgets keeps the newline, so the rounds join to the same bytes as the single run's output,
    // and the marker below is compared as "end\n".
    rounds[round] += line;
    if (std::string_view(line) == "end\n") ++round;
  }
  // A third round's snapshots are taken meanwhile, or soon.
  for (int i = 0; i < 200 && !fs::exists(dir_ / "shots" / "27.txt"); ++i) {
    // Drains the pipe up to the next "end" while waiting for the first snapshot of the third
    // round, 2 * 13 + 1 = 27. A program blocked on a full pipe would never make it. The 200 passes
    // are a bound, so a show that takes no snapshots still ends the test.
    while (std::fgets(line, sizeof line, pipe)) {
      if (std::string_view(line) == "end\n") break;
    }
  }
  pclose(pipe);
  EXPECT_TRUE(rounds[0] == once.out);
  EXPECT_TRUE(rounds[1] == once.out);
  // The recording holds the first round, complete as soon as that round ended.
  if (MATHGALLERY_HAS_RECORDER) {
    EXPECT_TRUE(readFile(dir_ / "loop.gif") == readFile(dir_ / "once.gif"));
  }
  // Snapshot numbers count on: the second round's first is the 14th.
  ASSERT_TRUE(fs::exists(dir_ / "shots" / "26.png"));
  // The numbering continues while the pictures repeat: 13 + 1 = 14 matches the first snapshot of
  // the show and 13 + 13 = 26 its last.
  EXPECT_TRUE(readFile(dir_ / "shots" / "14.png") == readFile(dir_ / "shots" / "01.png"));
  EXPECT_TRUE(readFile(dir_ / "shots" / "26.txt") == readFile(dir_ / "shots" / "13.txt"));
}

struct BadOptionCase {
  const char* arguments;
  const char* mentions;
};

TEST_F(ProgramTest, BadOptionsGetOneLineAndStatusTwo) {
  const std::string trace = (dir_ / "never.txt").string();
  fs::create_directories(dir_ / "readonly");
  fs::permissions(dir_ / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  std::ofstream(dir_ / "afile") << "x";
  // Values next to the limits stand beside plain nonsense: hour 24, minute 60, demonstrations 0
  // and 8, and one nanosecond over a second. A range that runs backwards is blamed on its end, so
  // "--from 5 --to 4" must name --to, and a recording outside the part shown is blamed on the
  // recording option.
  const BadOptionCase cases[] = {
      {"--count-ns -5", "--count-ns"},
      {"--count-ns abc", "--count-ns"},
      {"--count-ns 1.5", "--count-ns"},
      {"--clock 24:00:00.00", "--clock"},
      {"--clock 12:34:56", "--clock"},
      {"--clock 1:02:03.04", "--clock"},
      {"--clock 12:60:00.00", "--clock"},
      {"--window 10x10", "--window"},
      {"--window big", "--window"},
      {"--record-from 0", "--record-from"},
      {"--record-to 8", "--record-to"},
      {"--record-from 3 --record-to 2", "--record-to"},
      {"--from 0", "--from"},
      {"--from 8", "--from"},
      {"--to x", "--to"},
      {"--from 5 --to 4", "--to"},
      {"--from 3 --record-from 2", "--record-from"},  // recorded, but not shown
      {"--to 3 --record-to 5", "--record-to"},
      {"--record ''", "--record"},
      {"--no-such-option", "--no-such-option"},
      {"--headless --terminal", "--terminal"},
      {"--count-ns 1000000001", "from 0 to 1000000000 (one second)"},
      {"--count-ns 999999999999", "from 0 to 1000000000 (one second)"},
      {"--count-ns 99999999999999999999999", "--count-ns"},
  };
  for (const auto& c : cases) {
    // A build without the recorder refuses these for that (the next test).
    if (!MATHGALLERY_HAS_RECORDER && std::string(c.arguments).find("--record") == 0) continue;
    // The case comes first and the trace last. Parsing must therefore refuse the whole line before
    // it acts on an option that is valid by itself.
    const ProgramRun r = run(std::string(c.arguments) + " --headless --trace " + trace);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(lines(r.err).size(), 1u) << c.arguments << ": " << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(trace)) << c.arguments;
  }
  // Outputs that cannot be written are refused before the show starts.
  const std::string unwritable[] = {
      "--snapshots " + (dir_ / "afile").string(),
      "--snapshots " + (dir_ / "afile" / "sub").string(),
      "--trace " + (dir_ / "missing" / "trace.txt").string(),
  };
  for (const auto& arguments : unwritable) {
    // These are valid command lines whose targets cannot be made: a file where a folder is needed,
    // a folder below a file, and a file in a folder that does not exist.
    const ProgramRun r = run("--headless --count-ns 0 " + arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.out, "") << arguments;
  }
}

// A build configured without the window, the terminal or the recorder refuses their
// options as it refuses a bad one: one line naming the option, status 2, nothing run.
TEST_F(ProgramTest, OptionsOfAPartLeftOutOfTheBuildAreRefused) {
  struct PartCase {
    bool built;
    std::string arguments;
    const char* option;
  };
  const std::string trace = (dir_ / "never.txt").string();
  // In the last entry a valid --headless comes first, and the message must still begin with the
  // option that the build lacks.
  const PartCase cases[] = {
      {MATHGALLERY_HAS_WINDOW, "--window 960x720", "--window"},
      {MATHGALLERY_HAS_TERMINAL, "--terminal", "--terminal"},
      {MATHGALLERY_HAS_RECORDER, "--record " + (dir_ / "show.gif").string(), "--record"},
      {MATHGALLERY_HAS_RECORDER, "--headless --record-to 3", "--record-to"},
  };
  int refused = 0;
  for (const PartCase& c : cases) {
    if (c.built) continue;
    ++refused;
    const ProgramRun r = run(c.arguments + " --count-ns 0 --trace " + trace);
    EXPECT_EQ(r.status, 2) << c.arguments;
    // A match at position 0 means that the message starts with this text. What the build cannot do
    // follows and is not compared.
    EXPECT_EQ(r.err.rfind(std::string("mathgallery: ") + c.option + ": this build cannot ", 0), 0u)
        << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_FALSE(fs::exists(trace)) << c.arguments;
  }
  EXPECT_FALSE(fs::exists(dir_ / "show.gif"));
  if (refused == 0) GTEST_SKIP() << "this build has every part";
}

TEST_F(ProgramTest, HelpAndVersion) {
  const ProgramRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--count-ns"), std::string::npos);
  EXPECT_NE(help.out.find("0 to 1000000000"), std::string::npos) << "the longest count";
  EXPECT_NE(help.out.find("Space"), std::string::npos);
  const ProgramRun version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mathgallery ", 0), 0u);
}

// A demonstration that divides by zero, as a zero norm would.
void DividingDemo(Show& show) {
  show.screen.ClearScreen();
  show.screen.SetMode(7);
  // Printed before the division, so the trace has a known last line in front of the fault. The
  // semicolon separator is what appears as ";" in that line.
  show.screen.PrintText("dividing", Separator::Semicolon);
  (void)asDouble(Ext(1.0) / 0.0);
}

TEST_F(ProgramTest, AFaultStopsTheShowWithItsMessageAndStatusOne) {
  // The message names the demonstration by the text in this table. RosslerDemo comes first, so the
  // fault happens in a show that is already under way.
  static constexpr DemoEntry demos[] = {{"RosslerDemo", RosslerDemo},
                                        {"DividingDemo", DividingDemo}};
  const fs::path trace = dir_ / "trace.txt", err = dir_ / "stderr", shots = dir_ / "shots";
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Standard input is a pipe nobody writes to: a key prompt would wait forever.
    int never[2];
    if (pipe(never) != 0) _exit(99);
    dup2(never[0], STDIN_FILENO);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errFd, STDERR_FILENO);
    const int nullFd = ::open("/dev/null", O_WRONLY);
    dup2(nullFd, STDOUT_FILENO);
    std::string a0 = "mathgallery", a1 = "--headless", a2 = "--count-ns", a3 = "0", a4 = "--trace",
                a5 = trace.string();
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    // runProgram's result becomes the exit status without a return into the test framework, whose
    // cleanup would delete dir_ while the parent still needs it.
    _exit(runProgram(6, argv, demos));
  }
  int raw = 0;
  // Looks every 50 ms, at most 600 times, so about 30 seconds in all. waitpid with WNOHANG returns
  // 0 as long as the child runs.
  for (int waited = 0; waited < 600 && waitpid(child, &raw, WNOHANG) == 0; ++waited) usleep(50000);
  if (!WIFEXITED(raw)) {
    kill(child, SIGKILL);
    waitpid(child, &raw, 0);
    FAIL() << "the program did not end after its fault";
  }
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(readFile(err), "mathgallery: Division by zero in DividingDemo\n");
  const std::vector<std::string> t = lines(readFile(trace));
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), "fault Division by zero");
  // The line before the fault is the demonstration's last action: the trace was written out up to
  // the division, and nothing was drawn after it.
  EXPECT_EQ(t[t.size() - 2], "print 1 1 ; \"dividing\"");
}

TEST_F(ProgramTest, StopSignalsEndTheShowWithTheConventionalStatus) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const fs::path shots = dir_ / ("shots" + std::to_string(signal));
    const fs::path trace = dir_ / ("trace" + std::to_string(signal));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int nullFd = ::open("/dev/null", O_RDWR);
      dup2(nullFd, STDIN_FILENO);
      dup2(nullFd, STDOUT_FILENO);
      // exec replaces the shell with the command, so the process id from fork belongs to what was
      // started and the signal does not stop at a shell.
      const std::string command = "exec " + kProgram + " --headless --count-ns 200 --snapshots " +
                                  shots.string() + " --trace " + trace.string();
      // The list of arguments has no fixed length, so its end must be passed as a real char
      // pointer; a plain 0 could have the wrong size.
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(99);
    }
    // Into the show (its first trace lines are out, in the trace's temporary file
    // beside it), however fast the machine or emulator, and a little further.
    const auto traceStarted = [&] {
      for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string().starts_with(trace.filename().string()) &&
            entry.is_regular_file() && entry.file_size() > 0)
          return true;
      return false;
    };
    for (int waited = 0; waited < 600 && !traceStarted(); ++waited) usleep(50000);
    usleep(200000);
    kill(child, signal);
    int raw = 0;
    waitpid(child, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw)) << "killed instead of stopping";
    // The shell's convention for an end by signal: 128 + 2 = 130 for SIGINT and 128 + 15 = 143 for
    // SIGTERM.
    EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
    for (const auto& entry : fs::directory_iterator(shots)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(entry.path().extension() == ".png" || entry.path().extension() == ".txt")
          << "left behind: " << name;
    }
  }
}

TEST_F(ProgramTest, AnOutputThatCannotBeWrittenStopsTheShowAndTheOthersAreCompleted) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const fs::path gif = dir_ / "show.gif";
  // Every write to /dev/full fails with "No space left on device", while opening it succeeds. The
  // fault therefore comes once output is flushed and not with the checks of the options.
  const ProgramRun r = run("--headless --count-ns 0 --trace /dev/full --record " + gif.string() +
                           " --snapshots " + (dir_ / "shots").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "mathgallery: --trace: cannot write /dev/full: No space left on device\n");
  EXPECT_TRUE(completeGif(gif));
  EXPECT_EQ(partFiles(dir_), std::vector<std::string>{});
}

TEST_F(ProgramTest, AFullFileSystemLeavesTheEarlierOutputAsItWas) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // Beyond the file size limit a write fails as on a full disk (and the signal
  // that would end the program is ignored).
  for (const std::string option : {"--trace", "--record"}) {
    SCOPED_TRACE(option);
    const fs::path target = dir_ / "earlier", err = dir_ / "stderr";
    std::ofstream(target) << "the earlier run's\n";
    // The function runs between fork and exec. Its limit of 64 * 1024 = 65536 bytes passes on to
    // the program, and the test process can go on writing larger files.
    const pid_t child = start({"--headless", "--count-ns", "0", option, target.string()},
                              [err, quiet = quietly(err)] {
                                quiet();
                                const rlimit limit{64 * 1024, 64 * 1024};
                                setrlimit(RLIMIT_FSIZE, &limit);
                              });
    const int raw = waitForEnd(child);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    const std::string message = readFile(err);
    EXPECT_EQ(lines(message).size(), 1u) << message;
    EXPECT_NE(message.find("mathgallery: " + option + ": cannot write " + target.string() +
                           ": File too large"),
              std::string::npos)
        << message;
    // The name must still lead to the old text. That holds only if new output is collected in
    // another file and put in place after it is complete.
    EXPECT_EQ(readFile(target), "the earlier run's\n");
    EXPECT_EQ(partFiles(dir_), std::vector<std::string>{});
  }
}

TEST_F(ProgramTest, ClosedStandardDescriptorsNeverBecomeAnOutput) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // Without a desktop the program says so on standard error: not into its outputs.
  const fs::path trace = dir_ / "trace.txt", gif = dir_ / "show.gif";
  // The last entry leaves descriptors 0, 1 and 2 all free. The next files opened would get just
  // these numbers, and messages meant for standard error could end up inside the trace or the
  // recording.
  for (const std::string closing : {"2>&-", ">&-", "<&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closing);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " +
                                std::string(MATHGALLERY_BINARY) + " --count-ns 0 --trace " +
                                trace.string() + " --record " + gif.string() +
                                " </dev/null >/dev/null 2>/dev/null " + closing;
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    const std::string text = readFile(trace);
    EXPECT_TRUE(wellFormedTrace(text)) << text.substr(0, 200);
    EXPECT_EQ(lastLine(text), "end");
    EXPECT_TRUE(completeGif(gif));
    EXPECT_EQ(readFile(gif).find("mathgallery:"), std::string::npos);
  }
  const std::string command = std::string(MATHGALLERY_BINARY) +
                              " --headless --count-ns 0 --trace - >&- 2>" +
                              (dir_ / "stderr").string();
  // Here the trace is meant for the closed descriptor itself. There is nothing to write to, so the
  // command is refused with status 2.
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
  EXPECT_EQ(readFile(dir_ / "stderr"),
            "mathgallery: --trace: expected a file name: standard output is closed\n");
}

TEST_F(ProgramTest, EveryEndingSignalCompletesTheOutputsWithTheConventionalStatus) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  for (const int signal : {SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path run = dir_ / std::to_string(signal);
    // Each signal has its own folder. A temporary file found by the wait below then belongs to
    // this child and not to the one before.
    fs::create_directories(run);
    const fs::path trace = run / "trace.txt", gif = run / "show.gif", err = run / "stderr";
    const pid_t child = start({"--headless", "--count-ns", "200", "--trace", trace.string(),
                               "--record", gif.string(), "--snapshots", (run / "shots").string()},
                              quietly(err));
    // Into the show: the trace's first block is written.
    ASSERT_TRUE(eventually([&] { return anyPartFileWithBytes(run); }));
    kill(child, signal);
    const int raw = waitForEnd(child);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal instead of stopping";
    // The process exits with the code, it is not killed: SIGHUP gives 128 + 1 = 129, SIGQUIT 131.
    // The check before this one tells the two apart, which a shell's $? could not.
    EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
    EXPECT_EQ(readFile(err), "");
    // Whole lines are required but no final "end", since the show was stopped on the way.
    EXPECT_TRUE(wellFormedTrace(readFile(trace)));
    EXPECT_TRUE(completeGif(gif));
    EXPECT_EQ(partFiles(run), std::vector<std::string>{});
  }
}

TEST_F(ProgramTest, ABrokenPipeStopsTheTraceSaysSoOnceAndCompletesTheRest) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const fs::path gif = dir_ / "show.gif", err = dir_ / "stderr";
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child =
      start({"--headless", "--count-ns", "0", "--trace", "-", "--record", gif.string()},
            [&, quiet = quietly(err)] {
              // quiet() must come first: it points standard output at /dev/null, and the next line
              // then replaces that with the pipe. The other way round the trace would be lost.
              quiet();
              dup2(pipeEnds[1], STDOUT_FILENO);
              ::close(pipeEnds[0]);
              ::close(pipeEnds[1]);
            });
  ::close(pipeEnds[1]);
  // As `--trace - | head -c 10000` does.
  std::string head(10000, '\0');
  std::size_t got = 0;
  // A read may return less than was asked for, so the loop goes on from `got` until 10000 bytes
  // are in. It also stops at 0 or below, when the program ended early or the read failed.
  for (ssize_t n;
       got < head.size() && (n = ::read(pipeEnds[0], &head[got], head.size() - got)) > 0;)
    got += static_cast<std::size_t>(n);
  ::close(pipeEnds[0]);
  const int raw = waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by SIGPIPE instead of stopping";
  // The broken pipe is reported by a message and by 128 + 13 = 141. Closing the last reading end
  // is what makes the write fail, and for that the child had to close its copy too.
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGPIPE);
  EXPECT_EQ(readFile(err), "mathgallery: --trace: cannot write standard output: Broken pipe\n");
  EXPECT_TRUE(completeGif(gif));
  EXPECT_EQ(partFiles(dir_), std::vector<std::string>{});
}

TEST_F(ProgramTest, ASignalIgnoredAtTheStartStaysIgnored) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const fs::path gif = dir_ / "show.gif";
  const pid_t child = start({"--headless", "--count-ns", "1000", "--record", gif.string()},
                            [quiet = quietly(dir_ / "stderr")] {
                              quiet();
                              // An ignored signal stays ignored across exec, while a handler would
                              // be reset to the default. So the program finds SIGINT ignored when
                              // it starts.
                              std::signal(SIGINT, SIG_IGN);  // as for a script's background job
                            });
  // Waits for a temporary file as the sign that the program has come to its outputs. A signal sent
  // sooner could arrive before the program has dealt with its signals at all.
  ASSERT_TRUE(eventually([&] { return !partFiles(dir_).empty(); }));
  kill(child, SIGINT);
  std::this_thread::sleep_for(500ms);
  int raw = 0;
  // 0 means that the child has not changed state, so it is still running half a second after the
  // signal.
  EXPECT_EQ(waitpid(child, &raw, WNOHANG), 0) << "Ctrl+C ended a program that ignores it";
  // Only SIGINT was ignored. SIGTERM must still stop the run in good order, which also ends the
  // test's child.
  kill(child, SIGTERM);
  raw = waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
  EXPECT_TRUE(completeGif(gif));
}

TEST_F(ProgramTest, AStoppedRunLeavesItsOwnOutputsOnly) {
  // Under an emulator the program's signal timing is the emulator's: checked natively.
  if (std::string(MATHGALLERY_RUNNER) != "") GTEST_SKIP() << "the program runs under an emulator";
  const fs::path trace = dir_ / "trace.txt", shots = dir_ / "shots", marker = dir_ / "marker";
  const std::string outputs = " --trace " + trace.string() + " --snapshots " + shots.string();
  // This complete run leaves 26 snapshot files and a trace ending in "end". The stopped run has to
  // replace them without mixing old and new.
  ASSERT_EQ(run("--headless --count-ns 0" + outputs).status, 0);
  ASSERT_EQ(lastLine(readFile(trace)), "end");
  // Files written after the marker are the second run's (timestamps are coarse).
  std::ofstream(marker) << "";
  std::this_thread::sleep_for(50ms);
  auto secondRuns = [&](const fs::path& path) {
    std::error_code ec;
    // A file that is missing gives the earliest possible time with the error code set, so it
    // counts as not from the second run. The comparison is strict: a time equal to the marker's is
    // not accepted as later.
    return fs::last_write_time(path, ec) > fs::last_write_time(marker);
  };

  // A second run, stopped once its second snapshot is in place.
  const pid_t child = start(
      {"--headless", "--count-ns", "200", "--trace", trace.string(), "--snapshots", shots.string()},
      quietly(dir_ / "stderr"));
  // 02.txt already exists from the first run, so its time is what is waited for, not its presence.
  ASSERT_TRUE(eventually([&] { return secondRuns(shots / "02.txt"); }, 120s));
  EXPECT_EQ(lastLine(readFile(trace)), "end") << "the complete trace stays until the end";
  kill(child, SIGINT);
  const int raw = waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 130);

  const std::string text = readFile(trace);
  EXPECT_TRUE(wellFormedTrace(text));
  EXPECT_NE(lastLine(text), "end") << "the stopped run's trace";
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(shots)) {
    // The second run was stopped before it reached the later numbers. Whatever it did not write
    // itself must be gone, or old pictures would seem to belong to this show.
    EXPECT_TRUE(secondRuns(entry.path())) << "left from the first run: " << entry.path();
    ++kept;
  }
  // Two snapshots of two files each make at least 4. All 26 would mean that the run was not
  // stopped early, and an odd number that a picture was left without its text.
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
        start({"--headless", "--count-ns", "1000", "--trace", (run / "t").string(), "--record",
               (run / "g").string(), "--snapshots", (run / "s").string()},
              quietly(run / "stderr"));
    // The delay grows by 40 microseconds with each attempt, from 0 to 3960. Attempt 25, for one,
    // sends the signal after one millisecond.
    std::this_thread::sleep_for(std::chrono::microseconds(40 * (attempt % 100)));
    kill(child, SIGINT);
    const int raw = waitForEnd(child);
    // Before its handlers are in place the signal ends the program: it has made
    // nothing yet.
    EXPECT_TRUE((WIFEXITED(raw) && WEXITSTATUS(raw) == 130) ||
                (WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT))
        << raw;
    EXPECT_EQ(partFiles(run), std::vector<std::string>{});
    // An early stop may leave no recording at all. If there is one under its final name, it must
    // be complete.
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
  // Opening a FIFO for writing blocks until someone opens it for reading. The recording is named
  // first and the test never reads, so the program is held in the middle of its preparations.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child =
      start({"--headless", "--count-ns", "0", "--record", gif.string(), "--trace", fifo.string()},
            quietly(dir_ / "stderr"));
  // On Linux this file names the kernel function in which the process sleeps. The name compared
  // below is that of the wait in a FIFO's open.
  const fs::path wchan = "/proc/" + std::to_string(child) + "/wchan";
  if (!eventually([&] { return readFile(wchan) == "wait_for_partner"; }, 10s))
    std::this_thread::sleep_for(500ms);  // where the kernel does not say
  kill(child, SIGINT);
  const int raw = waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal";
  // The stop must break the blocked open and still end in the normal way, 128 + 2 = 130. Only then
  // can the program remove what it had opened so far.
  EXPECT_EQ(WEXITSTATUS(raw), 130);
  EXPECT_EQ(partFiles(dir_), std::vector<std::string>{});
}

TEST_F(ProgramTest, ARefusedRunCreatesNothing) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  std::ofstream(dir_ / "readonly.txt") << "mine\n";
  fs::permissions(dir_ / "readonly.txt", fs::perms::owner_read);
  // The folder is not created here. It is the good output of each case and must still be missing
  // after the bad one has been refused.
  const fs::path fresh = dir_ / "new";
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"--snapshots " + (fresh / "shots").string() + " --record " +
           (dir_ / "missing" / "show.gif").string(),
       "--record: cannot write " + (dir_ / "missing" / "show.gif").string() +
           ": No such file or directory"},
      {"--snapshots " + (fresh / "shots").string() + " --trace " + (dir_ / "readonly.txt").string(),
       "--trace: cannot write " + (dir_ / "readonly.txt").string() + ": it is read-only"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run("--headless --count-ns 0 " + c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    // The whole text is compared, so a second message or a different reason fails too.
    EXPECT_EQ(r.err, "mathgallery: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(fresh)) << c.arguments;
  }
  EXPECT_EQ(readFile(dir_ / "readonly.txt"), "mine\n");
}

TEST_F(ProgramTest, TwoOutputsOnOneFileAreRefused) {
  if (!MATHGALLERY_HAS_RECORDER || !MATHGALLERY_HAS_TERMINAL)
    GTEST_SKIP() << "these cases record and use the terminal: this build has no such parts";
  // A folder of its own, because the captured output of each run lies in dir_ itself and would
  // keep that from being empty.
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const std::string x = (out / "x").string(), shots = (out / "shots").string();
  struct Case {
    std::string arguments;
    std::string option;
  };
  // Snapshot names are known before any is written, so a trace at 01.png or a recording at 13.txt
  // in that folder is a clash, with or without a slash after the folder's name. "-" means standard
  // output, which the terminal picture needs for itself and which can take only one of two
  // outputs.
  const Case cases[] = {
      {"--trace " + x + " --record " + x, "--record"},
      {"--trace " + x + " --record " + (out / "." / "x").string(), "--record"},
      {"--trace " + shots + "/01.png --snapshots " + shots, "--trace"},
      {"--record " + shots + "/13.txt --snapshots " + shots + "/", "--record"},
      {"--record " + shots + " --snapshots " + shots, "--record"},
      {"--terminal --trace -", "--trace"},
      {"--terminal --record -", "--record"},
      {"--trace - --record -", "--record"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run("--count-ns 0 " + c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("mathgallery: " + c.option + ": expected ", 0), 0u) << r.err;
    EXPECT_TRUE(fs::is_empty(out)) << "something was made: " << c.arguments;
  }
}

TEST_F(ProgramTest, TheLongestCountIsOneSecond) {
  std::string a0 = "mathgallery", a1 = "--count-ns", a2 = "1000000000";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  // Only the parser is called, so no show runs with counts this long. argc is 3 and leaves out the
  // closing nullptr.
  const ParseResult parsed = parseOptions(3, argv);
  // The next line reads through parsed.options, so it must hold a value first.
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->countLength, std::chrono::seconds(1));
}

TEST_F(ProgramTest, FileNamesAsLongAsTheSystemAllowsAreWritten) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // With 250 letters, five short of the usual limit of 255 bytes, the final name is valid but
  // leaves hardly any room for a suffix. Temporary names must not simply grow from it.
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
      start({"--headless", "--count-ns", "0", "--trace", (dir_ / "trace.txt").string(), "--record",
             (dir_ / "show.gif").string(), "--snapshots", shots.string()},
            [&, quiet = quietly(dir_ / "stderr")] {
              // In the child, before exec. Its copy of the writing end has to go before the read,
              // which then ends when the test closes the other copy after planting the links.
              quiet();
              ::close(go[1]);
              char byte;
              [[maybe_unused]] const ssize_t n = ::read(go[0], &byte, 1);
            });
  ::close(go[0]);
  const std::string pid = std::to_string(child);
  std::vector<fs::path> victims;
  // The names combine an output's name with the child's process number, known here because exec
  // does not change it. Had the program opened one of them, the text would have gone through the
  // link into a victim.
  for (const fs::path& planted :
       {dir_ / ("show.gif." + pid + ".part"), dir_ / ("trace.txt." + pid + ".part"),
        dir_ / ("trace.txt.tmp" + pid), shots / (".mathgallery-probe" + pid),
        shots / ("01.png.tmp" + pid), shots / ("01.txt.tmp" + pid)}) {
    const fs::path victim = dir_ / ("victim" + std::to_string(victims.size()));
    std::ofstream(victim) << "precious\n";
    // The first argument is what the link points to, the second the link itself.
    fs::create_symlink(victim, planted);
    victims.push_back(victim);
  }
  ::close(go[1]);
  const int raw = waitForEnd(child);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << readFile(dir_ / "stderr");
  for (const fs::path& victim : victims) EXPECT_EQ(readFile(victim), "precious\n") << victim;
}

TEST_F(ProgramTest, ADeviceNodeAsAnOutputIsWrittenThroughNotReplaced) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  const fs::path node = dir_ / "null";
  // The node is a second way to the null device, numbers 1 and 3 on Linux. Trace and recording may
  // share it, although two outputs on one regular file are refused.
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "making a device node needs root";
  const ProgramRun r = run("--headless --count-ns 0 --record " + node.string() + " --trace " +
                           node.string() + " --snapshots " + (dir_ / "shots").string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_character_file(node));
  // Writing straight into the node also means that no temporary file may lie beside it afterwards.
  EXPECT_EQ(partFiles(dir_), std::vector<std::string>{});
}

TEST_F(ProgramTest, AWaylandDisplayThatCannotBeReachedIsOneLine) {
  if (!MATHGALLERY_HAS_WINDOW) GTEST_SKIP() << "this build has no window";
  // First no runtime folder at all, then one without the socket. The two failures arise at
  // different points of the connection, and each must end in the same single line.
  for (const std::string& runtime :
       {std::string("-u XDG_RUNTIME_DIR"), "XDG_RUNTIME_DIR=" + dir_.string()}) {
    const std::string command =
        "env -u DISPLAY " + runtime + " WAYLAND_DISPLAY=mathgallery-nowhere " + MATHGALLERY_BINARY +
        " --count-ns 0 </dev/null >/dev/null 2>" + (dir_ / "stderr").string();
    const int raw = std::system(command.c_str());
    // The show goes on without its window, so status 0 is required and the message is only a
    // notice.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    const std::string err = readFile(dir_ / "stderr");
    EXPECT_EQ(lines(err).size(), 1u) << err;
    EXPECT_EQ(err.rfind("mathgallery: no window (cannot reach the Wayland display "
                        "mathgallery-nowhere: ",
                        0),
              0u)
        << err;
  }
}

}  // namespace
}  // namespace mg
