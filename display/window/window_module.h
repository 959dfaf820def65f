// What the window module (mathgallery-window.so) offers the program that loads
// it: one function, looked up by name, that opens a window display. The module
// takes the screen, the stop signals and the snapshots from that program; only
// the window's own libraries (SDL and what it brings) come with it.
#pragma once

#include <string>

#include "display/window/window_display.h"
#include "frame/display.h"

namespace mg {

// The name the loader looks the entry up by.
inline constexpr const char* kWindowModuleEntry = "mathgallery_open_window";

// The entry's type: openWindowDisplay's, with the display handed over as a pointer
// that the caller then owns.
using WindowModuleEntry = Display* (*)(const Screen& screen, const WindowSettings& settings,
                                       std::string& whyNot);

}  // namespace mg
