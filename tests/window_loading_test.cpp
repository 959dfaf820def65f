// The window's libraries come with its module, loaded only when a window is to
// open: a run without a window never maps them, and a module that is missing or
// broken is one line and the show without a window. (Built with the window only.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/program_fixture.h"
#include "tests/support/program_runner.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_child.h"

namespace mg {
namespace {

namespace fs = std::filesystem;
using test::ProgramTest;
using test::readFile;
using test::splitLines;

// No desktop to open a window on: the window display is tried, and fails, at once.
constexpr const char* kNoDesktop =
    "env -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=mathgallery-nowhere";

// Libraries of the window, its desktops and its sound, as the dynamic loader names
// them in what it reports with LD_DEBUG=libs.
constexpr const char* kWindowLibraries[] = {
    "mathgallery-window", "libSDL2",   "libX11",   "libxcb",
    "libwayland",         "libasound", "libpulse", "libdecor"};

std::vector<std::string> windowLibrariesIn(const std::string& loaderReport) {
  std::vector<std::string> found;
  for (const char* library : kWindowLibraries)
    if (loaderReport.find(library) != std::string::npos) found.push_back(library);
  return found;
}

struct Ended {
  int status = -1;
  std::string err;
};

class WindowLoadingTest : public ProgramTest {
 protected:
  // Runs `program` (through the emulator of a cross build) after the words of
  // `environment`, standard input and output on /dev/null.
  Ended runWith(const std::string& environment, const std::string& program,
                const std::string& arguments) {
    const fs::path err = dir_ / "stderr";
    const std::string command = environment + " " + MATHGALLERY_RUNNER + program + " " + arguments +
                                " </dev/null >/dev/null 2>" + err.string();
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(err)};
  }
  Ended runBuilt(const std::string& environment, const std::string& arguments) {
    return runWith(environment, MATHGALLERY_BINARY, arguments);
  }
};

TEST_F(WindowLoadingTest, RunsWithoutAWindowMapNoWindowLibrary) {
  // --terminal without a terminal runs headless; Wayland is named so that a window,
  // were one tried, would fail at once.
  for (const char* arguments :
       {"--version", "--help", "--headless --count-ns 0", "--terminal --count-ns 0"}) {
    const Ended r = runBuilt(std::string(kNoDesktop) + " LD_DEBUG=libs", arguments);
    EXPECT_EQ(r.status, 0) << arguments << ": " << r.err;
    EXPECT_EQ(windowLibrariesIn(r.err), std::vector<std::string>{}) << arguments;
  }
  // The loader's report does name them once a window is tried.
  const Ended window = runBuilt(std::string(kNoDesktop) + " LD_DEBUG=libs", "--count-ns 0");
  EXPECT_EQ(window.status, 0) << window.err;
  const std::vector<std::string> expected = {"mathgallery-window", "libSDL2"};
  std::vector<std::string> found = windowLibrariesIn(window.err);
  found.resize(std::min(found.size(), expected.size()));
  EXPECT_EQ(found, expected);
}

TEST_F(WindowLoadingTest, TheShowInATerminalMapsNoWindowLibrary) {
  if (!MATHGALLERY_HAS_TERMINAL) GTEST_SKIP() << "this build has no terminal";
  test::PseudoTerminal pty(100, 40);
  const fs::path err = dir_ / "stderr";
  const pid_t child = test::startProgram({"--terminal", "--count-ns", "0", "--from", "7"}, [&] {
    test::becomeProgramsOwn(pty);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errFd, STDERR_FILENO);
    setenv("LD_DEBUG", "libs", 1);
  });
  ASSERT_GE(child, 0);
  pty.startReading();
  const int status = test::waitForEnd(child);
  pty.stopReading();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << readFile(err);
  EXPECT_NE(pty.output().find(test::kTakeOver), std::string::npos) << "not shown in the terminal";
  const std::string loaderReport = readFile(err);
  EXPECT_NE(loaderReport.find("libc.so"), std::string::npos) << "the loader reported nothing";
  EXPECT_EQ(windowLibrariesIn(loaderReport), std::vector<std::string>{});
}

TEST_F(WindowLoadingTest, AMissingOrBrokenModuleIsOneLineAndTheShowHeadless) {
  // The program copied to a folder of its own, without its module; then with a
  // module that is no shared object.
  const fs::path program = dir_ / "mathgallery";
  fs::copy_file(MATHGALLERY_BINARY, program);
  struct Case {
    const char* module;  // the content of the module beside the program, or null
    std::string start;   // how its one line starts
    std::string names;   // and what it names
  };
  const Case cases[] = {
      // The installed place is tried too: it is named first.
      {nullptr, "mathgallery: no window (its module mathgallery-window.so is in none of ",
       dir_.path().string() + "); running headless"},
      {"not a module", "mathgallery: no window (cannot load its module: ",
       (dir_ / "mathgallery-window.so").string() + ": "},
  };
  for (const Case& c : cases) {
    if (c.module) std::ofstream(dir_ / "mathgallery-window.so") << c.module;
    const Ended r = runWith("env", program.string(), "--count-ns 0");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(splitLines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with(c.start)) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("); running headless\n")) << r.err;
  }
}

}  // namespace
}  // namespace mg
