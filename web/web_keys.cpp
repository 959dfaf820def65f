#include "web/web_keys.h"

#include <algorithm>
#include <array>

namespace mg {

namespace {

constexpr std::chrono::nanoseconds kShortestCount{1};
constexpr std::chrono::nanoseconds kLongestCount = std::chrono::seconds(1);

PageAction repeatableAction(std::string_view key) {
  if (key == " " || key == "Spacebar") return PageAction::EndPause;
  if (key == "+" || key == "=") return PageAction::LongerCounts;
  // The keypad's minus and the typographic minus some layouts give.
  if (key == "-" || key == "\xE2\x88\x92" || key == "Subtract") return PageAction::ShorterCounts;
  return PageAction::None;
}

}  // namespace

PageAction pageKeyAction(std::string_view key, bool repeat) {
  const PageAction held = repeatableAction(key);
  if (held != PageAction::None || repeat) return held;
  if (key == "Escape" || key == "Esc" || key == "q" || key == "Q") return PageAction::Quit;
  if (key == "n" || key == "N") return PageAction::SkipDemo;
  if (key == "p" || key == "P") return PageAction::Freeze;
  return PageAction::None;
}

bool isPageModifierKey(std::string_view key) {
  constexpr std::array<std::string_view, 12> kModifiers = {
      "Shift", "Control", "Alt",      "AltGraph", "Meta", "OS",
      "Super", "Hyper",   "CapsLock", "NumLock",  "Fn",   "ScrollLock"};
  return key.empty() || std::find(kModifiers.begin(), kModifiers.end(), key) != kModifiers.end();
}

std::chrono::nanoseconds pageLongerCount(std::chrono::nanoseconds length) {
  return std::clamp(length * 2, kShortestCount, kLongestCount);
}

std::chrono::nanoseconds pageShorterCount(std::chrono::nanoseconds length) {
  return std::clamp(length / 2, kShortestCount, kLongestCount);
}

}  // namespace mg
