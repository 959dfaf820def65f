#include "web/web_display.h"

#include <algorithm>
#include <string>

#include "web/page_bridge.h"

namespace mg {

namespace {

// The browser gets its turn at least this often while the show computes, so input
// and drawing go on at every display frame (16.7 ms at 60 Hz).
constexpr auto kYieldInterval = std::chrono::milliseconds(8);
// Waits shorter than this are left to add up: the deadline carries over to the next
// pause, so a run of 1 ms pauses costs one sleep per few milliseconds, not one each.
constexpr auto kShortestSleep = std::chrono::milliseconds(2);
// Before the fault prompt takes a key: long enough that a key already on its way
// down does not answer a question the user has not read yet.
constexpr auto kFaultPromptDelay = std::chrono::milliseconds(500);
// While frozen or at the prompt the page sleeps until a key comes, waking this often.
constexpr double kIdleWakeMs = 1000;

double milliseconds(ShowClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::uint32_t rgbaOf(const Rgb& c) {
  // Canvas pixels are bytes R, G, B, A in memory: little-endian words A B G R.
  return 0xFF000000u | (std::uint32_t(c.b) << 16) | (std::uint32_t(c.g) << 8) | c.r;
}

}  // namespace

WebDisplay::WebDisplay(const Screen& screen)
    : screen_(screen), lastYield_(ShowClock::now()), snapshotsWanted_(page::wantsSnapshots()) {
  presentIfChanged(true);  // the screen as the program starts: black
}

void WebDisplay::presentIfChanged(bool evenIfPending) {
  const bool changed = !presentedAny_ || screen_.generation() != presentedGeneration_ ||
                       screen_.width() != presentedWidth_;
  if (!changed || (!evenIfPending && page::framePending())) return;
  std::uint32_t palette[16] = {};
  const int colours =
      std::clamp(Screen::modeInfo(screen_.mode(), screen_.columns()).colours, 1, 16);
  for (int i = 0; i < colours; ++i) palette[i] = rgbaOf(screen_.rgb(i));
  const std::vector<std::uint8_t>& pixels = screen_.pixels();
  rgba_.resize(pixels.size());
  std::transform(pixels.begin(), pixels.end(), rgba_.begin(),
                 [&](std::uint8_t p) { return palette[p & 15]; });
  page::present(rgba_.data(), screen_.width(), screen_.height());
  presentedGeneration_ = screen_.generation();
  presentedWidth_ = screen_.width();
  presentedAny_ = true;
}

void WebDisplay::yieldIfDue() {
  if (ShowClock::now() - lastYield_ < kYieldInterval) return;
  presentIfChanged(false);
  page::yieldToBrowser();
  lastYield_ = ShowClock::now();
}

void WebDisplay::act(PageAction action) {
  if (!pacer_) return;
  switch (action) {
    case PageAction::None:
      break;
    case PageAction::Quit:
      pacer_->quit();
      frozen_ = false;
      break;
    case PageAction::EndPause:
    case PageAction::SkipDemo:
      if (action == PageAction::EndPause)
        pacer_->endCurrentPause();
      else
        pacer_->skipToNextDemo();
      // The pacer counts from now again: the time stood still no longer matters.
      frozenLag_ = {};
      rebased_ = true;
      if (frozen_) {
        frozen_ = false;
        page::setStatus("");
      }
      break;
    case PageAction::LongerCounts:
    case PageAction::ShorterCounts: {
      const auto length = action == PageAction::LongerCounts
                              ? pageLongerCount(pacer_->countLength())
                              : pageShorterCount(pacer_->countLength());
      pacer_->setCountLength(length);
      page::setStatus("A count now lasts " + std::to_string(length.count()) + " ns");
      break;
    }
    case PageAction::Freeze:
      frozen_ = !frozen_;
      page::setStatus(frozen_ ? "Frozen: P to go on" : "");
      break;
  }
}

void WebDisplay::handleKeys() {
  while (const std::optional<page::Key> key = page::takeKey()) {
    const PageAction action = pageKeyAction(key->name, key->repeat);
    act(action);
    if (action == PageAction::Quit || action == PageAction::EndPause ||
        action == PageAction::SkipDemo)
      return;
  }
}

void WebDisplay::holdWhileFrozen() {
  const ShowClock::time_point start = ShowClock::now();
  rebased_ = false;
  while (frozen_) {
    presentIfChanged(true);
    page::sleep(kIdleWakeMs);
    handleKeys();
  }
  // Unless a key made the pacer count from now, later deadlines move by the time
  // stood still.
  if (!rebased_) frozenLag_ += ShowClock::now() - start;
  lastYield_ = ShowClock::now();
}

void WebDisplay::waitUntil(ShowClock::time_point deadline, Pacer& pacer) {
  pacer_ = &pacer;
  for (;;) {
    handleKeys();
    if (pacer.pauseEnding()) return;
    if (frozen_) {
      holdWhileFrozen();
      continue;
    }
    const ShowClock::time_point now = ShowClock::now();
    const ShowClock::duration left = deadline + frozenLag_ - now;
    if (left < kShortestSleep) {
      yieldIfDue();
      return;
    }
    presentIfChanged(true);
    page::sleep(milliseconds(left));
    lastYield_ = ShowClock::now();
  }
}

void WebDisplay::paused(long /*count*/) {
  // A pause that waits is handled in waitUntil, where a key can end it.
  if (!pacer_ || (pacer_->countLength().count() > 0 && !pacer_->skipping())) return;
  if (ShowClock::now() - lastYield_ < kYieldInterval) return;
  // Keys are taken here only when no pause waits at all; while skipping they are
  // left for the next pause that waits, so that each N skips one demonstration.
  if (pacer_->countLength().count() == 0) {
    handleKeys();
    if (frozen_) holdWhileFrozen();
  }
  yieldIfDue();
}

void WebDisplay::showFinishedScreen() {
  presentIfChanged(true);
  if (!snapshotsWanted_) return;
  page::waitForPaint();
  page::snapshotTaken(++snapshots_);
  lastYield_ = ShowClock::now();
}

void WebDisplay::aboutToWipe(const Screen& /*screen*/) { showFinishedScreen(); }

void WebDisplay::finalPauseStarting(const Screen& /*screen*/) { showFinishedScreen(); }

void WebDisplay::showFault(bool prompt) {
  presentIfChanged(true);
  page::waitForPaint();
  if (!prompt) return;
  // Through the delay keys are dropped; then one key that is not a modifier alone.
  const ShowClock::time_point keysTaken = ShowClock::now() + kFaultPromptDelay;
  for (auto now = ShowClock::now(); now < keysTaken; now = ShowClock::now())
    page::sleep(milliseconds(keysTaken - now));
  page::discardKeys();
  for (;;) {
    while (const std::optional<page::Key> key = page::takeKey()) {
      if (!key->repeat && !isPageModifierKey(key->name)) return;
    }
    page::sleep(kIdleWakeMs);
  }
}

void WebDisplay::close() {
  // As at the program's start: a black screen.
  std::fill(rgba_.begin(), rgba_.end(), 0xFF000000u);
  if (!rgba_.empty()) page::present(rgba_.data(), presentedWidth_, screen_.height());
}

}  // namespace mg
