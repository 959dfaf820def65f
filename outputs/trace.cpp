/*
 * Turns show events into lines of space-separated fields, gathered in a buffer and handed to the
 * sink in blocks. The event methods go through write(), which adds a line and calls flush() once a
 * block is full; a pause on a terminal, the end and a fault flush at once. finish() comes last,
 * since it commits the sink after the remaining lines.
 */
#include "outputs/trace.h"

#include "numbers/shortest_text.h"

namespace mg {

std::string shortestText(Single value) {
  char buffer[kShortestTextCapacity];
  return std::string(buffer, writeShortestText(buffer, value));
}

namespace {

// Lines are written out in blocks of about this many bytes.
constexpr std::size_t kBlockSize = 1 << 16;

const char* separatorText(Separator separator) {
  switch (separator) {
    case Separator::Semicolon:
      return ";";
    case Separator::Zone:
      return ",";
    case Separator::NewLine:
      return "nl";
  }
  return "?";
}

}  // namespace

// The fields are views, often of temporary strings in the caller's list. Those live until this
// call returns, and their text is copied into the buffer here.
void TraceWriter::write(std::initializer_list<std::string_view> fields) {
  if (closed_) return;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) buffer_ += ' ';
    buffer_ += field;
    first = false;
  }
  buffer_ += '\n';
  if (buffer_.size() >= kBlockSize) flush();
}

void TraceWriter::flush() {
  // After a failure the trace stops; a file is then left as it was.
  if (!out_->failed()) out_->write(buffer_);
  // Cleared after a failure too, or the buffer would keep growing for the rest of the show.
  buffer_.clear();
}

bool TraceWriter::finish(std::string& error) {
  flush();
  if (out_->commit()) return true;
  error = out_->error();
  return false;
}

void TraceWriter::screenCleared() { write({"cls"}); }

void TraceWriter::modeSet(int mode) { write({"mode", std::to_string(mode)}); }

void TraceWriter::windowSet(Single x1, Single y1, Single x2, Single y2) {
  write({"window", shortestText(x1), shortestText(y1), shortestText(x2), shortestText(y2)});
}

void TraceWriter::colourSet(int colour) { write({"colour", std::to_string(colour)}); }

void TraceWriter::pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) {
  if (pixel) {
    write({"point", shortestText(x), shortestText(y), std::to_string(pixel->column),
           std::to_string(pixel->row), std::to_string(colour)});
  } else {
    write({"point", shortestText(x), shortestText(y), "off"});
  }
}

void TraceWriter::lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) {
  write({"line", shortestText(x1), shortestText(y1), shortestText(x2), shortestText(y2),
         std::to_string(colour)});
}

void TraceWriter::printed(int row, int column, Separator separator, std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  write({"print", std::to_string(row), std::to_string(column), separatorText(separator), quoted});
}

void TraceWriter::paused(long count) {
  write({"pause", std::to_string(count)});
  // Someone may be reading a terminal line by line.
  if (flushEachPause_) flush();
}

void TraceWriter::ended() {
  write({"end"});
  flush();
}

void TraceWriter::faulted(std::string_view message) {
  write({"fault", message});
  // Set after the fault line, which write() would otherwise drop; flush() does not look at it, so
  // the line still goes out.
  closed_ = true;
  flush();
}

}  // namespace mg
