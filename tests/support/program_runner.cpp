#include "tests/support/program_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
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

pid_t startChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(body());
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

int waitForEnd(pid_t child, std::chrono::milliseconds limit) {
  int raw = 0;
  if (eventually([&] { return waitpid(child, &raw, WNOHANG) == child; }, limit)) return raw;
  kill(child, SIGKILL);
  waitpid(child, &raw, 0);
  ADD_FAILURE() << "the program did not end";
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
