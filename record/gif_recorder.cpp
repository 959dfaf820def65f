// Placeholder until the recorder lands.
#include "record/gif_recorder.h"

namespace mg {

std::unique_ptr<GifRecorder> GifRecorder::open(const RecordSettings&, std::string& error) {
  error = "--record: this build cannot record";
  return nullptr;
}

}  // namespace mg
