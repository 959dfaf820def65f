// mathgallery in a web page: the show of the command-line program, with the
// address's parameters for its options (from, to, loop, clock=HH:MM:SS.CC,
// count-ns=N, trace), drawn into the page's canvas.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/option_values.h"
#include "app/shown_part.h"
#include "demos/catalogue.h"
#include "demos/demos.h"
#include "frame/running_show.h"
#include "outputs/trace.h"
#include "web/page_bridge.h"
#include "web/web_display.h"

namespace mg {

namespace {

// The options that the address's parameters stand for; other parameters are left alone.
struct PageOptions {
  std::chrono::nanoseconds countLength = kDefaultCountLength;
  // The address's clock, or the browser's time of day read once as the page starts:
  // every reading of the show then gives the same time, so the address with this
  // clock plays the same show again.
  TimeOfDay clock;
  ShowPlan plan;
  bool trace = false;
};

// Thrown with the line that refuses the address.
struct Refusal {
  std::string message;
};

// The parameters that take a value; like the command line's options they may be
// given once only. The flags (`loop`, `trace`) may be repeated, as on the command line.
constexpr const char* kValueParameters[] = {"from", "to", "clock", "count-ns"};

void refuseRepeats() {
  for (const char* name : kValueParameters) {
    const int count = page::parameterCount(name);
    if (count > 1) {
      throw Refusal{std::string(name) + ": expected one value, got " + std::to_string(count) +
                    " (the address names it " + std::to_string(count) + " times)"};
    }
  }
}

// The value of parameter `name` turned by `parse`, or `fallback` when the address has
// none; a value `parse` does not take is refused with what is accepted.
template <typename Value, typename Parse>
Value parsedParameter(const char* name, const std::string& accepted, Parse parse, Value fallback) {
  const std::optional<std::string> text = page::parameter(name);
  if (!text) return fallback;
  const auto value = parse(*text);
  if (!value) throw Refusal{badValueMessage(name, accepted, *text)};
  return *value;
}

ShowPlan planFromAddress() {
  const std::string accepted = "a demonstration, " + acceptedDemoNames();
  ShowPlan plan;
  plan.from = parsedParameter("from", accepted, demoNumberFor, 1);
  plan.to = parsedParameter("to", accepted, demoNumberFor, kDemoCount);
  if (plan.from > plan.to) {
    throw Refusal{
        badValueMessage("to", "a demonstration no earlier than from " + std::to_string(plan.from),
                        *page::parameter("to"))};
  }
  plan.loop = page::parameter("loop").has_value();
  return plan;
}

// The address's options, checked as the command line checks them.
PageOptions pageOptions() {
  refuseRepeats();
  PageOptions options;
  options.countLength =
      parsedParameter("count-ns", kCountLengthAccepted, parseCountLength, kDefaultCountLength);
  options.clock = parsedParameter("clock", kClockAccepted, parseClock, page::localTimeOfDay());
  options.plan = planFromAddress();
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
class PageReport : public ShowListener {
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
  PageOptions options;
  try {
    options = pageOptions();
  } catch (const Refusal& refusal) {
    page::refuse(refusal.message);
    return 2;
  }
  page::begin(demoCatalogue(), options.plan.from, options.plan.to, clockText(options.clock),
              options.countLength);

  RunningShow running([clock = options.clock] { return clock; });
  // The trace holds what is shown: from the first demonstration shown, and after a
  // jump back from the one jumped to.
  ShownPart shownPart(options.plan.from);
  std::unique_ptr<MemoryTrace> trace;
  if (options.trace) {
    trace = std::make_unique<MemoryTrace>();
    shownPart.add(trace->observer());
    running.observers().add(&shownPart);
  }
  WebDisplay display(running.screen(), options.countLength);
  PageReport report(trace.get());
  running.observers().add(&display);
  running.observers().add(&report);
  running.showOn(display, options.countLength);

  // Someone is at the page to answer the fault prompt.
  const ShowResult result = running.play(showDemos(), options.plan, true);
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
    case ShowOutcome::OutputFailed:  // the page's trace is kept in memory: it cannot fail
      report.finish("fault", "The show stopped: " + result.outputFailure + ".");
      break;
  }
  display.close();
  return result.exitStatus;
}

}  // namespace

}  // namespace mg

int main() { return mg::runPage(); }
