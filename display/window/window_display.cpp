// The show in a desktop window, through SDL: one window, one renderer and a
// streaming texture of the screen's picture, presented while the show waits.
#include "display/window/window_display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "display/frame_pacing.h"
#include "display/window/window_keys.h"
#include "display/window/window_layout.h"
#include "display/window/window_startup.h"
#include "display/window/window_title.h"
#include "display/window/x11_connection.h"
#include "frame/stop_signals.h"
#include "outputs/quoted_name.h"
#include "outputs/snapshots.h"

namespace mg {

namespace {

constexpr int kDefaultRefreshRate = 60;
// A stop signal wakes no window and SDL restarts an interrupted wait: wait for
// events at most this long at a time, so Ctrl+C is seen soon during a long hold or
// while the show is frozen.
constexpr int kLongestEventWaitMs = 100;

std::uint64_t presentCount = 0;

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
  const std::optional<StartedWindow> started = startWindow(settings, whyNot);
  if (!started) return false;
  window_ = started->window;
  renderer_ = started->renderer;
  SDL_ShowWindow(window_);
  surviveLostXConnection(window_);
  updateFrameInterval();
  // The screen as the program starts, black, until the first demonstration draws.
  present();
  pacing_.presented(now(), generation());
  return true;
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
    const char* name = environmentValue("DISPLAY");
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
