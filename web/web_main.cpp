// mathgallery in a web page: the show of the command-line program, with the
// address's parameters for its options (clock=HH:MM:SS.CC, count-ns=N, trace),
// drawn into the page's canvas.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/option_values.h"
#include "demos/demos.h"
#include "frame/sequence.h"
#include "outputs/trace.h"
#include "web/page_bridge.h"
#include "web/web_display.h"

namespace mg {

namespace {

// The options that the address's parameters stand for; other parameters are left alone.
struct PageOptions {
  std::chrono::nanoseconds countLength = kDefaultCountLength;
  std::optional<TimeOfDay> clock;
  bool trace = false;
};

// The address's options, checked as the command line checks them. Empty after a
// refusal, with its message.
std::optional<PageOptions> pageOptions(std::string& refusal) {
  PageOptions options;
  if (const std::optional<std::string> count = page::parameter("count-ns")) {
    const auto length = parseCountLength(*count);
    if (!length) {
      refusal = badValueMessage("count-ns", kCountLengthAccepted, *count);
      return std::nullopt;
    }
    options.countLength = *length;
  }
  if (const std::optional<std::string> clock = page::parameter("clock")) {
    options.clock = parseClock(*clock);
    if (!options.clock) {
      refusal = badValueMessage("clock", kClockAccepted, *clock);
      return std::nullopt;
    }
  }
  options.trace = page::parameter("trace").has_value();
  return options;
}

// The trace kept in memory, for the page to show when the show is over.
class MemoryTrace {
 public:
  MemoryTrace() {
    auto sink = std::make_unique<MemorySink>();
    sink_ = sink.get();
    writer_ = std::make_unique<TraceWriter>(std::move(sink));
  }
  ShowObserver* observer() { return writer_.get(); }
  std::string_view text() {
    writer_->flush();
    return sink_->text();
  }

 private:
  MemorySink* sink_;  // owned by the writer
  std::unique_ptr<TraceWriter> writer_;
};

// Tells the page the show is over as soon as it is: at a fault already when its
// prompt appears, since the trace is complete then (the place of the fault follows
// when the prompt has been answered).
class PageReport : public ShowObserver {
 public:
  explicit PageReport(MemoryTrace* trace) : trace_(trace) {}

  void faulted(std::string_view message) override {
    finish("fault", "The show stopped with a fault: " + std::string(message) + ". Hit any key.",
           true);
  }

  void finish(std::string_view outcome, const std::string& message, bool awaitingKey = false) {
    std::optional<std::string_view> text;
    if (trace_) text = trace_->text();
    page::finished(outcome, message, text, awaitingKey);
  }

 private:
  MemoryTrace* trace_;
};

int runPage() {
  std::string refusal;
  const std::optional<PageOptions> options = pageOptions(refusal);
  if (!options) {
    page::refuse(refusal);
    return 2;
  }

  Observers observers;
  Screen screen(observers);
  std::unique_ptr<MemoryTrace> trace;
  if (options->trace) {
    trace = std::make_unique<MemoryTrace>();
    observers.add(trace->observer());
  }
  const TimeOfDay fixedClock = options->clock.value_or(TimeOfDay{});
  Numerics numerics = options->clock ? Numerics([fixedClock] { return fixedClock; })
                                     : Numerics(page::localTimeOfDay);
  WebDisplay display(screen);
  PageReport report(trace.get());
  observers.add(&display);
  observers.add(&report);
  Pacer pacer(options->countLength, display, observers);
  Carryover carry;
  Show show{observers, screen, numerics, pacer, carry};

  // Someone is at the page to answer the fault prompt.
  const ShowResult result = DemoSequence(show, display, true, showDemos());
  switch (result.outcome) {
    case ShowOutcome::Ended:
      report.finish("ended", "The show has ended.");
      break;
    case ShowOutcome::Quit:
      report.finish("stopped", "The show was stopped (Escape or Q).");
      break;
    case ShowOutcome::Faulted:
      report.finish("fault", "The show stopped with a fault: " + result.faultLine + ".");
      break;
    case ShowOutcome::Interrupted:
      report.finish("stopped", "The show was stopped.");
      break;
  }
  display.close();
  return result.exitStatus;
}

}  // namespace

}  // namespace mg

int main() { return mg::runPage(); }
