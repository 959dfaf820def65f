// The program from the outside: its command line, outputs, exit status and faults.
#include "app/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demos/demos.h"

namespace mg {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The program as a command, behind its emulator in a cross build.
const std::string kProgram = std::string(MATHGALLERY_RUNNER) + MATHGALLERY_BINARY;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) result.push_back(line);
  return result;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("mathgallery-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with standard input and output redirected.
  ProgramRun run(const std::string& arguments) {
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    const std::string command =
        kProgram + " " + arguments + " >" + out.string() + " 2>" + err.string() + " </dev/null";
    const int raw = std::system(command.c_str());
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
  const std::vector<std::string> first = lines(readFile(shots / "01.txt"));
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[0], "D1 = -Y - Z");
  EXPECT_EQ(first[3], "");
  const std::string png = readFile(shots / "01.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // 320 x 200, big-endian in the header chunk.
  EXPECT_EQ(static_cast<unsigned char>(png[18]) * 256 + static_cast<unsigned char>(png[19]), 320);
  EXPECT_EQ(static_cast<unsigned char>(png[22]) * 256 + static_cast<unsigned char>(png[23]), 200);
}

TEST_F(ProgramTest, TheSameClockRepeatsTheShowExactly) {
  const ProgramRun a = run("--headless --count-ns 0 --clock 07:08:09.10 --trace -");
  const ProgramRun b = run("--headless --count-ns 0 --clock 07:08:09.10 --trace -");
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
    rounds[round] += line;
    if (std::string_view(line) == "end\n") ++round;
  }
  // A third round's snapshots are taken meanwhile, or soon.
  for (int i = 0; i < 200 && !fs::exists(dir_ / "shots" / "27.txt"); ++i) {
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
  };
  for (const auto& c : cases) {
    // A build without the recorder refuses these for that (the next test).
    if (!MATHGALLERY_HAS_RECORDER && std::string(c.arguments).find("--record") == 0) continue;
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
  EXPECT_NE(help.out.find("Space"), std::string::npos);
  const ProgramRun version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mathgallery ", 0), 0u);
}

// A demonstration that divides by zero, as a zero norm would.
void DividingDemo(Show& show) {
  show.screen.ClearScreen();
  show.screen.SetMode(7);
  show.screen.PrintText("dividing", Separator::Semicolon);
  (void)asDouble(Ext(1.0) / 0.0);
}

TEST_F(ProgramTest, AFaultStopsTheShowWithItsMessageAndStatusOne) {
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
    _exit(runProgram(6, argv, demos));
  }
  int raw = 0;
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
      const std::string command = "exec " + kProgram + " --headless --count-ns 200 --snapshots " +
                                  shots.string() + " --trace " + trace.string();
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(99);
    }
    // Into the show (its first trace lines are out), however fast the machine or
    // emulator, and a little further.
    for (int waited = 0; waited < 600 && !(fs::exists(trace) && fs::file_size(trace) > 0); ++waited)
      usleep(50000);
    usleep(200000);
    kill(child, signal);
    int raw = 0;
    waitpid(child, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw)) << "killed instead of stopping";
    EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
    for (const auto& entry : fs::directory_iterator(shots)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(entry.path().extension() == ".png" || entry.path().extension() == ".txt")
          << "left behind: " << name;
    }
  }
}

}  // namespace
}  // namespace mg
