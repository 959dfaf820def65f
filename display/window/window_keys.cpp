#include "display/window/window_keys.h"

#include <cstdio>
#include <string>

namespace mg {

namespace {

// The character a key types, as the show's keys are named; keys that type none
// are named by their twin (the keypad's + and -, the Pause key as P).
char keyCharacter(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_PLUS:
      return '+';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_PAUSE:
      return 'p';
    default:
      // SDL names the keys of printable characters by their ASCII code.
      return key > 0 && key < 128 ? static_cast<char>(key) : '\0';
  }
}

WindowCommand windowCommand(SDL_Keycode key, Uint16 modifiers) {
  switch (key) {
    case SDLK_F11:
      return WindowCommand::ToggleFullscreen;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return (modifiers & KMOD_ALT) ? WindowCommand::ToggleFullscreen : WindowCommand::None;
    case SDLK_F12:
      return WindowCommand::SaveScreen;
    default:
      return WindowCommand::None;
  }
}

// The request of a key that moves in the show and types no character.
UserRequest moveRequest(SDL_Keycode key) {
  switch (key) {
    case SDLK_RIGHT:
      return requestForMoveKey(MoveKey::Right);
    case SDLK_LEFT:
      return requestForMoveKey(MoveKey::Left);
    case SDLK_HOME:
      return requestForMoveKey(MoveKey::Home);
    default:
      return UserRequest::None;
  }
}

}  // namespace

WindowKey keyAction(SDL_Keycode key, Uint16 modifiers, bool repeat) {
  WindowKey action;
  action.request = requestForKey(keyCharacter(key));
  if (action.request == UserRequest::None) action.request = moveRequest(key);
  if (action.request == UserRequest::None) action.command = windowCommand(key, modifiers);
  if (repeat && !repeatsWhenHeld(action.request)) return {};
  return action;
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
