/*
 * Passes show events on to a group of targets. A method wraps its event in a lambda that makes the
 * same call on one observer; pass() asks passing() once per event and, if it agrees, has the
 * lambda run for the targets in the order they were added. Capturing by reference works because
 * the lambdas run before the method returns.
 */
#include "screen/forwarding_observer.h"

namespace mg {

void ForwardingObserver::screenCleared() {
  pass([](ShowObserver& o) { o.screenCleared(); });
}

void ForwardingObserver::modeSet(int mode) {
  pass([&](ShowObserver& o) { o.modeSet(mode); });
}

void ForwardingObserver::windowSet(Single x1, Single y1, Single x2, Single y2) {
  pass([&](ShowObserver& o) { o.windowSet(x1, y1, x2, y2); });
}

void ForwardingObserver::colourSet(int colour) {
  pass([&](ShowObserver& o) { o.colourSet(colour); });
}

void ForwardingObserver::pointPlotted(Single x, Single y, std::optional<Pixel> pixel, int colour) {
  pass([&](ShowObserver& o) { o.pointPlotted(x, y, pixel, colour); });
}

void ForwardingObserver::lineDrawn(Single x1, Single y1, Single x2, Single y2, int colour) {
  pass([&](ShowObserver& o) { o.lineDrawn(x1, y1, x2, y2, colour); });
}

void ForwardingObserver::printed(int row, int column, Separator separator, std::string_view text) {
  pass([&](ShowObserver& o) { o.printed(row, column, separator, text); });
}

void ForwardingObserver::aboutToWipe(const Screen& screen) {
  pass([&](ShowObserver& o) { o.aboutToWipe(screen); });
}

void ForwardingObserver::demoStarting(int number, std::string_view name) {
  pass([&](ShowObserver& o) { o.demoStarting(number, name); });
}

void ForwardingObserver::replayStarting(const Screen& screen, int firstShown) {
  pass([&](ShowObserver& o) { o.replayStarting(screen, firstShown); });
}

void ForwardingObserver::paused(long count) {
  pass([&](ShowObserver& o) { o.paused(count); });
}

void ForwardingObserver::finalPauseStarting(const Screen& screen) {
  pass([&](ShowObserver& o) { o.finalPauseStarting(screen); });
}

void ForwardingObserver::ended() {
  pass([](ShowObserver& o) { o.ended(); });
}

// The fault is subject to passing() like the rest: a filter holding events back withholds it too,
// unless it overrides this method.
void ForwardingObserver::faulted(std::string_view message) {
  pass([&](ShowObserver& o) { o.faulted(message); });
}

}  // namespace mg
