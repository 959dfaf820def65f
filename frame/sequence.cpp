#include "frame/sequence.h"

#include <string>

#include "frame/stop_signals.h"

namespace mg {

namespace {

constexpr long kFinalPause = 10000000;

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
                        std::span<const DemoEntry> demos) {
  const Observers& observers = show.screen.observers();
  const char* place = "DemoSequence";
  try {
    int number = 1;
    for (const DemoEntry& demo : demos) {
      place = demo.name;
      show.pacer.startDemo();
      observers.notify([&](ShowObserver& o) { o.demoStarting(number, demo.name); });
      demo.run(show);
      ++number;
    }
    place = "DemoSequence";
    show.pacer.startDemo();
    observers.notify([&](ShowObserver& o) { o.finalPauseStarting(show.screen); });
    show.Pause(kFinalPause);
    observers.notify([](ShowObserver& o) { o.ended(); });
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
