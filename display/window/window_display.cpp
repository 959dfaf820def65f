// The show in a desktop window, through SDL: one window, one renderer and a
// streaming texture of the screen's picture, presented while the show waits.
#include "display/window/window_display.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>

#include "display/frame_pacing.h"
#include "display/window/window_keys.h"
#include "display/window/window_layout.h"
#include "display/window/window_title.h"
#include "display/window/x11_connection.h"
#include "frame/stop_signals.h"
#include "outputs/quoted_name.h"
#include "outputs/snapshots.h"

namespace mg {

namespace {

constexpr int kDefaultRefreshRate = 60;
constexpr int kMinimumWindowWidth = 160;
constexpr int kMinimumWindowHeight = 120;
// A stop signal wakes no window and SDL restarts an interrupted wait: wait for
// events at most this long at a time, so Ctrl+C is seen soon during a long hold or
// while the show is frozen.
constexpr int kLongestEventWaitMs = 100;

std::uint64_t presentCount = 0;

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

bool videoDriverChosenByUser() { return std::getenv("SDL_VIDEODRIVER") != nullptr; }

// SDL falls back to drivers that draw nowhere (offscreen, dummy) and to the bare
// console (kmsdrm) when no desktop answers; the program then belongs in the
// terminal or headless instead.
bool showsOnADesktop(const char* driver) {
  const std::string_view name = driver ? driver : "";
  return name == "x11" || name == "wayland";
}

// Tries only the desktops the environment names, so that a missing one does not
// send SDL probing the others (and their libraries printing complaints).
const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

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

// The first line of `text` with something in it, without its line end.
std::string firstLine(const std::string& text) {
  std::size_t start = text.find_first_not_of("\r\n \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// Whether the program asked SDL for `driver`.
bool asked(const char* driver) {
  const char* drivers = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return drivers && std::strstr(drivers, driver);
}

std::string cannotReachDisplay() {
  if (videoDriverChosenByUser()) return sdlError("cannot start the video system");
  const char* x11 = asked("x11") ? environment("DISPLAY") : nullptr;
  const char* wayland = asked("wayland") ? environment("WAYLAND_DISPLAY") : nullptr;
  std::string why = "cannot reach ";
  if (x11) why.append("the X display ").append(quotedName(x11));
  if (x11 && wayland) why += " or ";
  if (wayland) why.append("the Wayland display ").append(quotedName(wayland));
  return why;
}

// Whether the Wayland display `name` has a socket to connect to, looked for where
// libwayland looks; says why not in `why`. Asking libwayland instead makes it print
// its own complaint on standard error.
bool waylandReachable(const std::string& name, std::string& why) {
  std::string socket = name;
  if (name.front() != '/') {
    const char* runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime) {
      why = "XDG_RUNTIME_DIR is not set";
      return false;
    }
    socket = std::string(runtime) + "/" + name;
  }
  struct stat entry {};
  if (::stat(socket.c_str(), &entry) != 0 || !S_ISSOCK(entry.st_mode)) {
    why = "no socket at " + quotedName(socket);
    return false;
  }
  return true;
}

bool chooseVideoDriver(std::string& whyNot) {
  if (videoDriverChosenByUser()) return true;
  const bool x11 = environment("DISPLAY");
  bool wayland = environment("WAYLAND_DISPLAY");
  if (!x11 && !wayland) {
    whyNot = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  std::string whyNoWayland;
  if (wayland && !waylandReachable(environment("WAYLAND_DISPLAY"), whyNoWayland)) {
    if (!x11) {
      whyNot = std::string("cannot reach the Wayland display ") + environment("WAYLAND_DISPLAY") +
               ": " + whyNoWayland;
      return false;
    }
    wayland = false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
  return true;
}

class WindowDisplay final : public Display, private WaitPort {
 public:
  explicit WindowDisplay(const Screen& screen)
      : screen_(screen), pacing_(frameIntervalFor(kDefaultRefreshRate)) {}
  ~WindowDisplay() override { close(); }

  bool open(const WindowSettings& settings, std::string& whyNot);

  UserRequest waitUntil(ShowClock::time_point deadline) override;
  void showStatus(const ShowStatus& status) override;
  void showFault(bool prompt) override;
  void close() override;

 private:
  // WaitPort
  ShowClock::time_point now() override { return ShowClock::now(); }
  void pollEvents() override;
  void waitForEvents(std::chrono::nanoseconds timeout) override;
  void sleep(std::chrono::nanoseconds timeout) override;
  UserRequest takeRequest() override { return requests_.take(); }
  // A lost X connection ends the show as a hangup does; said once. True when a
  // stop is asked for, this way or by a signal.
  bool stopAsked();
  std::uint64_t generation() override { return screen_.generation() + redraws_; }
  void present() override;

  static std::chrono::nanoseconds frameIntervalFor(int refreshRate) {
    return std::chrono::nanoseconds(1'000'000'000 / refreshRate);
  }
  bool createWindowAndRenderer(const WindowSettings& size, std::string& whyNot);
  // The renderer is OpenGL carried out in software.
  bool rendersOnTheProcessor() const;
  void destroyWindow();
  void updateFrameInterval();
  void handle(const SDL_Event& event);
  void handleWindowEvent(const SDL_WindowEvent& event);
  void act(const WindowKey& key);
  void requestQuit();
  bool uploadPicture();
  void toggleFullscreen();
  void saveScreen();
  void showTitle();
  void dropSavedNoteIfDue();
  // At the fault prompt: keeps the window drawn; true when the event closes it.
  bool keepDrawnAtPrompt(const SDL_Event& event);

  const Screen& screen_;
  FramePacing pacing_;
  RequestQueue requests_;  // what the user asked for, not yet handed to the show
  ShowStatus status_;
  std::string savedPicture_;  // where F12's picture went, told in the title for a while
  std::optional<ShowClock::time_point> savedNoteUntil_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::uint64_t uploadedGeneration_ = 0;
  bool uploadedAny_ = false;
  // Bumped when the window needs drawing again although the screen did not change.
  std::uint64_t redraws_ = 0;
  bool closeRequested_ = false;
  bool minimized_ = false;
  bool connectionLossSaid_ = false;
};

bool WindowDisplay::open(const WindowSettings& settings, std::string& whyNot) {
  // Signals stay the program's own business, and a desktop compositor keeps
  // compositing this window like any other.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "mathgallery");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  nameTheApplication();
  if (!chooseVideoDriver(whyNot)) return false;
  CaughtStandardError caught;
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  const std::string complaints = caught.release();
  if (!started) {
    whyNot = cannotReachDisplay();
    if (const std::string said = firstLine(complaints); !said.empty()) whyNot += ": " + said;
    return false;
  }
  // Started after all: what the libraries said may still matter.
  std::cerr << complaints;
  if (!videoDriverChosenByUser() && !showsOnADesktop(SDL_GetCurrentVideoDriver())) {
    whyNot = std::string("no X or Wayland display answered, only SDL's ") +
             SDL_GetCurrentVideoDriver() + " driver";
    SDL_Quit();
    return false;
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
  const WindowSettings size = startingWindowSize(settings, usable.w, usable.h);
  if (!createWindowAndRenderer(size, whyNot)) return false;
  if (rendersOnTheProcessor() && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    // OpenGL emulated on the processor (no graphics card, a virtual machine, a
    // virtual X server) costs several times what SDL's own drawing costs: use that.
    destroyWindow();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (!createWindowAndRenderer(size, whyNot)) return false;
  }
  SDL_ShowWindow(window_);
  surviveLostXConnection(window_);
  updateFrameInterval();
  // The screen as the program starts, black, until the first demonstration draws.
  present();
  pacing_.presented(now(), generation());
  return true;
}

bool WindowDisplay::createWindowAndRenderer(const WindowSettings& size, std::string& whyNot) {
  // Hidden until its renderer is settled, so it appears once.
  window_ = SDL_CreateWindow("mathgallery", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) {
    whyNot = sdlError("cannot open a window");
    close();
    return false;
  }
  // No larger than the window opened on a desktop too small for the usual minimum.
  SDL_SetWindowMinimumSize(window_, std::min(kMinimumWindowWidth, size.width),
                           std::min(kMinimumWindowHeight, size.height));
  setWindowIcon(window_);
  // No vsync: the pacing presents at most once a refresh itself, and a present
  // never blocks a pause.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    whyNot = sdlError("cannot draw in a window");
    close();
    return false;
  }
  return true;
}

bool WindowDisplay::rendersOnTheProcessor() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return false;
  const std::string_view name = info.name;
  if (name != "opengl" && name != "opengles2" && name != "opengles") return false;
  // The renderer's context is current: ask OpenGL who draws.
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* renderer = getString ? getString(kGlRenderer) : nullptr;
  if (!renderer) return false;
  const std::string_view text = reinterpret_cast<const char*>(renderer);
  for (std::string_view emulated : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (text.find(emulated) != std::string_view::npos) return true;
  }
  return false;
}

void WindowDisplay::destroyWindow() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void WindowDisplay::close() {
  // Over a lost connection SDL would wait for the X server forever, and a window
  // another client destroyed is gone already: the window goes with the program.
  if (xConnectionLost() || xWindowDestroyed()) return;
  destroyWindow();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
}

void WindowDisplay::updateFrameInterval() {
  SDL_DisplayMode mode{};
  const int index = SDL_GetWindowDisplayIndex(window_);
  const int rate =
      index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0
          ? mode.refresh_rate
          : kDefaultRefreshRate;
  pacing_.setFrameInterval(frameIntervalFor(rate));
}

UserRequest WindowDisplay::waitUntil(ShowClock::time_point deadline) {
  if (!window_) {
    // Closed already: nothing to show or read; the caller waits again if it must.
    std::this_thread::sleep_until(
        std::min(deadline, now() + std::chrono::milliseconds(kLongestEventWaitMs)));
    return UserRequest::None;
  }
  dropSavedNoteIfDue();
  // Woken when the note of a saved picture is to go; the caller waits on.
  return pacing_.waitUntil(savedNoteUntil_ ? std::min(deadline, *savedNoteUntil_) : deadline,
                           *this);
}

void WindowDisplay::dropSavedNoteIfDue() {
  if (!savedNoteUntil_ || now() < *savedNoteUntil_) return;
  savedNoteUntil_.reset();
  savedPicture_.clear();
  showTitle();
}

void WindowDisplay::showTitle() {
  if (window_) setWindowTitle(window_, windowTitle(status_, savedPicture_));
}

void WindowDisplay::showStatus(const ShowStatus& status) {
  if (bringsNewCountLength(status_, status))
    std::cerr << "mathgallery: " << speedText(*status.newCountLength) << "\n";
  status_ = status;
  showTitle();
}

bool WindowDisplay::stopAsked() {
  if (xConnectionLost() && !connectionLossSaid_) {
    connectionLossSaid_ = true;
    const char* name = environment("DISPLAY");
    std::cerr << "mathgallery: lost the connection to the X display"
              << (name ? ' ' + quotedName(name) : std::string()) << "; stopping as on a hangup\n";
    requestStop(SIGHUP);
  }
  if (xWindowDestroyed() && !connectionLossSaid_) {
    connectionLossSaid_ = true;
    std::cerr << "mathgallery: the window was destroyed by another program; stopping as on a "
                 "hangup\n";
    requestStop(SIGHUP);
  }
  return pendingStopSignal() != 0;
}

void WindowDisplay::pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  stopAsked();
}

void WindowDisplay::waitForEvents(std::chrono::nanoseconds timeout) {
  // SDL waits in whole milliseconds; the pacing sleeps off what is left.
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(timeout);
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(std::clamp<long long>(milliseconds.count(), 1,
                                                                          kLongestEventWaitMs)))) {
    handle(event);
    pollEvents();
  }
  stopAsked();
}

void WindowDisplay::sleep(std::chrono::nanoseconds timeout) {
  std::this_thread::sleep_for(timeout);
}

void WindowDisplay::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      requestQuit();
      break;
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      act(keyAction(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0));
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The texture's content may be gone: upload the picture again.
      uploadedAny_ = false;
      ++redraws_;
      break;
    default:
      break;
  }
}

