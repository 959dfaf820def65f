// The program's command line from the outside: bad options and those of parts left
// out of the build refused in one line before anything is made; help and version.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "tests/support/files.h"
#include "tests/support/program_fixture.h"
#include "tests/support/program_runner.h"

namespace mg {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::ProgramTest;
using test::readFile;
using test::splitLines;

// Starts the program as a child process, one command line at a time, and compares its exit status,
// its output and the files it leaves with what a refusal or a success must give. Tables of cases
// drive the refusal tests: a loop runs each entry, then checks status 2, the wording on standard
// error and that the named outputs are absent. Paths are built under the fixture's dir_, so a file
// found there shows that a run got further than it may. The tests of a control character and of
// the Wayland display start the program in their own ways, and the longest count is checked by
// calling parseOptions inside the test process.
struct BadOptionCase {
  std::string arguments;
  const char* mentions;
};

TEST_F(ProgramTest, BadOptionsGetOneLineAndStatusTwo) {
  const std::string trace = (dir_ / "never.txt").string();
  const std::string record = "--record " + (dir_ / "never.gif").string() + " ";
  fs::create_directories(dir_ / "readonly");
  fs::permissions(dir_ / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  std::ofstream(dir_ / "afile") << "x";
  // Each entry is refused for one reason, and the second field says which option must be blamed.
  // With "--from 5 --to 4" both numbers are valid alone, so the later end, --to, is named; "--from
  // lorenz --to fit" is the same error in names, 6 down to 5. For the count, 1000000001 is one
  // past the limit, 999999999999 no longer fits 32 bits and the 23-digit value no longer fits 64,
  // where only the option's name is required.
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
      {record + "--record-from 0", "--record-from"},
      {record + "--record-to 8", "--record-to"},
      {record + "--record-from 3 --record-to 2", "--record-to"},
      {"--record-from 2", "--record-from: only with --record"},
      {"--record-to 2", "--record-to: only with --record"},
      {"--from 0", "--from"},
      {"--from 8", "--from"},
      {"--to x", "--to"},
      {"--from 5 --to 4", "--to"},
      {record + "--from 3 --record-from 2", "--record-from"},  // recorded, but not shown
      {record + "--to 3 --record-to 5", "--record-to"},
      {"--record ''", "--record"},
      {"--no-such-option", "--no-such-option"},
      {"--terminal", "--terminal"},                     // with the run's own --headless
      {"--loop=0", "--loop: expected the flag alone"},  // a flag takes no value
      {"--loop --loop", "--loop"},                      // and is given once
      {"--headless", "--headless"},                     // given twice: the run adds its own
      {"--count-ns 1000000001", "from 0 to 1000000000 (one second)"},
      {"--count-ns 999999999999", "from 0 to 1000000000 (one second)"},
      {"--count-ns 99999999999999999999999", "--count-ns"},
      {"--from Fit", "1 to 7 or rossler, sphere, circle, hilbert, fit, lorenz, matrix"},
      {"--to 3.0", "--to: expected a demonstration, 1 to 7 or rossler"},
      {"--record-from eigen", "--record-from: expected a demonstration, 1 to 7 or"},
      {"--record-to ''", "--record-to: expected a demonstration"},
      {"--from lorenz --to fit", "--to"},
  };
  for (const auto& c : cases) {
    // A build without the recorder refuses these for that (the next test).
    if (!MATHGALLERY_HAS_RECORDER && c.arguments.find("--record") == 0) continue;
    const ProgramRun r = run(c.arguments + " --headless --trace " + trace);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(splitLines(r.err).size(), 1u) << c.arguments << ": " << r.err;
    // A substring is enough, so the wording around it may change, but a message that blames
    // another option fails even though status and line count are right.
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
    EXPECT_EQ(splitLines(r.err).size(), 1u) << r.err;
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
  // The first field is the build's own switch for that part. A part that is present is skipped in
  // the loop, because its options are valid there and the run would really open a window or write
  // the recording.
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
    // rfind with start position 0 can match only at the very beginning, so this is a test for a
    // prefix: the program's name, the option and the refusal must open the message, while the rest
    // of the sentence is left free.
    EXPECT_EQ(r.err.rfind(std::string("mathgallery: ") + c.option + ": this build cannot ", 0), 0u)
        << r.err;
    EXPECT_EQ(splitLines(r.err).size(), 1u) << r.err;
    EXPECT_FALSE(fs::exists(trace)) << c.arguments;
  }
  EXPECT_FALSE(fs::exists(dir_ / "show.gif"));
  // The skip comes last, so the check for show.gif is made in a full build as well. Without the
  // count such a build would report a pass although the loop had refused nothing.
  if (refused == 0) GTEST_SKIP() << "this build has every part";
}

TEST_F(ProgramTest, ListNamesTheSevenAndEveryRangeTakesNumbersOrNames) {
  const ProgramRun list = run("--list");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(list.out,
            "1  rossler  The R\u00f6ssler attractor\n"
            "2  sphere  A sphere of dots\n"
            "3  circle  A circle and its tangent\n"
            "4  hilbert  The Hilbert curve\n"
            "5  fit  Five-point polynomial fit\n"
            "6  lorenz  The Lorenz attractor\n"
            "7  matrix  Eigenvalues of a random matrix\n");
  // A name stands for its number: the same show, the same trace.
  const auto traceOf = [&](const std::string& range, const char* file) {
    const std::string path = (dir_ / file).string();
    const ProgramRun r =
        run("--headless --count-ns 0 --clock 12:34:56.78 " + range + " --trace " + path);
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function and
    // this lambda returns a string. The check also matters to the comparison below: two failed
    // runs could leave equal texts and pass as the same show.
    EXPECT_EQ(r.status, 0) << range << ": " << r.err;
    return readFile(path);
  };
  EXPECT_EQ(traceOf("--from circle --to fit", "names.txt"),
            traceOf("--from 3 --to 5", "numbers.txt"));
  if (MATHGALLERY_HAS_RECORDER) {
    const ProgramRun r =
        run("--headless --count-ns 0 --to hilbert --record-from sphere --record-to circle "
            "--record " +
            (dir_ / "part.gif").string());
    EXPECT_EQ(r.status, 0) << r.err;
  }
  const ProgramRun help = run("--help");
  // Help pads the names to a common width, unlike --list with its fixed two spaces: "fit" and six
  // spaces take nine columns, as "rossler" and two do.
  for (const char* line : {"1  rossler  ", "5  fit      Five-point polynomial fit"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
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

TEST_F(ProgramTest, TheLongestCountIsOneSecond) {
  std::string a0 = "mathgallery", a1 = "--count-ns", a2 = "1000000000";
  // argv needs writable, null-terminated text, which data() of a std::string gives and a string
  // literal does not. The closing nullptr is not counted in the 3 passed as argc. The value is the
  // last one accepted; the table of bad options holds the next one up.
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  const ParseResult parsed = parseOptions(3, argv);
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->countLength, std::chrono::seconds(1));
}

TEST_F(ProgramTest, TwoOutputsOnOneFileAreRefused) {
  if (!MATHGALLERY_HAS_RECORDER || !MATHGALLERY_HAS_TERMINAL)
    GTEST_SKIP() << "these cases record and use the terminal: this build has no such parts";
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const std::string x = (out / "x").string(), shots = (out / "shots").string();
  struct Case {
    std::string arguments;
    std::string option;
  };
  // The clash must be found from the names alone, since none of these files exists yet. The pairs
  // are one path twice, the same path spelled with a "." in it, a file that bears a snapshot's
  // name such as 01.png or 13.txt, a file at the snapshot folder's own path, and two users of
  // standard output, written as "-". Where trace and recording collide, the recording is blamed.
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
    // No --headless is added here: together with --terminal it is itself refused, and the terminal
    // cases would then fail for the wrong reason.
    const ProgramRun r = run("--count-ns 0 " + c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(splitLines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("mathgallery: " + c.option + ": expected ", 0), 0u) << r.err;
    EXPECT_TRUE(fs::is_empty(out)) << "something was made: " << c.arguments;
  }
}

TEST_F(ProgramTest, ARefusedRunCreatesNothing) {
  if (!MATHGALLERY_HAS_RECORDER) GTEST_SKIP() << "these cases record: this build cannot";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next line takes the write permission away.
  std::ofstream(dir_ / "readonly.txt") << "mine\n";
  fs::permissions(dir_ / "readonly.txt", fs::perms::owner_read);
  const fs::path fresh = dir_ / "new";
  struct Case {
    std::string arguments;
    std::string message;
  };
  // Both cases name a usable snapshot folder first and the output that fails second. A program
  // that made each output as it came to it would leave the folder "new" behind, which the loop
  // looks for after each run.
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
    EXPECT_EQ(r.err, "mathgallery: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(fresh)) << c.arguments;
  }
  EXPECT_EQ(readFile(dir_ / "readonly.txt"), "mine\n");
}

TEST_F(ProgramTest, ANameWithControlCharactersIsQuotedOnOneLine) {
  const std::string missing = (dir_ / "missing").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // A raw newline in the first name would make its tail look like a second message from the
  // program, and the escape sequence in the second would clear a terminal. The expected text
  // therefore has the name in $'...' with \n and \x1b spelled out. The third case shows that a
  // refused value is quoted the same way as a file name.
  const Case cases[] = {
      {{"--trace", missing + "/a\nmathgallery: made up"},
       "mathgallery: --trace: cannot write $'" + missing +
           "/a\\nmathgallery: made up': No such file or directory\n"},
      {{"--trace", missing + "/\x1b[2Jcleared"},
       "mathgallery: --trace: cannot write $'" + missing +
           "/\\x1b[2Jcleared': No such file or directory\n"},
      {{"--count-ns", "1\n2"},
       "mathgallery: --count-ns: expected a whole number of nanoseconds from 0 to 1000000000 (one "
       "second), got "
       "$'1\\n2' (see --help for the options)\n"},
  };
  for (const Case& c : cases) {
    const fs::path err = dir_ / "stderr";
    std::vector<std::string> arguments{"--headless"};
    // The arguments go to the child as separate strings with no shell between, so the newline and
    // the escape byte arrive unchanged.
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const pid_t child = test::startProgram(arguments, test::quietly(err));
    ASSERT_GE(child, 0);
    const int raw = test::waitForEnd(child);
    // The exit code in a wait status has a meaning only if the process exited by itself, so this
    // must hold before the next line reads it.
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_EQ(readFile(err), c.message);
  }
}

TEST_F(ProgramTest, AWaylandDisplayThatCannotBeReachedIsOneLine) {
  if (!MATHGALLERY_HAS_WINDOW) GTEST_SKIP() << "this build has no window";
  // Two ways to miss the display: without XDG_RUNTIME_DIR there is no folder to look for the
  // socket in, and with it set to the test's folder there is no such socket. DISPLAY is removed in
  // both, so that an X server on the test machine cannot be used instead.
  for (const std::string& runtime :
       {std::string("-u XDG_RUNTIME_DIR"), "XDG_RUNTIME_DIR=" + dir_.path().string()}) {
    const std::string command = "env -u DISPLAY " + runtime +
                                " WAYLAND_DISPLAY=mathgallery-nowhere " + test::programCommand() +
                                " --count-ns 0 </dev/null >/dev/null 2>" +
                                (dir_ / "stderr").string();
    const int raw = std::system(command.c_str());
    // A missing display is reported but is no refusal: the status is 0, not 2.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    const std::string err = readFile(dir_ / "stderr");
    EXPECT_EQ(splitLines(err).size(), 1u) << err;
    // The check stops at the colon because the reason after it may differ between the two
    // settings.
    EXPECT_EQ(err.rfind("mathgallery: no window (cannot reach the Wayland display "
                        "mathgallery-nowhere: ",
                        0),
              0u)
        << err;
  }
}

}  // namespace
}  // namespace mg
