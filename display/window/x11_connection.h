// A lost connection to the X server. Xlib's answer is to end the program at once,
// which would leave the recording unfinished; here it returns instead, and the
// window display stops the show as a hangup does.
#pragma once

#include <SDL2/SDL.h>

namespace mg {

// For the X display of `window`, from now on: a broken connection is noted and
// Xlib goes on. Does nothing for a window on another video driver.
void surviveLostXConnection(SDL_Window* window);

// Whether the connection to the X server has been lost.
bool xConnectionLost();

}  // namespace mg
