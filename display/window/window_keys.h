// What the keys of the window do, and the small rules behind them.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace mg {

enum class WindowAction {
  None,
  Quit,              // Escape, Q
  EndPause,          // Space
  SkipDemo,          // N
  LongerCounts,      // + (also = and the keypad's +): the show runs at half speed
  ShorterCounts,     // - (and the keypad's -): the show runs at double speed
  ToggleFullscreen,  // F11, Alt+Enter
  SaveScreen,        // F12
};

// The action of a key press; `repeat` is set for the presses a held key repeats,
// which only Space and the pace keys act on.
WindowAction keyAction(SDL_Keycode key, Uint16 modifiers, bool repeat);

// A modifier pressed on its own (Shift, Ctrl, Alt, ...): not "any key" at the prompt.
bool isModifierKey(SDL_Keycode key);

// The count length after + and -, kept between 1 ns and 1 s a count.
std::chrono::nanoseconds longerCount(std::chrono::nanoseconds length);
std::chrono::nanoseconds shorterCount(std::chrono::nanoseconds length);

// The name of saved picture number `number`: mathgallery-001.png, ...
std::string screenshotName(int number);

// The first of mathgallery-001.png, mathgallery-002.png, ... not yet in `folder`.
std::filesystem::path freeScreenshotPath(const std::filesystem::path& folder);

}  // namespace mg
