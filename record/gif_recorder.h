// Records the show as an animated GIF, in show time.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "frame/observer.h"

namespace mg {

struct RecordSettings {
  std::string path;
  int fromDemo = 1;  // first demonstration recorded, 1 to 7
  int toDemo = 7;    // last demonstration recorded
  // Length of one pause count in show time (the --count-ns setting, or the default
  // when the show runs with 0).
  std::chrono::nanoseconds countLength{1000};
};

class GifRecorder : public ShowObserver {
 public:
  // Checks that `settings.path` can be written; on failure returns null and says
  // why in `error`.
  static std::unique_ptr<GifRecorder> open(const RecordSettings& settings, std::string& error);
  // Completes the file (also for a show stopped early) and renames it into place.
  virtual void finish() = 0;
};

}  // namespace mg
