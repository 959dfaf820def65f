#include "app/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/shown_part.h"
#include "display/headless.h"
#include "display/terminal/terminal_display.h"
#include "display/window_loader.h"
#include "frame/output_error.h"
#include "frame/running_show.h"
#include "frame/stop_signals.h"
#include "outputs/gif_recorder.h"
#include "outputs/output_file.h"
#include "outputs/snapshots.h"
#include "outputs/trace.h"

namespace mg {

namespace {

// Standard input, output and error, those closed when the program started now
// open on /dev/null: otherwise the first files the program opens would take
// their numbers, and its messages would land in its trace or its recording.
struct StandardDescriptors {
  bool outputWasClosed = false;
};

StandardDescriptors openClosedStandardDescriptors() {
  StandardDescriptors standard;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd` itself, the ones below it being open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
    if (fd == STDOUT_FILENO) standard.outputWasClosed = true;
  }
  return standard;
}

// The outputs, opened and checked before anything runs.
struct Outputs {
  std::unique_ptr<TraceWriter> trace;
  std::unique_ptr<SnapshotWriter> snapshots;
  std::unique_ptr<GifRecorder> recorder;
  std::unique_ptr<ShownPart> shownPart;     // what the trace and snapshots are given
  std::unique_ptr<ShownPart> recordedPart;  // what the recorder is given

  // Whether any output is open: with none, nobody listens to the show's events.
  bool any() const { return trace || snapshots || recorder; }

  // The first output that failed during the show, and why; empty when none did.
  std::string failure() const {
    if (trace && !trace->failure().empty()) return trace->failure();
    if (snapshots && !snapshots->failure().empty()) return snapshots->failure();
    return recorder ? recorder->failure() : std::string();
  }
};

// The parts a build may be configured without (MATHGALLERY_WINDOW, _TERMINAL,
// _RECORDER): their headers need nothing of theirs, and a part left out opens
// nothing and says why. Its options are refused before this (parseOptions).
std::unique_ptr<Display> openWindow(const Options& options, const Screen& screen,
                                    std::string& whyNot) {
#if MATHGALLERY_HAS_WINDOW
  return loadWindowDisplay(screen, {options.windowWidth, options.windowHeight}, whyNot);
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

// Ends the show at the pause after an output failed, once every output has seen
// that pause (it listens last). A stop signal's own ending comes first.
class StopOnOutputFailure : public ShowListener {
 public:
  explicit StopOnOutputFailure(const Outputs& outputs) : outputs_(outputs) {}
  void paused(long) override {
    if (pendingStopSignal() != 0) return;
    if (const std::string failure = outputs_.failure(); !failure.empty())
      throw OutputError(failure);
  }

 private:
  const Outputs& outputs_;
};

bool openOutputs(const Options& options, const Screen& screen, Outputs& outputs) {
  std::string error;
  if (!options.tracePath.empty()) {
    std::unique_ptr<OutputFile> file =
        OutputFile::open(options.tracePath, TargetName::Given, error);
    if (!file) {
      std::cerr << "mathgallery: --trace: " << error << "\n";
      return false;
    }
    outputs.trace = std::make_unique<TraceWriter>(std::move(file));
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
  // Last, so that a refused output leaves no folder behind.
  if (!options.snapshotFolder.empty()) {
    outputs.snapshots = SnapshotWriter::open(options.snapshotFolder, error);
    if (!outputs.snapshots) {
      std::cerr << "mathgallery: --snapshots: " << error << "\n";
      return false;
    }
  }
  return true;
}

// Listens to the show: the trace and snapshots through the shown part, the
// recorder to all of it but the replays after a jump back (it keeps show time over
// the unseen part before --from too, and records only its own range). A part with
// no output behind it is not listening: every point and pause would pass through it
// for nothing.
void listen(const Options& options, Observers& observers, Outputs& outputs) {
  if (outputs.trace || outputs.snapshots) {
    outputs.shownPart = std::make_unique<ShownPart>(options.plan.from);
    if (outputs.trace) outputs.shownPart->add(outputs.trace.get());
    if (outputs.snapshots) outputs.shownPart->add(outputs.snapshots.get());
    observers.add(outputs.shownPart.get());
  }
  if (outputs.recorder) {
    outputs.recordedPart = std::make_unique<ShownPart>(0);
    outputs.recordedPart->add(outputs.recorder.get());
    observers.add(outputs.recordedPart.get());
  }
}

// In a loop the recording holds the first round: it is completed, and its file
// put in place, as that round ends.
class RecordingOfTheFirstRound : public ShowListener {
 public:
  explicit RecordingOfTheFirstRound(GifRecorder& recorder) : recorder_(recorder) {}
  void ended() override {
    std::string error;
    if (!recorder_.finish(error)) throw OutputError(error);
  }

 private:
  GifRecorder& recorder_;
};

// Completes every output, also after a stop or a fault; returns a line for each
// one that could not be written.
std::vector<std::string> completeOutputs(Outputs& outputs) {
  std::vector<std::string> problems;
  // One output, its option's name before what went wrong unless its message names
  // it already; memory that runs out here is that output's failure, and the others
  // are still completed.
  const auto complete = [&](auto* output, const std::string& option, bool messageNamesIt) {
    if (!output) return;
    std::string error;
    try {
      if (!output->finish(error))
        problems.push_back(messageNamesIt ? error : option + ": " + error);
    } catch (const std::bad_alloc&) {
      problems.push_back(option + ": " + kOutOfMemory);
    }
  };
  complete(outputs.trace.get(), "--trace", false);
  complete(outputs.snapshots.get(), "--snapshots", false);
  complete(outputs.recorder.get(), "--record", true);
  return problems;
}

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
  if (::isatty(STDOUT_FILENO) && options.tracePath != "-" && options.recordPath != "-") {
    if (auto terminal = openTerminal(screen, whyNoTerminal)) {
      std::cerr << "mathgallery: no window (" << whyNot << "); playing in the terminal\n";
      return terminal;
    }
  }
  std::cerr << "mathgallery: no window (" << whyNot << "); running headless\n";
  return std::make_unique<HeadlessDisplay>();
}

TimeOfDaySource showClock(const Options& options) {
  if (!options.clock) return systemTimeOfDay;
  const TimeOfDay fixedClock = *options.clock;
  return [fixedClock] { return fixedClock; };
}

int runShow(const Options& options, std::span<const DemoEntry> demos) {
  RunningShow running(showClock(options));
  Observers& observers = running.observers();
  Outputs outputs;
  if (!openOutputs(options, running.screen(), outputs)) {
    const int signal = pendingStopSignal();
    return signal != 0 ? 128 + signal : 2;
  }

  listen(options, observers, outputs);
  std::optional<RecordingOfTheFirstRound> firstRound;
  if (outputs.recorder && options.plan.loop) {
    firstRound.emplace(*outputs.recorder);
    observers.add(&*firstRound);
  }
  StopOnOutputFailure stopOnOutputFailure(outputs);
  if (outputs.any()) observers.add(&stopOnOutputFailure);  // without outputs, none can fail

  ShowResult result;
  std::unique_ptr<Display> display;
  try {
    display = chooseDisplay(options, running.screen());
    running.showOn(*display, options.countLength);
    const bool someoneToAsk = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    // An output that failed (or, in a loop, a recording of the first round that could
    // not be completed) ends the show with status 2; the output says why below.
    result = running.play(demos, options.plan, someoneToAsk);
  } catch (const std::bad_alloc&) {
    // Out of memory outside the show's demonstrations (opening the display, say):
    // a fault, whose outputs are completed all the same.
    try {
      observers.notify([](ShowObserver& o) { o.faulted(kOutOfMemory); });
    } catch (const std::bad_alloc&) {
      // Still none: the outputs are completed without the fault's line.
    }
    result = {ShowOutcome::Faulted, 1, kOutOfMemory, {}};
  }
  const std::vector<std::string> problems = completeOutputs(outputs);
  if (!problems.empty() && result.exitStatus == 0) result.exitStatus = 2;
  if (display) display->close();
  for (const std::string& problem : problems) std::cerr << "mathgallery: " << problem << "\n";
  if (result.outcome == ShowOutcome::Faulted)
    std::cerr << "mathgallery: " << result.faultLine << "\n";
  return result.exitStatus;
}

}  // namespace

int runProgram(int argc, char** argv, std::span<const DemoEntry> demos) {
  const StandardDescriptors standard = openClosedStandardDescriptors();
  // From the very start, so that a stop signal at any moment leaves nothing
  // half-written behind.
  installStopSignals();
  const ParseResult parsed = parseOptions(argc, argv);
  if (!parsed.options) return parsed.exitStatus;
  const Options& options = *parsed.options;
  for (const auto& [option, path] :
       {std::pair{"--trace", options.tracePath}, std::pair{"--record", options.recordPath}}) {
    if (standard.outputWasClosed && path == "-") {
      std::cerr << "mathgallery: " << option
                << ": expected a file name: standard output is closed\n";
      return 2;
    }
  }
  try {
    return runShow(options, demos);
  } catch (const std::bad_alloc&) {
    // Before any output was opened, or while they were being completed.
    std::cerr << "mathgallery: " << kOutOfMemory << "\n";
    return 1;
  } catch (const std::exception& e) {
    // Unforeseen: the outputs were given up on the way here.
    std::cerr << "mathgallery: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace mg
