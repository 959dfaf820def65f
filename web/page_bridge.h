// The page around the program: what the show asks of the browser, each call a thin
// wrapper of a function of the page's script (page/page.js, `mathgalleryPage`).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "demos/catalogue.h"
#include "numbers/numerics.h"

namespace mg::page {

// The browser's local time of day, to the hundredth.
TimeOfDay localTimeOfDay();

// The value of URL parameter `name` (decoded), or empty when the address has none.
std::optional<std::string> parameter(const char* name);
// How often the address names parameter `name`.
int parameterCount(const char* name);

// The show starts: the catalogue of its demonstrations (the page's captions and
// chooser), the part of it that plays, its clock (HH:MM:SS.CC, which the page writes
// into its address) and the length of a pause count.
void begin(std::span<const DemoInfo> catalogue, int first, int last, std::string_view clock,
           std::chrono::nanoseconds countLength);
// Demonstration `number` (from 1) is on the screen now.
void showingDemo(int number);
// The length of a pause count, and the speed it makes in words ("speed 2×").
void setPace(std::chrono::nanoseconds countLength, std::string_view speed);
// The show is frozen (P) or goes on.
void setFrozen(bool frozen);

// Hands the picture (`width` x `height` RGBA pixels, copied at once) to the canvas,
// which draws it at its next display frame; never more than once a frame.
void present(const std::uint32_t* rgba, int width, int height);
// Offers the picture (`width` x `height` RGBA pixels) as a PNG download, as F12 asks.
void savePicture(const std::uint32_t* rgba, int width, int height);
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
  std::string name;  // KeyboardEvent.key; empty for a demonstration chosen on the page
  bool repeat = false;
  int demo = 0;  // the demonstration chosen on the page, from 1; 0 for a key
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
