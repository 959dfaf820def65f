#include "frame/sequence.h"

#include <algorithm>
#include <new>
#include <string>

#include "frame/output_error.h"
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

// A fault stops the show: the listeners are told, the message shown. Memory that
// ran out may run out again on the way: the fault still ends the show.
ShowResult faulted(Show& show, Display& display, bool prompt, const char* message,
                   const char* place) {
  const std::string line = std::string(message) + " in " + place;
  try {
    show.observers.notify([&](ShowObserver& o) { o.faulted(message); });
    reportFault(show, display, line, prompt);
  } catch (const QuitRequested&) {
    // Closing the window at the prompt answers it.
  } catch (const StopSignalReceived&) {
    // So does Ctrl+C; the fault decides the status.
  } catch (const std::bad_alloc&) {
    // Not shown, for want of memory; the message still goes to standard error.
  }
  return {ShowOutcome::Faulted, 1, line, {}};
}

}  // namespace

ShowResult DemoSequence(Show& show, Display& display, bool promptOnFault,
                        std::span<const DemoEntry> demos, const ShowPlan& plan) {
  const char* place = "DemoSequence";
  try {
    runRound(show, demos, plan, place);
    while (plan.loop) {
      startAgain(show);
      show.numerics.forgetClock();
      runRound(show, demos, plan, place);
    }
    return {ShowOutcome::Ended, 0, {}, {}};
  } catch (const Fault& fault) {
    return faulted(show, display, promptOnFault, fault.what(), place);
  } catch (const std::bad_alloc&) {
    return faulted(show, display, promptOnFault, kOutOfMemory, place);
  } catch (const QuitRequested&) {
    return {ShowOutcome::Quit, 0, {}, {}};
  } catch (const StopSignalReceived& stop) {
    return {ShowOutcome::Interrupted, 128 + stop.signal, {}, {}};
  } catch (const OutputError& failure) {
    return {ShowOutcome::OutputFailed, 2, {}, failure.what()};
  }
}

}  // namespace mg
