// The X display going away under the window: a lost connection to the X server, or
// the window destroyed by another X client (`xdotool windowclose`, a window
// manager's force close). Xlib's answer to either is to end the program at once,
// which would leave the recording unfinished; here it returns instead, and the
// window display stops the show as a hangup does.
#pragma once

#include <SDL2/SDL.h>

namespace mg {

// For the X display of `window`, from now on: a broken connection, and an error on
// the window that another client destroyed, are noted and Xlib goes on. Other
// errors go to the handler installed before (SDL's, then Xlib's). Does nothing for
// a window on another video driver.
void surviveLostXConnection(SDL_Window* window);

// Whether the connection to the X server has been lost.
bool xConnectionLost();

// Whether the window was destroyed by another X client.
bool xWindowDestroyed();

}  // namespace mg
