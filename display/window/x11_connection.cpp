#include "display/window/x11_connection.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace mg {

namespace {

std::atomic<bool> connectionLost{false};

// Xlib's own handler prints a line and its exit handler ends the program.
extern "C" int noteLostConnection(::Display*) {
  connectionLost = true;
  return 0;
}

extern "C" void goOnAfterLostConnection(::Display*, void*) { connectionLost = true; }

}  // namespace

void surviveLostXConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL loaded Xlib itself; its functions are looked up there, so the program
  // needs Xlib only where SDL uses it.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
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

}  // namespace mg
