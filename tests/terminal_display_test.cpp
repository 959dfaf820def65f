// The terminal display on a pseudo-terminal: how it takes the terminal and gives it
// back, the keys it hands the pacer, a resize, a stop signal and a fault.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/program.h"
#include "display/terminal/terminal_display_on.h"
#include "frame/pause.h"
#include "screen/screen.h"
#include "tests/support/program_runner.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_child.h"
#include "tests/support/terminal_screens.h"

namespace mg {
namespace {

using namespace std::chrono_literals;
using test::kGiveBack;
using test::kTakeOver;
using test::PlaybackTerminal;
using test::PseudoTerminal;

// ---------------------------------------------------------------------------
// The display on a pseudo-terminal.

// A terminal display open on a pseudo-terminal of 80 x 25, and a pacer of a
// millisecond a count that waits through it. `pty` is read from the start.
struct DisplayOnTerminal {
  explicit DisplayOnTerminal(ColourDepth depth = ColourDepth::TrueColour) {
    pty.startReading();
    display = openTerminalDisplayOn(screen, pty.slave(), pty.slave(), depth, whyNot);
    if (display) pacer.emplace(1ms, *display, noListeners);
  }

  PseudoTerminal pty{80, 25};
  Screen screen;
  std::string whyNot;  // why the display could not be opened
  std::unique_ptr<Display> display;
  const Observers noListeners;
  std::optional<Pacer> pacer;
};

TEST(TerminalDisplay, TakesTheTerminalAndGivesItBackExactly) {
  DisplayOnTerminal on;
  ASSERT_TRUE(on.display) << on.whyNot;
  PseudoTerminal& pty = on.pty;
  EXPECT_FALSE(pty.now().c_lflag & ECHO);
  EXPECT_FALSE(pty.now().c_lflag & ICANON);
  std::string again;
  EXPECT_FALSE(
      openTerminalDisplayOn(on.screen, pty.slave(), pty.slave(), ColourDepth::TrueColour, again))
      << "one terminal at a time";

  on.pacer->Pause(20);  // draws the screen once
  on.display->close();
  on.display->close();
  EXPECT_TRUE(pty.modeRestored());
  pty.stopReading();
  const std::string out = pty.output();
  EXPECT_EQ(out.find(kTakeOver), 0u);
  EXPECT_TRUE(out.ends_with(kGiveBack));
  EXPECT_EQ(out.find(kGiveBack), out.size() - kGiveBack.size()) << "given back once";
}

TEST(TerminalDisplay, NoTerminalNoDisplay) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  Screen screen;
  std::string whyNot;
  EXPECT_FALSE(
      openTerminalDisplayOn(screen, pipeEnds[1], pipeEnds[0], ColourDepth::TrueColour, whyNot));
  EXPECT_EQ(whyNot, "standard output is not a terminal");
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

TEST(TerminalDisplay, KeysReachThePacer) {
  DisplayOnTerminal on(ColourDepth::Palette256);
  ASSERT_TRUE(on.display) << on.whyNot;
  PseudoTerminal& pty = on.pty;
  Pacer& pacer = *on.pacer;

  // Space ends a long pause early.
  std::thread space([&] {
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(pty.type(" "));
  });
  auto start = ShowClock::now();
  pacer.Pause(10'000);  // 10 s
  space.join();
  EXPECT_LT(ShowClock::now() - start, 5s);

  EXPECT_TRUE(pty.type("+"));
  pacer.Pause(20);
  EXPECT_EQ(pacer.countLength(), 500us);
  EXPECT_TRUE(pty.type("--"));
  pacer.Pause(20);
  EXPECT_EQ(pacer.countLength(), 2ms);

  EXPECT_TRUE(pty.type("n"));
  pacer.Pause(200);
  EXPECT_TRUE(pacer.skipping());
  pacer.startDemo();

  // P freezes a pause of 20 ms until P again; the last line says so meanwhile.
  std::string whileFrozen;
  std::thread resume([&] {
    std::this_thread::sleep_for(400ms);
    whileFrozen = pty.output();
    EXPECT_TRUE(pty.type("p"));
  });
  EXPECT_TRUE(pty.type("p"));
  start = ShowClock::now();
  pacer.Pause(20);
  resume.join();
  EXPECT_GE(ShowClock::now() - start, 400ms);
  EXPECT_FALSE(pacer.frozen());
  const std::string lastLine = test::lastRowShown(whileFrozen, 80, 25);
  EXPECT_EQ(lastLine.find(" mathgallery \u2014 frozen "), 0u) << lastLine;

  EXPECT_TRUE(pty.type("q"));
  EXPECT_THROW(pacer.Pause(10'000), QuitRequested);
  on.display->close();
  EXPECT_TRUE(pty.modeRestored());
}

// The last line as a terminal of 80 x 25 shows it after `out`.
std::string lastLineOf(const std::string& out) { return test::lastRowShown(out, 80, 25); }

TEST(TerminalDisplay, TheLastLineNamesTheDemonstrationShown) {
  DisplayOnTerminal on;
  ASSERT_TRUE(on.display) << on.whyNot;
  Pacer& pacer = *on.pacer;
  pacer.setPlace({1, 1, 7});
  pacer.startDemo(false);  // unseen: not named
  pacer.Pause(5);
  pacer.setPlace({5, 1, 7});
  pacer.startDemo();
  pacer.Pause(20);
  const std::string named = lastLineOf(on.pty.output());
  EXPECT_EQ(named.find(" mathgallery \u2014 5/7 Five-point polynomial fit "), 0u) << named;
  EXPECT_EQ(named.find("R\u00f6ssler"), std::string::npos) << named;
  on.display->close();
}

TEST(TerminalDisplay, AnAsciiTerminalSpellsTheCaptionOut) {
  PseudoTerminal pty{80, 25};
  pty.startReading();
  Screen screen;
  std::string whyNot;
  std::unique_ptr<Display> display = openTerminalDisplayOn(
      screen, pty.slave(), pty.slave(), ColourDepth::Palette256, whyNot, CharacterSet::Ascii);
  ASSERT_TRUE(display) << whyNot;
  Observers noListeners;
  Pacer pacer(1ms, *display, noListeners);
  pacer.setPlace({1, 1, 7});
  pacer.startDemo();
  pacer.Pause(20);
  display->close();
  pty.stopReading();
  EXPECT_EQ(lastLineOf(pty.output()).find(" mathgallery - 1/7 The Rossler attractor "), 0u)
      << lastLineOf(pty.output());
}

TEST(TerminalDisplay, AResizeRedrawsAtTheNewSize) {
  DisplayOnTerminal on;
  ASSERT_TRUE(on.display) << on.whyNot;
  PseudoTerminal& pty = on.pty;
  Pacer& pacer = *on.pacer;
  pacer.Pause(50);
  const std::size_t before = pty.output().size();
  pacer.Pause(50);
  EXPECT_EQ(pty.output().size(), before) << "nothing changed, nothing sent";
  pty.resize(120, 40);
  raise(SIGWINCH);  // the test is not the terminal's foreground process
  pacer.Pause(50);
  on.display->close();
  pty.stopReading();
  const std::string out = pty.output();
  EXPECT_NE(out.find("\x1b[40;1H", before), std::string::npos) << "the last row is sent";
}

TEST(TerminalDisplay, SigtermGivesTheTerminalBackAndExits143) {
  PseudoTerminal pty(80, 25);
  const pid_t child = test::startChild([&] {
    Screen screen;
    std::string whyNot;
    auto display =
        openTerminalDisplayOn(screen, pty.slave(), pty.slave(), ColourDepth::TrueColour, whyNot);
    if (!display) return 3;
    const Observers noListeners;
    Pacer pacer(1ms, *display, noListeners);
    pacer.Pause(60'000);
    return 4;
  });
  ASSERT_GE(child, 0);
  pty.startReading();
  EXPECT_TRUE(pty.waitForOutput(kTakeOver, 60s)) << "the child did not take the terminal";
  std::this_thread::sleep_for(50ms);
  kill(child, SIGTERM);
  const int status = test::waitForEnd(child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_TRUE(pty.modeRestored());
  pty.stopReading();
  EXPECT_TRUE(pty.output().ends_with(kGiveBack));
}

TEST(TerminalDisplay, AFaultIsShownUntilAKeyThenTheTerminalIsGivenBack) {
  static constexpr DemoEntry demos[] = {{"DividingDemo", test::DividingDemo}};
  PseudoTerminal pty(80, 25);
  const pid_t child = test::startChild([&] {
    test::becomeProgramsOwn(pty);
    return test::runOnTerminal(demos);
  });
  ASSERT_GE(child, 0);
  pty.startReading();
  constexpr std::string_view kPrompt = "Hit any key to return to system";
  pty.waitForOutput(kPrompt, 60s);
  const std::string shown = pty.output();
  EXPECT_NE(shown.find("Division by zero in DividingDemo"), std::string::npos);
  EXPECT_NE(shown.find(kPrompt), std::string::npos);
  std::this_thread::sleep_for(300ms);
  int running = 0;
  EXPECT_EQ(waitpid(child, &running, WNOHANG), 0) << "the prompt waits for a key";
  // Keys typed in the first half second after the fault are dropped, when the program
  // gets to it, which on a loaded machine can be much later: a key every half second
  // until one answers the prompt.
  int raw = 0;
  bool ended = false;
  for (int key = 0; key < 120 && !ended; ++key) {
    EXPECT_TRUE(pty.type("x"));
    ended = test::eventually([&] { return waitpid(child, &raw, WNOHANG) == child; }, 500ms);
  }
  ASSERT_TRUE(ended) << "the program did not end after the keys: " << test::howItWent(child);
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_TRUE(pty.modeRestored());
  pty.stopReading();
  EXPECT_TRUE(pty.output().ends_with(kGiveBack));
}

}  // namespace
}  // namespace mg
