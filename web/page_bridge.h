// The page around the program: what the show asks of the browser, each call a thin
// wrapper of a function of the page's script (page/page.js, `mathgalleryPage`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/numerics.h"

namespace mg::page {

// The browser's local time of day, to the hundredth.
TimeOfDay localTimeOfDay();

// The value of URL parameter `name` (decoded), or empty when the address has none.
std::optional<std::string> parameter(const char* name);

// Hands the picture (`width` x `height` RGBA pixels, copied at once) to the canvas,
// which draws it at its next display frame; never more than once a frame.
void present(const std::uint32_t* rgba, int width, int height);
// A picture handed over is still waiting for its display frame.
bool framePending();
// Resolves once everything handed over has been drawn and painted.
void waitForPaint();

// Sleeps for `milliseconds`, or less when a key arrives (the program suspends and
// the browser runs meanwhile).
void sleep(double milliseconds);
// Lets the browser run once (input, drawing) and comes straight back.
void yieldToBrowser();

struct Key {
  std::string name;  // KeyboardEvent.key
  bool repeat = false;
};
// The oldest key pressed and not yet taken.
std::optional<Key> takeKey();
void discardKeys();

// One line on the page about the show's state (pace, frozen), or empty.
void setStatus(std::string_view text);

// The show is over: how ("ended", "stopped", "fault"), the line the page shows, and
// the trace when one was kept. `awaitingKey`: the fault prompt still waits for a key.
void finished(std::string_view outcome, std::string_view message,
              const std::optional<std::string_view>& trace, bool awaitingKey = false);
// The address asked for something the program does not accept: the show does not start.
void refuse(std::string_view message);

// A script driving the page (tests) may wait on every finished screen: true when it asks to.
bool wantsSnapshots();
// Lets that script look at finished screen `number` (from 1) before the show goes on.
void snapshotTaken(int number);

}  // namespace mg::page
