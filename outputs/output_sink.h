// Where an output's bytes go, checked write by write: a file of the program's
// (OutputFile, outputs/output_file.h) or text kept in memory (the web page's
// trace, tests). Its failure is the runtime's OutputError.
#pragma once

#include <string>
#include <string_view>

#include "frame/output_error.h"

namespace mg {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes all of `bytes`. After a failure nothing more is written and this
  // returns false; error() says why.
  virtual bool write(std::string_view bytes) = 0;
  bool failed() const { return !error().empty(); }
  // Why the output could not be written, or empty.
  virtual const std::string& error() const = 0;
  // Completes the output (a file is closed and put in place). False, with
  // error(), when it or any write failed.
  virtual bool commit() = 0;
  // Someone may be reading it as it comes, line by line.
  virtual bool isTerminal() const { return false; }
};

// Text kept in memory, readable at any time; it cannot fail.
class MemorySink final : public OutputSink {
 public:
  bool write(std::string_view bytes) override {
    text_ += bytes;
    return true;
  }
  const std::string& error() const override { return noError_; }
  bool commit() override { return true; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  const std::string noError_;
};

}  // namespace mg
