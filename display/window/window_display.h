// The show in a desktop window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frame/pause.h"
#include "screen/screen.h"

namespace mg {

// The starting size of the window's client area (the command line's --window).
struct WindowSettings {
  int width = 0;
  int height = 0;
};

// Opens the window, or returns null and says why in `whyNot` when no display can
// be opened (no X or Wayland server, for instance).
std::unique_ptr<Display> openWindowDisplay(const Screen& screen, const WindowSettings& settings,
                                           std::string& whyNot);

// How many pictures the windows of this process have presented, for benchmarks.
std::uint64_t windowPresentCount();

}  // namespace mg
