// The window display, loaded at run time: the window's libraries (SDL, X, sound)
// are in a module of their own, so that a run without a window never loads them.
#pragma once

#include <memory>
#include <string>

#include "display/window/window_display.h"
#include "frame/display.h"
#include "screen/screen.h"

namespace mg {

// Loads the window module, found from the program's own place (installed, in its
// library folder; in the build tree, beside it), and opens the window; or returns
// null and says why in `whyNot`: the module or a library it needs is missing, or no
// display can be opened.
std::unique_ptr<Display> loadWindowDisplay(const Screen& screen, const WindowSettings& settings,
                                           std::string& whyNot);

}  // namespace mg
