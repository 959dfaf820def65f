// What the keys of the window do: the show's keys (frame/user_request.h) and the
// window's own, and the small rules behind them.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <filesystem>
#include <string>

#include "frame/user_request.h"

namespace mg {

// The keys only a window has.
enum class WindowCommand {
  None,
  ToggleFullscreen,  // F11, Alt+Enter
  SaveScreen,        // F12
};

// What one key press asks for: of the show, or of the window.
struct WindowKey {
  UserRequest request = UserRequest::None;
  WindowCommand command = WindowCommand::None;
  friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// The meaning of a key press; `repeat` is set for the presses a held key repeats,
// which only Space and the pace keys act on.
WindowKey keyAction(SDL_Keycode key, Uint16 modifiers, bool repeat);

// A modifier pressed on its own (Shift, Ctrl, Alt, ...): not "any key" at the prompt.
bool isModifierKey(SDL_Keycode key);

// The name of saved picture number `number`: mathgallery-001.png, ...
std::string screenshotName(int number);

// The first of mathgallery-001.png, mathgallery-002.png, ... not yet in `folder`.
std::filesystem::path freeScreenshotPath(const std::filesystem::path& folder);

}  // namespace mg
