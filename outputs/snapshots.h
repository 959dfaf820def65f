// Pictures of the screen: PNG files in the mode's own palette and size, and the
// text that was printed on it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "outputs/output_file.h"
#include "screen/observer.h"
#include "screen/screen.h"

namespace mg {

// The size of a picture: the screen's own, pixel for pixel (the snapshots, the exact
// record), or 640 x 480 as the displays show it (outputs/four_by_three.h).
enum class PictureSize { Screen, FourByThree };

// The picture as a palette PNG file. Throws OutputError when it cannot be made.
std::string screenPng(const Screen& screen, PictureSize size = PictureSize::Screen);

// Writes the picture as a palette PNG to `path`, a name the program made up,
// whole or not at all. Throws OutputError.
void writeScreenPng(const Screen& screen, const std::string& path, WriteCall write = ::write);

// Writes the picture as a palette PNG of 640 x 480, as the displays show it, into
// `folder` under the first of nameFor(1), nameFor(2), ... that nothing there has,
// never replacing anything, and returns its path. Throws OutputError.
std::string writeScreenPngAsNew(const Screen& screen, const std::string& folder,
                                const std::function<std::string(int)>& nameFor);

// The 25 text rows, trailing spaces removed, each ending in a new line.
std::string screenText(const Screen& screen);

// Writes `content` to `path`, a name the program made up, whole or not at all.
// Throws OutputError.
void writeFileAtomically(const std::string& path, const std::string& content,
                         WriteCall write = ::write);

// Takes a snapshot (NN.png and NN.txt, numbered from 01) just before a picture is
// wiped and at the start of the final pause.
class SnapshotWriter : public ShowListener {
 public:
  // Creates `folder` if needed and checks that it can be written, and that the
  // snapshots of an earlier run in it can be replaced; returns null and says why in
  // `error` otherwise, leaving nothing created.
  static std::unique_ptr<SnapshotWriter> open(const std::string& folder, std::string& error,
                                              WriteCall write = ::write);

  void aboutToWipe(const Screen& screen) override { take(screen); }
  void finalPauseStarting(const Screen& screen) override { take(screen); }

  // The snapshots completed so far.
  int taken() const { return taken_; }
  // Why a snapshot could not be written, or empty; no more are taken after one.
  const std::string& failure() const { return failure_; }

  // Removes the snapshots of an earlier run that this one did not replace, so that
  // the folder holds this run's only. Returns false, with the reason in `error`,
  // when a snapshot could not be written or an earlier one removed.
  bool finish(std::string& error);

 private:
  SnapshotWriter(std::string folder, WriteCall write) : folder_(std::move(folder)), write_(write) {}
  void take(const Screen& screen);
  std::string stem(int number) const;

  std::string folder_;
  WriteCall write_;
  int taken_ = 0;
  std::string failure_;
};

}  // namespace mg
