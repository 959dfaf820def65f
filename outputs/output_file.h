// One output file (the trace, a snapshot, the recording, a saved picture), written
// whole or not at all.
//
// A regular file is written under a temporary name beside it, made up at random and
// created exclusively (never through a link planted under that name), private until
// complete, then given its final mode and renamed over the target. A target that is
// no regular file (standard output, a terminal, /dev/null, a FIFO) is written
// through as it is: it is never replaced. Every write and the final close are
// checked, and a failure names the file and the system's reason.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "outputs/output_sink.h"

namespace mg {

// The call that writes bytes: write(2), or a stand-in that fails, for tests.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

// Who chose the name of the target, which decides what may stand under it.
enum class TargetName {
  // The user: "-" is standard output, a device or a FIFO is written through, and a
  // symbolic link leads to the file that is replaced.
  Given,
  // The program, inside a folder (a snapshot's NN.png): only a regular file is
  // replaced, and a link is replaced itself, never followed.
  Made,
};

class OutputFile final : public OutputSink {
 public:
  // Prepares to write `path`, checking now that the target can be replaced (the
  // folder takes new files; the file is not read-only, immutable or another user's
  // in a sticky folder). Returns null with "cannot write PATH: REASON" in `error`.
  static std::unique_ptr<OutputFile> open(const std::string& path, TargetName name,
                                          std::string& error, WriteCall write = ::write);
  // A new file in `folder`, named only when complete (commitAsNew).
  static std::unique_ptr<OutputFile> openNew(const std::string& folder, std::string& error,
                                             WriteCall write = ::write);

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless the output was committed.
  ~OutputFile();

  // Writes all of `bytes`. After a failure nothing more is written and this
  // returns false; error() says why.
  bool write(std::string_view bytes) override;
  const std::string& error() const override { return error_; }

  // Closes the file and puts it in place. Returns false (the target left as it
  // was, nothing left behind) when it or any write failed.
  bool commit() override;
  // Puts the file in place under the first name of nameFor(1), nameFor(2), ...
  // that nothing in the folder has (not even a dangling link), and returns its
  // path; empty, with error(), when that fails.
  std::string commitAsNew(const std::function<std::string(int)>& nameFor);
  // Gives up the output: the temporary file is removed, the target left alone.
  void discard();

  // The target as the user knows it, as messages print it (quotedName(), and
  // "standard output" for "-").
  const std::string& name() const { return name_; }
  bool writesThrough() const { return temporary_.empty(); }
  bool isTerminal() const override { return ::isatty(fd_) == 1; }

 private:
  OutputFile(std::string name, WriteCall write) : name_(std::move(name)), writeCall_(write) {}
  bool fail(const std::string& reason);
  bool closeFile();

  std::string name_;
  std::string target_;     // what is replaced: the path, or the file a link leads to
  std::string temporary_;  // empty when writing through
  std::string folder_;
  int fd_ = -1;
  bool ownsFd_ = false;  // not for standard output
  mode_t finalMode_ = 0644;
  WriteCall writeCall_;
  std::string error_;
  bool done_ = false;  // committed, given up or failed: nothing more is written
  bool committed_ = false;
};

// Whether two outputs named by the user would write the same file. Two names of
// one character device (such as /dev/null) do not count: nothing is lost there. A
// name the system cannot look up (permission denied on a folder, a name too long)
// is not known to be any file: not the same.
bool sameOutputFile(const std::string& a, const std::string& b);

}  // namespace mg
