/*
 * Runs the show once in memory with a fixed clock and splits its trace and snapshots by
 * demonstration, with a hash for each part. PartCutter listens to the show: a starting
 * demonstration closes the trace part before it, while a snapshot is credited to whichever
 * demonstration last drew. The remaining functions help to trace a differing line back to its
 * demonstration and to a command that runs it alone.
 */
#include "tests/support/show_parts.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "frame/sequence.h"
#include "outputs/output_sink.h"
#include "outputs/snapshots.h"
#include "outputs/trace.h"
#include "tests/support/fnv_hash.h"
#include "tests/support/show_rig.h"

namespace mg::test {

namespace {

// Cuts the trace where each demonstration starts, and hashes every snapshot into
// the part of the demonstration that drew its picture (the next one wipes it).
class PartCutter : public ShowListener {
 public:
  PartCutter(TraceWriter& trace, const MemorySink& text, ShowParts& parts)
      : trace_(trace), text_(text), parts_(parts) {}

  void demoStarting(int number, std::string_view name) override {
    closeTracePart();
    current_ = number;
    DemoPart& part = parts_.demos[number - 1];
    part.name = name;
    part.firstTraceLine =
        1 + static_cast<int>(std::count(text_.text().begin(), text_.text().end(), '\n'));
  }
  // Only drawing moves drawer_, not the start of a demonstration, so the wipe that opens a new one
  // still credits the picture to its predecessor.
  void pointPlotted(Single, Single, std::optional<Pixel>, int) override { drawer_ = current_; }
  void lineDrawn(Single, Single, Single, Single, int) override { drawer_ = current_; }
  void printed(int, int, Separator, std::string_view) override { drawer_ = current_; }
  void aboutToWipe(const Screen& screen) override { takeSnapshot(screen); }
  void finalPauseStarting(const Screen& screen) override { takeSnapshot(screen); }

  // After the show: the last demonstration's part runs to the end of the trace.
  void finish() {
    closeTracePart();
    for (int demo = 0; demo < kDemoCount; ++demo)
      parts_.demos[demo].snapshotHash = snapshotHashes_[demo].value();
  }

 private:
  void closeTracePart() {
    trace_.flush();
    // Before the first demonstration there is no part to close; partStart_ stays 0, so anything
    // traced earlier counts towards the first part.
    if (current_ == 0) return;
    Fnv1a hash;
    hash.addBytes(std::string_view(text_.text()).substr(partStart_));
    parts_.demos[current_ - 1].traceHash = hash.value();
    partStart_ = text_.text().size();
  }

  void takeSnapshot(const Screen& screen) {
    // Nothing has been drawn yet, so the picture belongs to nobody.
    if (drawer_ == 0) return;
    // One running hash takes in all snapshots of a demonstration, so their order and number affect
    // the result too.
    Fnv1a& hash = snapshotHashes_[drawer_ - 1];
    hash.add(static_cast<std::uint64_t>(screen.width()), 4);
    hash.add(static_cast<std::uint64_t>(screen.height()), 4);
    for (const Rgb& colour : screen.palette()) {
      hash.add(colour.r, 1);
      hash.add(colour.g, 1);
      hash.add(colour.b, 1);
    }
    const std::vector<std::uint8_t>& pixels = screen.pixels();
    hash.addBytes({reinterpret_cast<const char*>(pixels.data()), pixels.size()});
    hash.addBytes(screenText(screen));
    ++parts_.demos[drawer_ - 1].snapshots;
    parts_.snapshotDemo.push_back(drawer_);
  }

  TraceWriter& trace_;
  const MemorySink& text_;
  ShowParts& parts_;
  int current_ = 0;  // the demonstration under way
  int drawer_ = 0;   // the one that drew the picture on the screen
  std::size_t partStart_ = 0;
  std::array<Fnv1a, kDemoCount> snapshotHashes_;
};

}  // namespace

ShowParts showPartsAt(TimeOfDay clock) {
  ShowParts parts;
  auto sink = std::make_unique<MemorySink>();
  // Taken before the move below: the sink itself stays where it is on the heap, and only its
  // ownership passes to the trace.
  const MemorySink& text = *sink;
  TraceWriter trace(std::move(sink));
  {
    ShowRig rig({.clock = [clock] { return clock; }});
    rig.stopObserving(rig.recorder);  // a hundred thousand events nobody reads here
    PartCutter cutter(trace, text, parts);
    rig.observe(trace);
    rig.observe(cutter);
    DemoSequence(rig.show, rig.display, false, showDemos());
    cutter.finish();
  }
  parts.trace = text.text();
  return parts;
}

int demoOfTraceLine(const ShowParts& parts, int line) {
  int demo = 1;
  for (int next = 2; next <= kDemoCount; ++next) {
    const int first = parts.demos[next - 1].firstTraceLine;
    if (first > 0 && first <= line) demo = next;
  }
  return demo;
}

std::string clockText(TimeOfDay clock) {
  char text[16];
  // Two digits per field, as in 09:05:03.07, make 11 characters and the terminator, which fit in
  // the 16.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", clock.hours, clock.minutes, clock.seconds,
                clock.hundredths);
  return text;
}

std::string reproducingCommand(TimeOfDay clock, int demo) {
  const std::string d = std::to_string(demo);
  // The same number for both ends limits the run to this one demonstration.
  return "mathgallery --headless --count-ns 0 --clock " + clockText(clock) + " --from " + d +
         " --to " + d + " --trace - --snapshots DIR";
}

}  // namespace mg::test
