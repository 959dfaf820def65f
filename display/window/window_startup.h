// How the window display starts: which of SDL's video drivers to ask for, whether
// the one it settled on shows on a desktop, and the window and renderer it opens
// (SDL's own drawing where OpenGL is only emulated). The choices are functions of
// what the environment and SDL report, so they are decided without a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/window/window_display.h"

struct SDL_Window;
struct SDL_Renderer;

namespace mg {

// `what` went wrong, and what SDL says about it.
std::string sdlError(const char* what);

// The environment variable `name`, or null when it is unset or empty.
const char* environmentValue(const char* name);

// What the environment says about the desktops the window could open on.
struct DesktopEnvironment {
  bool driverChosenByUser = false;       // SDL_VIDEODRIVER is set: SDL decides alone
  const char* x11Display = nullptr;      // DISPLAY
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  // Why the Wayland display has no socket to connect to; empty when it has one.
  std::string waylandUnreachable;
};

// The drivers to ask SDL for, in the order tried, or why no desktop can be reached.
struct VideoDriverChoice {
  std::string drivers;  // empty: SDL's own choice
  std::string whyNot;   // set when the window cannot open
};

// Asks only for the desktops the environment names, so that a missing one does not
// send SDL probing the others (and their libraries printing complaints).
VideoDriverChoice chooseVideoDrivers(const DesktopEnvironment& desktops);

// Why SDL could not start on the drivers `askedDrivers` (as chosen above), naming
// the displays it was to reach.
std::string cannotReachDisplay(const DesktopEnvironment& desktops, std::string_view askedDrivers);

// SDL falls back to drivers that draw nowhere (offscreen, dummy) and to the bare
// console (kmsdrm) when no desktop answers; the program then belongs in the
// terminal or headless instead.
bool showsOnADesktop(std::string_view driver);

// Whether SDL's renderer `rendererName` draws through OpenGL.
bool drawsThroughOpenGl(std::string_view rendererName);
// Whether OpenGL's renderer string names OpenGL carried out on the processor.
bool openGlIsEmulated(std::string_view glRenderer);

// The first line of `text` with something in it, without its line end.
std::string firstLine(const std::string& text);

// The window, still hidden, and the renderer that draws in it.
struct StartedWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

// Starts SDL's video system and opens the window at its starting size on the
// desktop; or says why in `whyNot`, with SDL shut down again.
std::optional<StartedWindow> startWindow(const WindowSettings& settings, std::string& whyNot);

}  // namespace mg
