#include "display/window/x11_connection.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace mg {

namespace {

std::atomic<bool> connectionLost{false};
std::atomic<bool> windowDestroyed{false};
::Window ourWindow = 0;
XErrorHandler previousErrorHandler = nullptr;

// Xlib's own handler prints a line and its exit handler ends the program.
extern "C" int noteLostConnection(::Display*) {
  connectionLost = true;
  return 0;
}

extern "C" void goOnAfterLostConnection(::Display*, void*) { connectionLost = true; }

// An error that says our window no longer exists: a request on it that failed for
// want of the window (or of a drawable, GLX's among an extension's errors).
bool windowIsGone(const XErrorEvent& error) {
  constexpr int kFirstExtensionError = 128;
  return error.resourceid == ourWindow &&
         (error.error_code == BadWindow || error.error_code == BadDrawable ||
          error.error_code >= kFirstExtensionError);
}

// Once the window is gone, the requests SDL still makes on it fail too: all of
// them are let go, as the show is ending.
extern "C" int noteDestroyedWindow(::Display* display, XErrorEvent* error) {
  if (windowDestroyed || windowIsGone(*error)) {
    windowDestroyed = true;
    return 0;
  }
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

}  // namespace

void surviveLostXConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL loaded Xlib itself; its functions are looked up there, so the program
  // needs Xlib only where SDL uses it.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  if (const auto setErrorHandler =
          reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"))) {
    ourWindow = info.info.x11.window;
    const XErrorHandler previous = setErrorHandler(noteDestroyedWindow);
    // Installed again on a window made anew: the chain does not loop back to itself.
    if (previous != noteDestroyedWindow) previousErrorHandler = previous;
  }
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  using SetExitHandler = void (*)(::Display*, XIOErrorExitHandler, void*);
  const auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  // Since libX11 1.7: without it Xlib always ends the program.
  const auto setExitHandler =
      reinterpret_cast<SetExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
  if (setHandler != nullptr && setExitHandler != nullptr) {
    setHandler(noteLostConnection);
    setExitHandler(info.info.x11.display, goOnAfterLostConnection, nullptr);
  }
  dlclose(xlib);  // SDL's own reference keeps it loaded
}

bool xConnectionLost() { return connectionLost; }

bool xWindowDestroyed() { return windowDestroyed; }

}  // namespace mg
