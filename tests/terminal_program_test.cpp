// The whole program on a pseudo-terminal of its own, as a shell would run it: the
// terminal given back on every way out, on Ctrl+Z, and plain characters without UTF-8.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/program.h"
#include "demos/demos.h"
#include "tests/support/ending_signals.h"
#include "tests/support/files.h"
#include "tests/support/program_runner.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_child.h"
#include "tests/support/terminal_screens.h"

namespace mg {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::kGiveBack;
using test::kTakeOver;
using test::PseudoTerminal;
using test::startChild;
using test::waitForEnd;

// ---------------------------------------------------------------------------
// The whole program on a pseudo-terminal of its own, as a shell would run it.

// The process's state letter from /proc: 'T' when stopped.
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// In a child: the pseudo-terminal becomes the process's own, on standard input and
// output, with `locale` for its characters; then the show runs in it. Its exit status.
int runShowOn(const PseudoTerminal& pty, const char* locale) {
  test::becomeProgramsOwn(pty);
  setenv("COLORTERM", "truecolor", 1);
  setenv("LC_ALL", locale, 1);
  return test::runOnTerminal();
}

TEST(TerminalProgram, AStalledTerminalStillLetsTheStopSignalsThrough) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // Nobody reads what the program writes, as over a frozen remote login: its
    // writes soon wait.
    PseudoTerminal pty(200, 60);
    const pid_t child = startChild([&] { return runShowOn(pty, "C.UTF-8"); });
    ASSERT_GE(child, 0);
    int queued = 0;
    ASSERT_TRUE(eventually([&] {
      return ioctl(pty.master(), FIONREAD, &queued) == 0 && queued > 0;
    })) << "nothing written: "
        << test::howItWent(child);
    std::this_thread::sleep_for(500ms);  // the picture fills what the terminal holds
    kill(child, signal);
    const int status = waitForEnd(child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_TRUE(pty.modeRestored());
  }
}

struct EndingCase {
  int signal;    // sent once the show has drawn; 0: none
  int killedBy;  // the signal that ends the program; 0: it exits with 128 + `signal`
};

// Runs the show on a pseudo-terminal, `demos` in it, sends it `c.signal`, and checks
// how it ended and that the terminal was given back.
void expectTerminalGivenBack(const EndingCase& c, std::span<const DemoEntry> demos) {
  PseudoTerminal pty(80, 25);
  const pid_t child = startChild([&] {
    prctl(PR_SET_DUMPABLE, 0);  // no core dump
    test::becomeProgramsOwn(pty);
    setenv("COLORTERM", "truecolor", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    return test::runOnTerminal(demos);
  });
  ASSERT_GE(child, 0);
  pty.startReading();
  if (c.signal != 0) {
    ASSERT_TRUE(eventually([&] { return pty.output().size() > 2000; }))
        << "nothing drawn: " << test::howItWent(child);
    kill(child, c.signal);
  }
  const int status = waitForEnd(child);
  if (c.killedBy == 0) {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.killedBy);
  }
  EXPECT_TRUE(pty.modeRestored());
  pty.stopReading();
  EXPECT_TRUE(pty.output().ends_with(kGiveBack));
}

TEST(TerminalProgram, EverySignalThatEndsAProgramStopsTheShowAndGivesTheTerminalBack) {
  for (const int signal : test::signalsThatEndAProgram()) {
    SCOPED_TRACE(strsignal(signal));
    if (test::ignoredHere(signal)) continue;
    expectTerminalGivenBack({signal, 0}, showDemos());
  }
}

TEST(TerminalProgram, AFaultSignalGivesTheTerminalBackThenTakesItsCourse) {
  for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    SCOPED_TRACE(strsignal(signal));
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler != SIG_DFL) continue;  // a sanitizer's own
    expectTerminalGivenBack({signal, signal}, showDemos());
  }
}

#if MATHGALLERY_HAS_BREAKPOINT_DEMO
TEST(TerminalProgram, ARealTrapIsAFaultThatGivesTheTerminalBack) {
  static constexpr DemoEntry demos[] = {{"BreakpointDemo", test::BreakpointDemo}};
  expectTerminalGivenBack({0, SIGTRAP}, demos);
}
#endif

// A memory figure of a process from /proc/PID/status, in kB ("VmHWM:", the most it
// ever held; "VmRSS:", what it holds now); 0 when unknown.
long memoryKilobytes(const std::string& pid, std::string_view field) {
  std::ifstream in("/proc/" + pid + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field)) return std::atol(line.c_str() + field.size());
  return 0;
}

TEST(TerminalProgram, AnEnormousTerminalGetsAPictureThatFitsInMemory) {
  // 65535 × 65535 cells would take gigabytes; what a person sees takes a few megabytes.
  // The child starts with what this process holds (a sanitizer's shadow memory
  // among it): only what the show adds to that counts.
  PseudoTerminal pty(65535, 65535);
  const long inherited = memoryKilobytes("self", "VmRSS:");
  const pid_t child = startChild([&] { return runShowOn(pty, "C.UTF-8"); });
  ASSERT_GE(child, 0);
  pty.startReading();
  ASSERT_TRUE(eventually([&] { return pty.output().size() > 100000; })) << "nothing drawn";
  const long peak = memoryKilobytes(std::to_string(child), "VmHWM:") - inherited;
  kill(child, SIGTERM);
  const int status = waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_LT(peak, 512 * 1024) << "kB at most";
  pty.stopReading();
  EXPECT_TRUE(pty.output().ends_with(kGiveBack));
}

