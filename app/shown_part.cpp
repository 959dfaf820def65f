#include "app/shown_part.h"

#include "frame/screen.h"

namespace mg {

void ShownPart::screenCleared() {
  // Every demonstration begins by clearing the screen: what is drawn from here on
  // belongs to the one under way.
  pictureShown_ = shown_;
  pass([](ShowObserver& o) { o.screenCleared(); });
}

void ShownPart::modeSet(int mode) {
  pass([&](ShowObserver& o) { o.modeSet(mode); });
}

void ShownPart::windowSet(Single x1, Single y1, Single x2, Single y2) {
  pass([&](ShowObserver& o) { o.windowSet(x1, y1, x2, y2); });
}

void ShownPart::colourSet(int colour) {
  pass([&](ShowObserver& o) { o.colourSet(colour); });
}

void ShownPart::pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) {
  pass([&](ShowObserver& o) { o.pointPlotted(x, y, pixel, colour); });
}

void ShownPart::lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) {
  pass([&](ShowObserver& o) { o.lineDrawn(x1, y1, x2, y2, colour); });
}

void ShownPart::printed(int row, int column, Separator separator, std::string_view text) {
  pass([&](ShowObserver& o) { o.printed(row, column, separator, text); });
}

void ShownPart::aboutToWipe(const Screen& screen) {
  // The picture being wiped may be an unseen demonstration's, wiped by the first
  // shown one.
  if (pictureShown_) listeners_.notify([&](ShowObserver& o) { o.aboutToWipe(screen); });
  pictureShown_ = shown_;
}

void ShownPart::demoStarting(int number, std::string_view name) {
  shown_ = number >= firstShown_;
  pass([&](ShowObserver& o) { o.demoStarting(number, name); });
}

void ShownPart::replayStarting(const Screen& screen, int firstShown) {
  // The picture given up is wiped, as a clear would: only when something was drawn.
  if (screen.dirty()) aboutToWipe(screen);
  firstShown_ = firstShown;
  shown_ = pictureShown_ = false;
}

void ShownPart::paused(long count) {
  pass([&](ShowObserver& o) { o.paused(count); });
}

void ShownPart::finalPauseStarting(const Screen& screen) {
  shown_ = true;  // the final pause follows the last demonstration shown
  pass([&](ShowObserver& o) { o.finalPauseStarting(screen); });
  // Its picture is finished with this; a jump back from the final pause wipes it
  // without finishing it again.
  pictureShown_ = false;
}

void ShownPart::ended() {
  pass([](ShowObserver& o) { o.ended(); });
  firstShown_ = initialFirstShown_;
}

void ShownPart::faulted(std::string_view message) {
  listeners_.notify([&](ShowObserver& o) { o.faulted(message); });
}

}  // namespace mg