void WindowDisplay::handleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      requestQuit();
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      updateFrameInterval();
      ++redraws_;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      ++redraws_;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      ++redraws_;
      break;
    default:
      break;
  }
}

void WindowDisplay::requestQuit() {
  closeRequested_ = true;
  requests_.push(UserRequest::Quit);
}

void WindowDisplay::act(const WindowKey& key) {
  if (key.request == UserRequest::Quit) closeRequested_ = true;
  requests_.push(key.request);
  switch (key.command) {
    case WindowCommand::None:
      break;
    case WindowCommand::ToggleFullscreen:
      toggleFullscreen();
      break;
    case WindowCommand::SaveScreen:
      saveScreen();
      break;
  }
}

void WindowDisplay::toggleFullscreen() {
  const bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    std::cerr << "mathgallery: " << sdlError("cannot change to or from full screen") << "\n";
    return;
  }
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
  ++redraws_;
}

void WindowDisplay::saveScreen() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) folder = ".";
  try {
    // The first free name, taken exclusively: never over anything, a link included.
    const std::string path = writeScreenPngAsNew(screen_, folder.string(), screenshotName);
    std::cerr << "mathgallery: saved the screen as " << quotedName(path) << "\n";
    savedPicture_ = path;
    savedNoteUntil_ = now() + kSavedPictureShownFor;
    showTitle();
  } catch (const std::exception& e) {
    std::cerr << "mathgallery: cannot save the screen: " << e.what() << "\n";
  }
}

