#include "app/shown_part.h"

#include "screen/screen.h"

namespace mg {

void ShownPart::screenCleared() {
  // Every demonstration begins by clearing the screen: what is drawn from here on
  // belongs to the one under way.
  pictureShown_ = shown_;
  ForwardingObserver::screenCleared();
}

void ShownPart::aboutToWipe(const Screen& screen) {
  // The picture being wiped may be an unseen demonstration's, wiped by the first
  // shown one.
  if (pictureShown_) targets().notify([&](ShowObserver& o) { o.aboutToWipe(screen); });
  pictureShown_ = shown_;
}

void ShownPart::demoStarting(int number, std::string_view name) {
  shown_ = number >= firstShown_;
  ForwardingObserver::demoStarting(number, name);
}

void ShownPart::replayStarting(const Screen& screen, int firstShown) {
  // The listeners see no replay, only the picture given up wiped, as a clear would
  // wipe it: only when something was drawn.
  if (screen.drawnSinceWipe()) aboutToWipe(screen);
  firstShown_ = firstShown;
  shown_ = pictureShown_ = false;
}

void ShownPart::finalPauseStarting(const Screen& screen) {
  shown_ = true;  // the final pause follows the last demonstration shown
  ForwardingObserver::finalPauseStarting(screen);
  // Its picture is finished with this; a jump back from the final pause wipes it
  // without finishing it again.
  pictureShown_ = false;
}

void ShownPart::ended() {
  ForwardingObserver::ended();
  firstShown_ = initialFirstShown_;
}

void ShownPart::faulted(std::string_view message) {
  targets().notify([&](ShowObserver& o) { o.faulted(message); });
}

}  // namespace mg
