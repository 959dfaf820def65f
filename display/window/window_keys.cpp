#include "display/window/window_keys.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace mg {

namespace {

constexpr std::chrono::nanoseconds kShortestCount{1};
constexpr std::chrono::nanoseconds kLongestCount = std::chrono::seconds(1);

WindowAction repeatableAction(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE:
      return WindowAction::EndPause;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      return WindowAction::LongerCounts;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return WindowAction::ShorterCounts;
    default:
      return WindowAction::None;
  }
}

}  // namespace

WindowAction keyAction(SDL_Keycode key, Uint16 modifiers, bool repeat) {
  const WindowAction held = repeatableAction(key);
  if (held != WindowAction::None || repeat) return held;
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_q:
      return WindowAction::Quit;
    case SDLK_n:
      return WindowAction::SkipDemo;
    case SDLK_F11:
      return WindowAction::ToggleFullscreen;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return (modifiers & KMOD_ALT) ? WindowAction::ToggleFullscreen : WindowAction::None;
    case SDLK_F12:
      return WindowAction::SaveScreen;
    default:
      return WindowAction::None;
  }
}

bool isModifierKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

std::chrono::nanoseconds longerCount(std::chrono::nanoseconds length) {
  return std::clamp(length * 2, kShortestCount, kLongestCount);
}

std::chrono::nanoseconds shorterCount(std::chrono::nanoseconds length) {
  return std::clamp(length / 2, kShortestCount, kLongestCount);
}

std::string screenshotName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "mathgallery-%03d.png", number);
  return name;
}

std::filesystem::path freeScreenshotPath(const std::filesystem::path& folder) {
  for (int number = 1;; ++number) {
    std::filesystem::path path = folder / screenshotName(number);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
      return path;  // an unreadable folder: let the write say why
  }
}

}  // namespace mg
