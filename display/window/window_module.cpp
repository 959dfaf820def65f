// The window module's entry: the window display, opened for the program that
// loaded the module.
#include "display/window/window_module.h"

#include <memory>

extern "C" {

// Checked against the type the loader expects.
[[gnu::visibility("default")]] mg::Display* mathgallery_open_window(
    const mg::Screen& screen, const mg::WindowSettings& settings, std::string& whyNot) {
  return mg::openWindowDisplay(screen, settings, whyNot).release();
}
}

static_assert(std::is_same_v<decltype(&mathgallery_open_window), mg::WindowModuleEntry>);
