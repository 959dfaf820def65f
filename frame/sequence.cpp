#include "frame/sequence.h"

#include <algorithm>
#include <string>

#include "frame/stop_signals.h"

namespace mg {

namespace {

constexpr long kFinalPause = 10000000;

// The show starts again where the program started: a new round of a looping show,
// or a replay after a jump back.
void startAgain(Show& show) {
  show.screen.reset();
  show.numerics.setSeed(Numerics::kInitialSeed);
  show.carry = Carryover{};
}

// One pass through the demonstrations up to `plan.to`, those before `firstShown`
// unseen, then the final pause.
void playOnce(Show& show, std::span<const DemoEntry> demos, const ShowPlan& plan, int firstShown,
              const char*& place) {
  const Observers& observers = show.observers;
  const int last = std::min(plan.to, static_cast<int>(demos.size()));
  for (int number = 1; number <= last; ++number) {
    const DemoEntry& demo = demos[number - 1];
    place = demo.name;
    show.pacer.setPlace({number, plan.from, last});
    show.pacer.startDemo(number >= firstShown);
    observers.notify([&](ShowObserver& o) { o.demoStarting(number, demo.name); });
    demo.run(show);
  }
  place = "DemoSequence";
  show.pacer.startDemo();
  observers.notify([&](ShowObserver& o) { o.finalPauseStarting(show.screen); });
  show.Pause(kFinalPause);
  observers.notify([](ShowObserver& o) { o.ended(); });
}

// One round, played again from its start after each jump back: the clock reads as
// it did, so every number comes out as in the round played through.
void runRound(Show& show, std::span<const DemoEntry> demos, const ShowPlan& plan,
              const char*& place) {
  int firstShown = plan.from;
  for (;;) {
    try {
      playOnce(show, demos, plan, firstShown, place);
      return;
    } catch (const JumpBackRequested& jump) {
      firstShown = jump.target;
      show.observers.notify([&](ShowObserver& o) { o.replayStarting(show.screen, firstShown); });
      startAgain(show);
      show.numerics.rewindClock();
    }
  }
}

// The message and its place at the start of a new line, then the key prompt when
// someone is there to answer it.
void reportFault(Show& show, Display& display, const std::string& line, bool prompt) {
  Screen& screen = show.screen;
  if (screen.cursor().column != 1) screen.PrintText("", Separator::NewLine);
  screen.PrintText(line, Separator::NewLine);
  if (prompt) screen.PrintText("Hit any key to return to system", Separator::Semicolon);
  display.showFault(prompt);
  if (prompt) screen.PrintText("", Separator::NewLine);
}

}  // namespace

ShowResult DemoSequence(Show& show, Display& display, bool promptOnFault,
                        std::span<const DemoEntry> demos, const ShowPlan& plan) {
  const Observers& observers = show.observers;
  const char* place = "DemoSequence";
  try {
    runRound(show, demos, plan, place);
    while (plan.loop) {
      startAgain(show);
      show.numerics.forgetClock();
      runRound(show, demos, plan, place);
    }
    return {ShowOutcome::Ended, 0, {}};
  } catch (const Fault& fault) {
    const std::string line = std::string(fault.what()) + " in " + place;
    observers.notify([&](ShowObserver& o) { o.faulted(fault.what()); });
    try {
      reportFault(show, display, line, promptOnFault);
    } catch (const QuitRequested&) {
      // Closing the window at the prompt answers it.
    } catch (const StopSignalReceived&) {
      // So does Ctrl+C; the fault decides the status.
    }
    return {ShowOutcome::Faulted, 1, line};
  } catch (const QuitRequested&) {
    return {ShowOutcome::Quit, 0, {}};
  } catch (const StopSignalReceived& stop) {
    return {ShowOutcome::Interrupted, 128 + stop.signal, {}};
  }
}

}  // namespace mg
