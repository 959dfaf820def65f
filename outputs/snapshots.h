// Pictures of the screen: PNG files in the mode's own palette and size, and the
// text that was printed on it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "frame/observer.h"
#include "frame/screen.h"

namespace mg {

// An output file could not be written.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the picture as a palette PNG, whole or not at all: to a temporary name
// beside `path`, then renamed. Throws OutputError.
void writeScreenPng(const Screen& screen, const std::string& path);

// The 25 text rows, trailing spaces removed, each ending in a new line.
std::string screenText(const Screen& screen);

// Writes `content` to `path` whole or not at all. Throws OutputError.
void writeFileAtomically(const std::string& path, const std::string& content);

// Takes a snapshot (NN.png and NN.txt, numbered from 01) just before a picture is
// wiped and at the start of the final pause.
class SnapshotWriter : public ShowObserver {
 public:
  // Creates `folder` if needed and checks that it can be written; returns null and
  // says why in `error` otherwise.
  static std::unique_ptr<SnapshotWriter> open(const std::string& folder, std::string& error);

  void aboutToWipe(const Screen& screen) override { take(screen); }
  void finalPauseStarting(const Screen& screen) override { take(screen); }

  int taken() const { return taken_; }

 private:
  explicit SnapshotWriter(std::string folder) : folder_(std::move(folder)) {}
  void take(const Screen& screen);

  std::string folder_;
  int taken_ = 0;
};

}  // namespace mg
