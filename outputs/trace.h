// The trace: one line for every screen operation and pause, in the order made.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "outputs/output_sink.h"
#include "screen/observer.h"

namespace mg {

class TraceWriter : public ShowListener {
 public:
  explicit TraceWriter(std::unique_ptr<OutputSink> out)
      : out_(std::move(out)), flushEachPause_(out_->isTerminal()) {}

  // Writes out the rest and puts the file in place. Returns false, with the
  // reason in `error`, when any of the trace could not be written.
  bool finish(std::string& error);
  // Writes out the lines so far (they are otherwise written in blocks).
  void flush();
  // Why the trace could not be written, or empty: nothing more is written then.
  const std::string& failure() const { return out_->error(); }

  void screenCleared() override;
  void modeSet(int mode) override;
  void windowSet(Single x1, Single y1, Single x2, Single y2) override;
  void colourSet(int colour) override;
  void pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) override;
  void lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) override;
  void printed(int row, int column, Separator separator, std::string_view text) override;
  void paused(long count) override;
  void ended() override;
  void faulted(std::string_view message) override;

 private:
  void write(std::initializer_list<std::string_view> fields);

  std::unique_ptr<OutputSink> out_;
  std::string buffer_;   // lines not yet written out
  bool flushEachPause_;  // someone may be reading it on a terminal
  bool closed_ = false;  // nothing follows a fault
};

// The shortest decimal form that reads back as the same Single.
std::string shortestText(Single value);

}  // namespace mg
