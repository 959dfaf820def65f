#include "web/web_display.h"

#include <algorithm>
#include <string>

#include "outputs/four_by_three.h"
#include "web/page_bridge.h"
#include "web/web_keys.h"

namespace mg {

namespace {

// While the show computes the browser gets its turn once a display frame (60 Hz), so
// input and drawing go on at every frame: the show computes for the frame less what
// the browser's last turn took (drawing the frame, mostly), but never for less than
// kShortestComputing, and first for kFirstComputing, which brings the first picture.
constexpr auto kFramePeriod = std::chrono::microseconds(16667);
constexpr auto kShortestComputing = std::chrono::milliseconds(4);
constexpr auto kFirstComputing = std::chrono::milliseconds(8);
// Pauses that add no time read the clock about this often to know when the browser's
// turn is due: often enough to keep to its time, rarely enough to cost little.
constexpr auto kClosestReadings = std::chrono::microseconds(250);
constexpr auto kFarthestReadings = std::chrono::milliseconds(1);
// A sleep at least this long shows the picture even when an earlier one still waits
// for its display frame; shorter ones leave it to the next call.
constexpr double kFrameMs = 16;
// While frozen or at the prompt the page sleeps until a key comes, waking this often;
// long waits are slept in such steps too.
constexpr double kIdleWakeMs = 1000;

// The key that saves the picture: the page's own business, never the show's.
constexpr std::string_view kSavePictureKey = "F12";

double milliseconds(ShowClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::uint32_t rgbaOf(const Rgb& c) {
  // Canvas pixels are bytes R, G, B, A in memory: little-endian words A B G R.
  return 0xFF000000u | (std::uint32_t(c.b) << 16) | (std::uint32_t(c.g) << 8) | c.r;
}

}  // namespace

WebDisplay::WebDisplay(const Screen& screen, std::chrono::nanoseconds countLength)
    : screen_(screen),
      stride_(kClosestReadings, kFarthestReadings),
      computing_(kFirstComputing),
      snapshotsWanted_(page::wantsSnapshots()) {
  lastYield_ = readClock();
  page::setPace(countLength, speedText(countLength));
  presentIfChanged(true);  // the screen as the program starts: black
}

void WebDisplay::presentIfChanged(bool evenIfPending) {
  const bool changed = !presentedAny_ || screen_.generation() != presentedGeneration_ ||
                       screen_.width() != presentedWidth_;
  if (!changed || (!evenIfPending && page::framePending())) return;
  toRgba(screen_.pixels(), rgba_);
  page::present(rgba_.data(), screen_.width(), screen_.height());
  presentedGeneration_ = screen_.generation();
  presentedWidth_ = screen_.width();
  presentedAny_ = true;
}

void WebDisplay::toRgba(const std::vector<std::uint8_t>& pixels,
                        std::vector<std::uint32_t>& rgba) const {
  std::uint32_t palette[16] = {};
  const int colours =
      std::clamp(Screen::modeInfo(screen_.mode(), screen_.columns()).colours, 1, 16);
  for (int i = 0; i < colours; ++i) palette[i] = rgbaOf(screen_.rgb(i));
  rgba.resize(pixels.size());
  std::transform(pixels.begin(), pixels.end(), rgba.begin(),
                 [&](std::uint8_t p) { return palette[p & 15]; });
}

void WebDisplay::savePicture() {
  std::vector<std::uint32_t> seen;
  toRgba(fourByThreePixels(screen_), seen);
  page::savePicture(seen.data(), kSeenWidth, kSeenHeight);
}

ShowClock::time_point WebDisplay::readClock() {
  lastReading_ = ShowClock::now();
  stride_.restart(lastReading_);
  return lastReading_;
}

bool WebDisplay::yieldIfDue() {
  const std::optional<ShowClock::time_point> now = stride_.read(ShowClock::now);
  if (!now) return false;
  lastReading_ = *now;
  if (*now - lastYield_ < computing_) return false;
  presentIfChanged(false);
  page::yieldToBrowser();
  lastYield_ = readClock();
  computing_ = std::clamp<ShowClock::duration>(kFramePeriod - (lastYield_ - *now),
                                               kShortestComputing, kFramePeriod);
  keysMayWait_ = true;
  return true;
}

UserRequest WebDisplay::takeRequest() {
  while (const std::optional<page::Key> key = page::takeKey()) {
    if (key->name == kSavePictureKey) {
      savePicture();
      continue;
    }
    const UserRequest request =
        key->demo ? requestForDemo(key->demo) : pageKeyRequest(key->name, key->repeat);
    if (request != UserRequest::None) return request;
  }
  return UserRequest::None;
}

UserRequest WebDisplay::waitUntil(ShowClock::time_point deadline) {
  for (;;) {
    // A deadline behind the last reading has passed without a new one.
    if (deadline <= lastReading_ || deadline <= readClock()) {
      // Keys are looked at when the browser has had its turn, so that a show at
      // 0 ns does not cross into the page at every pause.
      yieldIfDue();
      if (!keysMayWait_) return UserRequest::None;
      const UserRequest request = takeRequest();
      keysMayWait_ = request != UserRequest::None;  // more may follow it
      return request;
    }
    if (const UserRequest request = takeRequest(); request != UserRequest::None) return request;
    // Frozen (no deadline): sleep until a key comes. A sleep shorter than a frame
    // may oversleep (browsers hold nested timers to 4 ms); the deadline carries over,
    // so the pauses after it catch up and the show keeps its pace.
    const bool frozen = deadline == ShowClock::time_point::max();
    const double left =
        frozen ? kIdleWakeMs : std::min(milliseconds(deadline - lastReading_), kIdleWakeMs);
    presentIfChanged(left >= kFrameMs);
    page::sleep(left);
    lastYield_ = readClock();
  }
}

void WebDisplay::showStatus(const ShowStatus& status) {
  if (status.demo != shown_.demo && status.demo > 0) page::showingDemo(status.demo);
  if (status.frozen != shown_.frozen) page::setFrozen(status.frozen);
  if (status.newCountLength && status.newCountLength != shown_.newCountLength)
    page::setPace(*status.newCountLength, speedText(*status.newCountLength));
  if (statusText(status) != statusText(shown_)) page::setStatus(statusText(status));
  shown_ = status;
}

void WebDisplay::paused(long /*count*/) {
  // While skipping no pause waits, and the display is not asked to: the browser
  // still gets its turn.
  yieldIfDue();
}

void WebDisplay::showFinishedScreen() {
  presentIfChanged(true);
  if (!snapshotsWanted_) return;
  page::waitForPaint();
  page::snapshotTaken(++snapshots_);
  lastYield_ = readClock();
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
