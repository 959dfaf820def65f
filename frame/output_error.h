// An output that could not be written, as the show's runtime sees it: thrown out of
// a pause by the output that failed, it ends the show (ShowOutcome::OutputFailed).
#pragma once

#include <stdexcept>

namespace mg {

// The message is one line: the output's name and the system's reason.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace mg
