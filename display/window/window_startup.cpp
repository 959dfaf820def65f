// The window display's start-up: SDL's video system on the desktop the environment
// names, and a window with the renderer that draws it fastest.
#include "display/window/window_startup.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "display/window/window_layout.h"
#include "display/window/window_title.h"
#include "outputs/quoted_name.h"

namespace mg {

namespace {

constexpr int kMinimumWindowWidth = 160;
constexpr int kMinimumWindowHeight = 120;

// Standard error, caught while the video system starts: the libraries under SDL
// print their complaints there, and the program's one line says what went wrong.
class CaughtStandardError {
 public:
  CaughtStandardError() {
    std::fflush(stderr);
    file_ = ::memfd_create("mathgallery-stderr", MFD_CLOEXEC);
    saved_ = file_ >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (saved_ >= 0) ::dup2(file_, STDERR_FILENO);
  }
  ~CaughtStandardError() { release(); }

  // Standard error back as it was; returns what was written meanwhile.
  std::string release() {
    std::string text;
    if (saved_ < 0) return text;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    char buffer[4096];
    for (ssize_t n; (n = ::pread(file_, buffer, sizeof buffer, text.size())) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    ::close(file_);
    return text;
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

// Why the Wayland display `name` has no socket to connect to, looked for where
// libwayland looks; empty when it has one. Asking libwayland instead makes it print
// its own complaint on standard error.
std::string waylandUnreachable(const std::string& name) {
  std::string socket = name;
  if (name.front() != '/') {
    const char* runtime = environmentValue("XDG_RUNTIME_DIR");
    if (!runtime) return "XDG_RUNTIME_DIR is not set";
    socket = std::string(runtime) + "/" + name;
  }
  struct stat entry {};
  if (::stat(socket.c_str(), &entry) != 0 || !S_ISSOCK(entry.st_mode))
    return "no socket at " + quotedName(socket);
  return {};
}

DesktopEnvironment readDesktopEnvironment() {
  DesktopEnvironment desktops;
  desktops.driverChosenByUser = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (desktops.driverChosenByUser) return desktops;
  desktops.x11Display = environmentValue("DISPLAY");
  desktops.waylandDisplay = environmentValue("WAYLAND_DISPLAY");
  if (desktops.waylandDisplay)
    desktops.waylandUnreachable = waylandUnreachable(desktops.waylandDisplay);
  return desktops;
}

// SDL's video system started on the desktop the environment names, or why not.
bool startVideoSystem(std::string& whyNot) {
  // Signals stay the program's own business, and a desktop compositor keeps
  // compositing this window like any other.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "mathgallery");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  nameTheApplication();
  const DesktopEnvironment desktops = readDesktopEnvironment();
  const VideoDriverChoice choice = chooseVideoDrivers(desktops);
  if (!choice.whyNot.empty()) {
    whyNot = choice.whyNot;
    return false;
  }
  if (!choice.drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.drivers.c_str());
  CaughtStandardError caught;
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  const std::string complaints = caught.release();
  if (!started) {
    whyNot = desktops.driverChosenByUser ? sdlError("cannot start the video system")
                                         : cannotReachDisplay(desktops, choice.drivers);
    if (const std::string said = firstLine(complaints); !said.empty()) whyNot += ": " + said;
    return false;
  }
  // Started after all: what the libraries said may still matter.
  std::cerr << complaints;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!desktops.driverChosenByUser && !showsOnADesktop(driver ? driver : "")) {
    whyNot = std::string("no X or Wayland display answered, only SDL's ") + (driver ? driver : "") +
             " driver";
    SDL_Quit();
    return false;
  }
  return true;
}

void destroy(StartedWindow& started) {
  if (started.renderer) SDL_DestroyRenderer(started.renderer);
  if (started.window) SDL_DestroyWindow(started.window);
  started = {};
}

std::optional<StartedWindow> createWindowAndRenderer(const WindowSettings& size,
                                                     std::string& whyNot) {
  StartedWindow started;
  // Hidden until its renderer is settled, so it appears once.
  started.window = SDL_CreateWindow(
      "mathgallery", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!started.window) {
    whyNot = sdlError("cannot open a window");
    return std::nullopt;
  }
  // No larger than the window opened on a desktop too small for the usual minimum.
  SDL_SetWindowMinimumSize(started.window, std::min(kMinimumWindowWidth, size.width),
                           std::min(kMinimumWindowHeight, size.height));
  setWindowIcon(started.window);
  // No vsync: the pacing presents at most once a refresh itself, and a present
  // never blocks a pause.
  started.renderer = SDL_CreateRenderer(started.window, -1, 0);
  if (!started.renderer)
    started.renderer = SDL_CreateRenderer(started.window, -1, SDL_RENDERER_SOFTWARE);
  if (!started.renderer) {
    whyNot = sdlError("cannot draw in a window");
    destroy(started);
    return std::nullopt;
  }
  return started;
}

// The renderer is OpenGL carried out in software.
bool rendersOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (!drawsThroughOpenGl(info.name)) return false;
  // The renderer's context is current: ask OpenGL who draws.
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* glRenderer = getString ? getString(kGlRenderer) : nullptr;
  return glRenderer && openGlIsEmulated(reinterpret_cast<const char*>(glRenderer));
}

std::optional<StartedWindow> openWindow(const WindowSettings& settings, std::string& whyNot) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
  const WindowSettings size = startingWindowSize(settings, usable.w, usable.h);
  std::optional<StartedWindow> started = createWindowAndRenderer(size, whyNot);
  if (started && rendersOnTheProcessor(started->renderer) && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    // OpenGL emulated on the processor (no graphics card, a virtual machine, a
    // virtual X server) costs several times what SDL's own drawing costs: use that.
    destroy(*started);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    started = createWindowAndRenderer(size, whyNot);
  }
  return started;
}

}  // namespace

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

const char* environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

VideoDriverChoice chooseVideoDrivers(const DesktopEnvironment& desktops) {
  if (desktops.driverChosenByUser) return {};
  const bool x11 = desktops.x11Display;
  bool wayland = desktops.waylandDisplay;
  if (!x11 && !wayland) return {"", "neither DISPLAY nor WAYLAND_DISPLAY is set"};
  if (wayland && !desktops.waylandUnreachable.empty()) {
    if (!x11) {
      return {"", std::string("cannot reach the Wayland display ") + desktops.waylandDisplay +
                      ": " + desktops.waylandUnreachable};
    }
    wayland = false;
  }
  return {x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland", ""};
}

std::string cannotReachDisplay(const DesktopEnvironment& desktops, std::string_view askedDrivers) {
  const auto asked = [&](std::string_view driver) {
    return askedDrivers.find(driver) != std::string_view::npos;
  };
  const char* x11 = asked("x11") ? desktops.x11Display : nullptr;
  const char* wayland = asked("wayland") ? desktops.waylandDisplay : nullptr;
  std::string why = "cannot reach ";
  if (x11) why.append("the X display ").append(quotedName(x11));
  if (x11 && wayland) why += " or ";
  if (wayland) why.append("the Wayland display ").append(quotedName(wayland));
  return why;
}

bool showsOnADesktop(std::string_view driver) { return driver == "x11" || driver == "wayland"; }

bool drawsThroughOpenGl(std::string_view rendererName) {
  return rendererName == "opengl" || rendererName == "opengles2" || rendererName == "opengles";
}

bool openGlIsEmulated(std::string_view glRenderer) {
  for (std::string_view emulated : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (glRenderer.find(emulated) != std::string_view::npos) return true;
  }
  return false;
}

std::string firstLine(const std::string& text) {
  std::size_t start = text.find_first_not_of("\r\n \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_first_of("\r\n", start) - start);
}

std::optional<StartedWindow> startWindow(const WindowSettings& settings, std::string& whyNot) {
  if (!startVideoSystem(whyNot)) return std::nullopt;
  std::optional<StartedWindow> started = openWindow(settings, whyNot);
  if (!started) SDL_Quit();
  return started;
}

}  // namespace mg
