#include "app/program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "app/options.h"
#include "app/shown_part.h"
#include "display/headless.h"
#include "display/terminal/terminal_display.h"
#include "display/window/window_display.h"
#include "frame/sequence.h"
#include "frame/stop_signals.h"
#include "outputs/gif_recorder.h"
#include "outputs/snapshots.h"
#include "outputs/trace.h"

namespace mg {

namespace {

// The outputs, opened and checked before anything runs.
struct Outputs {
  std::FILE* traceFile = nullptr;
  bool traceIsStdout = false;
  std::unique_ptr<TraceWriter> trace;
  std::unique_ptr<SnapshotWriter> snapshots;
  std::unique_ptr<GifRecorder> recorder;
  std::unique_ptr<ShownPart> shownPart;  // what the trace and snapshots are given

  ~Outputs() {
    if (traceFile && !traceIsStdout) std::fclose(traceFile);
  }
};

// The parts a build may be configured without (MATHGALLERY_WINDOW, _TERMINAL,
// _RECORDER): their headers need nothing of theirs, and a part left out opens
// nothing and says why. Its options are refused before this (parseOptions).
std::unique_ptr<Display> openWindow(const Options& options, const Screen& screen,
                                    std::string& whyNot) {
#if MATHGALLERY_HAS_WINDOW
  return openWindowDisplay(screen, {options.windowWidth, options.windowHeight}, whyNot);
#else
  (void)options;
  (void)screen;
  whyNot = "this build has none";
  return nullptr;
#endif
}

std::unique_ptr<Display> openTerminal(const Screen& screen, std::string& whyNot) {
#if MATHGALLERY_HAS_TERMINAL
  return openTerminalDisplay(screen, whyNot);
#else
  (void)screen;
  whyNot = "this build has none";
  return nullptr;
#endif
}

std::unique_ptr<GifRecorder> openRecorder(const RecordSettings& settings, const Screen& screen,
                                          std::string& error) {
#if MATHGALLERY_HAS_RECORDER
  return GifRecorder::open(settings, screen, error);
#else
  (void)settings;
  (void)screen;
  error = "--record: this build cannot record";
  return nullptr;
#endif
}

bool openOutputs(const Options& options, const Screen& screen, Outputs& outputs) {
  std::string error;
  if (!options.snapshotFolder.empty()) {
    outputs.snapshots = SnapshotWriter::open(options.snapshotFolder, error);
    if (!outputs.snapshots) {
      std::cerr << "mathgallery: --snapshots: " << error << "\n";
      return false;
    }
  }
  if (!options.recordPath.empty()) {
    RecordSettings settings;
    settings.path = options.recordPath;
    settings.fromDemo = options.recordFrom;
    settings.toDemo = options.recordTo;
    settings.countLength = options.countLength;
    outputs.recorder = openRecorder(settings, screen, error);
    if (!outputs.recorder) {
      std::cerr << "mathgallery: " << error << "\n";
      return false;
    }
  }
  if (!options.tracePath.empty()) {
    outputs.traceIsStdout = options.tracePath == "-";
    outputs.traceFile = outputs.traceIsStdout ? stdout : std::fopen(options.tracePath.c_str(), "w");
    if (!outputs.traceFile) {
      std::cerr << "mathgallery: --trace: cannot write " << options.tracePath << ": "
                << std::strerror(errno) << "\n";
      return false;
    }
    outputs.trace = std::make_unique<TraceWriter>(outputs.traceFile);
  }
  return true;
}

// Listens to the show: the trace and snapshots through the shown part, the
// recorder to all of it (it keeps show time over the unseen part too, and records
// only its own range).
void listen(const Options& options, Observers& observers, Outputs& outputs) {
  outputs.shownPart = std::make_unique<ShownPart>(options.plan.from);
  if (outputs.trace) outputs.shownPart->add(outputs.trace.get());
  if (outputs.snapshots) outputs.shownPart->add(outputs.snapshots.get());
  observers.add(outputs.shownPart.get());
  if (outputs.recorder) observers.add(outputs.recorder.get());
}

// In a loop the recording holds the first round: it is completed, and its file
// put in place, as that round ends.
class RecordingOfTheFirstRound : public ShowObserver {
 public:
  explicit RecordingOfTheFirstRound(GifRecorder& recorder) : recorder_(recorder) {}
  void ended() override {
    std::string error;
    if (!recorder_.finish(error)) throw OutputError(error);
  }

 private:
  GifRecorder& recorder_;
};

// The window when a display can be opened, else the terminal when standard output
// is one, else none; says which when it is not the window.
std::unique_ptr<Display> chooseDisplay(const Options& options, const Screen& screen) {
  std::string whyNot;
  if (options.display == DisplayChoice::Headless) return std::make_unique<HeadlessDisplay>();
  if (options.display == DisplayChoice::Terminal) {
    if (auto terminal = openTerminal(screen, whyNot)) return terminal;
    std::cerr << "mathgallery: cannot use the terminal (" << whyNot << "); running headless\n";
    return std::make_unique<HeadlessDisplay>();
  }
  if (auto window = openWindow(options, screen, whyNot)) return window;
  std::string whyNoTerminal;
  if (::isatty(STDOUT_FILENO) && options.tracePath != "-") {
    if (auto terminal = openTerminal(screen, whyNoTerminal)) {
      std::cerr << "mathgallery: no window (" << whyNot << "); playing in the terminal\n";
      return terminal;
    }
  }
  std::cerr << "mathgallery: no window (" << whyNot << "); running headless\n";
  return std::make_unique<HeadlessDisplay>();
}

}  // namespace

int runProgram(int argc, char** argv, std::span<const DemoEntry> demos) {
  const ParseResult parsed = parseOptions(argc, argv);
  if (!parsed.options) return parsed.exitStatus;
  const Options& options = *parsed.options;

  Observers observers;
  Screen screen(observers);
  Outputs outputs;
  if (!openOutputs(options, screen, outputs)) return 2;

  const TimeOfDay fixedClock = options.clock.value_or(TimeOfDay{});
  Numerics numerics = options.clock ? Numerics([fixedClock] { return fixedClock; }) : Numerics();
  listen(options, observers, outputs);
  std::optional<RecordingOfTheFirstRound> firstRound;
  if (outputs.recorder && options.plan.loop) {
    firstRound.emplace(*outputs.recorder);
    observers.add(&*firstRound);
  }

  installStopSignals();
  std::unique_ptr<Display> display = chooseDisplay(options, screen);
  Pacer pacer(options.countLength, *display, observers);
  Carryover carry;
  Show show{observers, screen, numerics, pacer, carry};
  const bool someoneToAsk = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);

  ShowResult result;
  std::string outputError;
  try {
    result = DemoSequence(show, *display, someoneToAsk, demos, options.plan);
  } catch (const OutputError& e) {
    // A snapshot (or, in a loop, the recording) could not be written: stop, but keep
    // what was recorded so far.
    outputError = e.what();
    result.exitStatus = 2;
  }
  std::string recordError;
  if (outputs.recorder && !outputs.recorder->finish(recordError) && recordError != outputError) {
    std::cerr << "mathgallery: " << recordError << "\n";
    if (result.exitStatus == 0) result.exitStatus = 2;
  }
  display->close();
  if (!outputError.empty()) std::cerr << "mathgallery: " << outputError << "\n";
  if (result.outcome == ShowOutcome::Faulted)
    std::cerr << "mathgallery: " << result.faultLine << "\n";
  if (outputs.traceFile) std::fflush(outputs.traceFile);
  return result.exitStatus;
}

}  // namespace mg