bool WindowDisplay::uploadPicture() {
  const int width = screen_.width();
  const int height = screen_.height();
  if (!texture_ || width != textureWidth_ || height != textureHeight_) {
    // A new mode: a texture of its resolution, in the same window.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureWidth_ = width;
    textureHeight_ = height;
    uploadedAny_ = false;
  }
  if (uploadedAny_ && uploadedGeneration_ == screen_.generation()) return true;

  std::array<Uint32, 256> palette{};
  std::ranges::transform(screen_.palette(), palette.begin(), [](Rgb c) {
    return (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b);
  });
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &target, &pitch) != 0) return false;
  const std::uint8_t* source = screen_.pixels().data();
  for (int row = 0; row < height; ++row) {
    auto* line = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(target) + row * pitch);
    for (int column = 0; column < width; ++column) line[column] = palette[*source++];
  }
  SDL_UnlockTexture(texture_);
  uploadedGeneration_ = screen_.generation();
  uploadedAny_ = true;
  return true;
}

void WindowDisplay::present() {
  if (minimized_) return;  // nobody sees it; restoring the window draws it again
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) == 0 && uploadPicture()) {
    const PixelRect fit = fitPicture(outputWidth, outputHeight);
    const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
  ++presentCount;
}

void WindowDisplay::showFault(bool prompt) {
  if (!window_) return;
  present();
  pacing_.presented(now(), generation());
  if (!prompt || closeRequested_) return;

  // Through the delay only a close ends the wait; keys pressed meanwhile are dropped.
  const auto keysTaken = now() + kFaultPromptDelay;
  SDL_Event event;
  for (auto t = now(); t < keysTaken && !stopAsked(); t = now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(keysTaken - t);
    const int wait = std::clamp(static_cast<int>(left.count()), 1, kLongestEventWaitMs);
    if (SDL_WaitEventTimeout(&event, wait) && keepDrawnAtPrompt(event)) return;
  }
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  while (!stopAsked()) {
    if (!SDL_WaitEventTimeout(&event, kLongestEventWaitMs)) continue;
    if (keepDrawnAtPrompt(event)) return;
    if (event.type == SDL_KEYDOWN && !event.key.repeat && !isModifierKey(event.key.keysym.sym))
      return;
  }
}

bool WindowDisplay::keepDrawnAtPrompt(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return true;
  if (event.type != SDL_WINDOWEVENT) return false;
  handleWindowEvent(event.window);
  if (closeRequested_) return true;
  present();
  return false;
}

}  // namespace

std::uint64_t windowPresentCount() { return presentCount; }

std::unique_ptr<Display> openWindowDisplay(const Screen& screen, const WindowSettings& settings,
                                           std::string& whyNot) {
  auto display = std::make_unique<WindowDisplay>(screen);
  if (!display->open(settings, whyNot)) return nullptr;
  return display;
}

}  // namespace mg
