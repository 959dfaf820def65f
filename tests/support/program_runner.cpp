#include "tests/support/program_runner.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

namespace mg::test {

std::string programCommand() { return std::string(MATHGALLERY_RUNNER) + MATHGALLERY_BINARY; }

ProgramRun runProgram(const std::string& arguments, const TempFolder& folder) {
  const std::filesystem::path out = folder / "stdout", err = folder / "stderr";
  const std::string command = programCommand() + " " + arguments + " >" + out.string() + " 2>" +
                              err.string() + " </dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

namespace {

// Every signal's default action and none blocked, as a shell at a terminal starts a
// program. The tests' own process may have inherited otherwise (a harness started as
// a background job of a script ignores Ctrl+C), and the program keeps an ignored
// signal ignored, which would change the endings the tests look for.
void restoreDefaultSignals(const sigset_t& mask) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaultAction, nullptr);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
}

}  // namespace

pid_t startChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  // Signals are held from before the fork until the child's actions are the defaults,
  // so that one sent at once (a test of the first moments) meets those, not the
  // tests' own.
  sigset_t all, previous, none;
  sigfillset(&all);
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t child = fork();
  if (child == 0) {
    restoreDefaultSignals(none);
    _exit(body());
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return child;
}

pid_t startProgram(const std::vector<std::string>& arguments,
                   const std::function<void()>& prepare) {
  // The emulator's words first, where there is one; all made before the fork.
  std::vector<std::string> words;
  std::istringstream runner(MATHGALLERY_RUNNER);
  for (std::string word; runner >> word;) words.push_back(word);
  words.push_back(MATHGALLERY_BINARY);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return startChild([&] {
    if (prepare) prepare();
    execvp(argv[0], argv.data());
    return 99;
  });
}

std::optional<int> waitForExit(pid_t child, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  int raw = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &raw, WNOHANG);
    if (ended == child) break;
    if (ended < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= end) {
      kill(child, SIGKILL);
      waitpid(child, &raw, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(raw)) return std::nullopt;
  return WEXITSTATUS(raw);
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

namespace {

std::string howItEnded(int raw) {
  if (WIFEXITED(raw)) return "it exited with status " + std::to_string(WEXITSTATUS(raw));
  if (WIFSIGNALED(raw)) {
    const int signal = WTERMSIG(raw);
    return "it was ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  }
  return "it ended with wait status " + std::to_string(raw);
}

}  // namespace

std::string howItWent(pid_t child, const std::filesystem::path& err) {
  int raw = 0;
  const pid_t ended = waitpid(child, &raw, WNOHANG);
  std::string state;
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &raw, 0);
    state = "it was still running (killed now)";
  } else {
    state = ended == child ? howItEnded(raw) : "it had ended";
  }
  const std::string said = err.empty() ? std::string() : readFile(err);
  return state + (said.empty() ? "; nothing on standard error" : "; its standard error: " + said);
}

int waitForEnd(pid_t child, const std::filesystem::path& err, std::chrono::milliseconds limit) {
  int raw = 0;
  if (eventually([&] { return waitpid(child, &raw, WNOHANG) == child; }, limit)) return raw;
  ADD_FAILURE() << "the program did not end within " << limit.count()
                << " ms: " << howItWent(child, err);
  return -1;
}

void DividingDemo(Show& show) {
  show.screen.ClearScreen();
  show.screen.SetMode(7);
  show.screen.PrintText("dividing", Separator::Semicolon);
  (void)asDouble(Ext(1.0) / 0.0);
}

#if MATHGALLERY_HAS_BREAKPOINT_DEMO
void BreakpointDemo(Show& show) {
  show.Pause(100);
  asm volatile("int3");
}
#endif

}  // namespace mg::test
