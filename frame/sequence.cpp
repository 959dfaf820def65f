#include "frame/sequence.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "frame/demos.h"
#include "frame/stop_signals.h"

namespace mg {

namespace {

constexpr DemoEntry kDemos[] = {
    {"RosslerDemo", RosslerDemo},
    {"SphereGridDemo", SphereGridDemo},
    {"CirclePerpendicularDemo", CirclePerpendicularDemo},
    {"HilbertCurveDemo", HilbertCurveDemo},
    {"FivePointFitDemo", FivePointFitDemo},
    {"LorenzDemo", LorenzDemo},
    {"MatrixEigenDemo", MatrixEigenDemo},
};

static_assert(std::size(kDemos) == kDemoCount);

constexpr long kFinalPause = 10000000;

// A new round of a looping show starts where the program started.
void startAgain(Show& show) {
  show.screen.reset();
  show.numerics.setSeed(Numerics::kInitialSeed);
  show.carry = Carryover{};
}

// One round: the demonstrations up to `plan.to`, those before `plan.from` unseen,
// then the final pause.
void runRound(Show& show, std::span<const DemoEntry> demos, const ShowPlan& plan,
              const char*& place) {
  const Observers& observers = show.observers;
  const int last = std::min(plan.to, static_cast<int>(demos.size()));
  for (int number = 1; number <= last; ++number) {
    const DemoEntry& demo = demos[number - 1];
    place = demo.name;
    show.pacer.startDemo(number >= plan.from);
    observers.notify([&](ShowObserver& o) { o.demoStarting(number, demo.name); });
    demo.run(show);
  }
  place = "DemoSequence";
  show.pacer.startDemo();
  observers.notify([&](ShowObserver& o) { o.finalPauseStarting(show.screen); });
  show.Pause(kFinalPause);
  observers.notify([](ShowObserver& o) { o.ended(); });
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

std::span<const DemoEntry> showDemos() { return kDemos; }

ShowResult DemoSequence(Show& show, Display& display, bool promptOnFault,
                        std::span<const DemoEntry> demos, const ShowPlan& plan) {
  const Observers& observers = show.observers;
  const char* place = "DemoSequence";
  try {
    runRound(show, demos, plan, place);
    while (plan.loop) {
      startAgain(show);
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