TEST(TerminalProgram, CtrlZGivesTheTerminalBackAndResumingTakesItAgain) {
  PseudoTerminal pty(80, 25);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t shell = startChild([&] {
    // A shell of sorts: the session and the terminal are its, and the show runs as
    // its foreground job, in a process group of its own, so that Ctrl+Z stops it.
    test::takeAsControllingTerminal(pty);
    int ready[2];
    if (pipe(ready) != 0) return 98;
    const pid_t show = startChild([&] {
      setpgid(0, 0);
      char byte;
      if (::read(ready[0], &byte, 1) != 1) return 97;
      test::useForStandardStreams(pty);
      setenv("LC_ALL", "C.UTF-8", 1);
      return test::runOnTerminal();
    });
    setpgid(show, show);
    std::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(pty.slave(), show);
    if (::write(ready[1], "x", 1) != 1 || ::write(report[1], &show, sizeof show) != sizeof show)
      return 96;
    int status = 0;
    waitpid(show, &status, 0);  // through stops, to the end
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  });
  ASSERT_GE(shell, 0);
  pid_t show = 0;
  ASSERT_EQ(::read(report[0], &show, sizeof show), static_cast<ssize_t>(sizeof show));
  pty.startReading();
  ASSERT_TRUE(eventually([&] { return pty.output().size() > 2000; }))
      << "nothing drawn: " << test::howItWent(shell);

  EXPECT_TRUE(pty.type("\x1a"));  // Ctrl+Z
  ASSERT_TRUE(eventually([&] { return processState(show) == 'T'; })) << "not suspended";
  ASSERT_TRUE(eventually([&] { return pty.output().ends_with(kGiveBack); })) << "not given back";
  EXPECT_TRUE(pty.modeRestored());
  const std::size_t givenBack = pty.output().size();

  kill(show, SIGCONT);  // fg
  // Taken again, and the picture drawn anew from a blank screen.
  ASSERT_TRUE(eventually([&] {
    const std::string out = pty.output();
    const std::size_t taken = out.find(kTakeOver, givenBack);
    return taken != std::string::npos && out.size() > taken + 1000;
  })) << "not taken again";
  EXPECT_FALSE(pty.now().c_lflag & ECHO) << "keys would echo over the picture";

  EXPECT_TRUE(pty.type("q"));
  const int status = waitForEnd(shell);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(pty.modeRestored());
  pty.stopReading();
  EXPECT_TRUE(pty.output().ends_with(kGiveBack));
}

TEST(TerminalProgram, GoingBackShowsTheDemonstrationAgainWithTheSameNumbers) {
  const test::TempFolder folder("going-back");
  const std::string clock = "12:34:56.78", shown = " --from fit --to lorenz";
  const std::string whole = (folder / "whole.txt").string(), back = (folder / "back.txt").string();
  const test::ProgramRun reference = test::runProgram(
      "--headless --count-ns 0 --clock " + clock + shown + " --trace " + whole, folder);
  ASSERT_EQ(reference.status, 0) << reference.err;

  // In the Lorenz attractor, B: the fit again, then the Lorenz attractor in full.
  PseudoTerminal pty(80, 25);
  const pid_t child = startChild([&] {
    test::becomeProgramsOwn(pty);
    std::string arguments[] = {"mathgallery", "--terminal", "--count-ns", "200",
                               "--clock",     clock,        "--from",     "fit",
                               "--to",        "lorenz",     "--trace",    back};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return runProgram(static_cast<int>(argv.size()) - 1, argv.data());
  });
  ASSERT_GE(child, 0);
  pty.startReading();
  ASSERT_TRUE(eventually([&] {
    return test::lastRowShown(pty.output(), 80, 25).find("6/7 The Lorenz attractor") !=
           std::string::npos;
  })) << "the Lorenz attractor was not named: "
      << test::lastRowShown(pty.output(), 80, 25);
  EXPECT_TRUE(pty.type("b"));
  const int status = waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  pty.stopReading();

  // What was shown before B, as in the show played through; then all of it again.
  const std::string expected = test::readFile(whole), got = test::readFile(back);
  ASSERT_GT(got.size(), expected.size()) << "nothing was shown again";
  EXPECT_TRUE(got.ends_with(expected)) << "the fit and the attractor differ the second time";
  EXPECT_TRUE(expected.starts_with(got.substr(0, got.size() - expected.size())))
      << "what came before B differs from the show played through";
}

TEST(TerminalProgram, ALocaleWithoutUtf8GetsAPictureOfPlainCharacters) {
  PseudoTerminal pty(80, 25);
  const pid_t child = startChild([&] { return runShowOn(pty, "C"); });
  ASSERT_GE(child, 0);
  pty.startReading();
  ASSERT_TRUE(eventually([&] { return pty.output().find("D3 = 1 / 5") != std::string::npos; }))
      << "no demonstration began: " << test::howItWent(child);
  std::this_thread::sleep_for(300ms);  // some points drawn
  EXPECT_TRUE(pty.type("q"));
  const int status = waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  pty.stopReading();
  const std::string out = pty.output();
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << "bytes the terminal cannot show";
}

}  // namespace
}  // namespace mg
