// The window's rules that need no desktop: where the picture goes, how big the
// window opens, what the keys do; and the real window on SDL's display-less driver,
// answering keys and closes through the pacer.
#include "display/window/window_display.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "display/window/window_keys.h"
#include "display/window/window_layout.h"
#include "display/window/window_title.h"
#include "tests/support/files.h"

namespace mg {
namespace {

using namespace std::chrono_literals;

TEST(WindowLayout, PictureKeepsItsFourByThreeShapeWithBlackBars) {
  struct Case {
    int width, height;
    PixelRect expected;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},        // the starting size: no bars
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},     // tall: bars above and below
      {641, 480, {0, 0, 640, 480}},        // one spare column stays black
      {1, 1, {0, 0, 1, 1}},
      {0, 600, {0, 0, 0, 0}},  // minimised
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitPicture(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

TEST(WindowLayout, StartingSizeShrinksOnlyToFitTheDesktop) {
  struct Case {
    int usableWidth, usableHeight;
    int expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {1920, 1080, 960, 720},
      {0, 0, 960, 720},       // desktop size unknown: as asked
      {1366, 740, 944, 708},  // a small laptop screen: a little smaller, same shape
      {800, 2000, 800, 600},  // narrow
  };
  for (const Case& c : cases) {
    const WindowSettings size = startingWindowSize({960, 720}, c.usableWidth, c.usableHeight);
    EXPECT_EQ(size.width, c.expectedWidth) << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(size.height, c.expectedHeight) << c.usableWidth << "x" << c.usableHeight;
  }
}

TEST(WindowKeys, EachKeyDoesItsOneThing) {
  using R = UserRequest;
  using C = WindowCommand;
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    bool repeat;
    WindowKey expected;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, KMOD_NONE, false, {R::Quit}},
      {SDLK_q, KMOD_NONE, false, {R::Quit}},
      {SDLK_q, KMOD_LSHIFT, false, {R::Quit}},
      {SDLK_SPACE, KMOD_NONE, false, {R::EndPause}},
      {SDLK_SPACE, KMOD_NONE, true, {R::EndPause}},  // held: ends pause after pause
      {SDLK_n, KMOD_NONE, false, {R::SkipDemo}},
      {SDLK_n, KMOD_NONE, true, {}},  // a held N skips one demonstration
      {SDLK_p, KMOD_NONE, false, {R::ToggleFreeze}},
      {SDLK_PAUSE, KMOD_NONE, false, {R::ToggleFreeze}},
      {SDLK_p, KMOD_NONE, true, {}},  // a held P freezes once
      {SDLK_PLUS, KMOD_NONE, false, {R::Faster}},
      {SDLK_EQUALS, KMOD_LSHIFT, false, {R::Faster}},
      {SDLK_KP_PLUS, KMOD_NONE, true, {R::Faster}},
      {SDLK_MINUS, KMOD_NONE, false, {R::Slower}},
      {SDLK_KP_MINUS, KMOD_NONE, false, {R::Slower}},
      {SDLK_RIGHT, KMOD_NONE, false, {R::SkipDemo}},
      {SDLK_RIGHT, KMOD_NONE, true, {}},  // a held arrow moves once
      {SDLK_LEFT, KMOD_NONE, false, {R::PreviousDemo}},
      {SDLK_b, KMOD_LSHIFT, false, {R::PreviousDemo}},
      {SDLK_r, KMOD_NONE, false, {R::RestartDemo}},
      {SDLK_r, KMOD_NONE, true, {}},
      {SDLK_HOME, KMOD_NONE, false, {R::RestartShow}},
      {SDLK_F11, KMOD_NONE, false, {R::None, C::ToggleFullscreen}},
      {SDLK_RETURN, KMOD_LALT, false, {R::None, C::ToggleFullscreen}},
      {SDLK_KP_ENTER, KMOD_RALT, false, {R::None, C::ToggleFullscreen}},
      {SDLK_RETURN, KMOD_NONE, false, {}},
      {SDLK_RETURN, KMOD_LALT, true, {}},
      {SDLK_F12, KMOD_NONE, false, {R::None, C::SaveScreen}},
      {SDLK_F12, KMOD_NONE, true, {}},  // one picture per press
      {SDLK_a, KMOD_NONE, false, {}},
      {SDLK_UP, KMOD_NONE, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyAction(c.key, c.modifiers, c.repeat), c.expected)
        << SDL_GetKeyName(c.key) << " mod " << c.modifiers << " repeat " << c.repeat;
  }
}

TEST(WindowKeys, ScreenshotNamesNeverOverwrite) {
  const test::TempFolder temp("shots");
  const std::filesystem::path& folder = temp.path();
  EXPECT_EQ(freeScreenshotPath(folder), folder / "mathgallery-001.png");
  std::ofstream(folder / "mathgallery-001.png") << "x";
  std::ofstream(folder / "mathgallery-003.png") << "x";
  EXPECT_EQ(freeScreenshotPath(folder), folder / "mathgallery-002.png");
  std::ofstream(folder / "mathgallery-002.png") << "x";
  EXPECT_EQ(freeScreenshotPath(folder), folder / "mathgallery-004.png");
}

// Sets an environment variable for one scope, or unsets it for a null value.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowOpening, WithoutADesktopSaysWhyInOneLine) {
  ScopedEnvironment noX("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr),
      noDriver("SDL_VIDEODRIVER", nullptr);
  Screen screen;
  std::string whyNot;
  EXPECT_EQ(openWindowDisplay(screen, {640, 480}, whyNot), nullptr);
  EXPECT_EQ(whyNot, "neither DISPLAY nor WAYLAND_DISPLAY is set");
}

TEST(WindowOpening, AnUnreachableDisplayIsNamed) {
  ScopedEnvironment badX("DISPLAY", ":4711"), noWayland("WAYLAND_DISPLAY", nullptr),
      noDriver("SDL_VIDEODRIVER", nullptr);
  Screen screen;
  std::string whyNot;
  EXPECT_EQ(openWindowDisplay(screen, {640, 480}, whyNot), nullptr);
  EXPECT_EQ(whyNot, "cannot reach the X display :4711");
}

// The real window, on SDL's driver that needs no display.
class DisplaylessWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    display = openWindowDisplay(screen, {640, 480}, whyNot);
    ASSERT_TRUE(display) << whyNot;
  }
  void TearDown() override {
    if (display) display->close();
  }

  static void pushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  }

  // Waits for `length` as the pacer would; returns what the window handed on.
  UserRequest wait(std::chrono::nanoseconds length) {
    return display->waitUntil(ShowClock::now() + length);
  }

  // The title of the one window SDL has open.
  static std::string title() {
    for (Uint32 id = 1; id < 16; ++id) {
      if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(window);
    }
    return "(no window)";
  }

  ScopedEnvironment driver{"SDL_VIDEODRIVER", "dummy"};
  Screen screen;
  std::unique_ptr<Display> display;
};

TEST_F(DisplaylessWindow, WaitsOutAPauseWhenLeftAlone) {
  const auto start = ShowClock::now();
  EXPECT_EQ(wait(50ms), UserRequest::None);
  const auto took = ShowClock::now() - start;
  EXPECT_GE(took, 50ms);
  EXPECT_LT(took, 500ms);
}

TEST_F(DisplaylessWindow, KeysAreHandedOnInTheOrderPressed) {
  const auto start = ShowClock::now();
  pushKey(SDLK_SPACE);
  EXPECT_EQ(wait(10s), UserRequest::EndPause);
  pushKey(SDLK_n);
  pushKey(SDLK_PLUS);
  pushKey(SDLK_KP_MINUS);
  pushKey(SDLK_PAUSE);
  pushKey(SDLK_a);  // nothing to the show
  EXPECT_EQ(wait(10s), UserRequest::SkipDemo);
  EXPECT_EQ(wait(10s), UserRequest::Faster);
  EXPECT_EQ(wait(10s), UserRequest::Slower);
  EXPECT_EQ(wait(10s), UserRequest::ToggleFreeze);
  EXPECT_LT(ShowClock::now() - start, 1s);
  EXPECT_EQ(wait(20ms), UserRequest::None);
}

TEST_F(DisplaylessWindow, EscapeAndClosingQuit) {
  for (int how = 0; how < 3; ++how) {
    if (how == 0) pushKey(SDLK_ESCAPE);
    if (how == 1) pushKey(SDLK_q);
    if (how == 2) {
      SDL_Event event{};
      event.type = SDL_QUIT;
      SDL_PushEvent(&event);
    }
    EXPECT_EQ(wait(10s), UserRequest::Quit) << how;
  }
}

TEST_F(DisplaylessWindow, TheTitleSaysWhatIsShownAndWhatTheUserDid) {
  EXPECT_EQ(title(), "mathgallery");
  display->showStatus({5, false, std::nullopt});
  EXPECT_EQ(title(), "mathgallery \u2014 5/7 Five-point polynomial fit");
  display->showStatus({5, true, std::nullopt});
  EXPECT_EQ(title(), "mathgallery \u2014 5/7 Five-point polynomial fit \u00b7 frozen");
  display->showStatus({1, false, 2000ns});
  EXPECT_EQ(title(), "mathgallery \u2014 1/7 The R\u00f6ssler attractor \u00b7 speed \u00bd\u00d7");
  display->showStatus({});
  EXPECT_EQ(title(), "mathgallery");
}

TEST(WindowTitle, CaptionsInATable) {
  const std::pair<ShowStatus, const char*> cases[] = {
      {{}, "mathgallery"},
      {{0, true, std::nullopt}, "mathgallery \u2014 frozen"},
      {{7, false, std::nullopt}, "mathgallery \u2014 7/7 Eigenvalues of a random matrix"},
      {{3, true, 250ns},
       "mathgallery \u2014 3/7 A circle and its tangent \u00b7 frozen \u00b7 speed 4\u00d7"},
  };
  for (const auto& [status, title] : cases) EXPECT_EQ(windowTitle(status), title);
  EXPECT_EQ(windowTitle({2, false, std::nullopt}, "/tmp/mathgallery-001.png"),
            "mathgallery \u2014 2/7 A sphere of dots \u00b7 saved /tmp/mathgallery-001.png");
  EXPECT_EQ(windowTitle({}, "mathgallery-002.png"), "mathgallery \u2014 saved mathgallery-002.png");
  EXPECT_STREQ(kApplicationId, "org.mathgallery.mathgallery");
}

TEST(WindowTitle, TheIconIsBuiltInAndDrawn) {
  const std::optional<IconPixels> icon = windowIconPixels();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  ASSERT_EQ(icon->rgba.size(), 32u * 32 * 4);
  // Not a blank square: some pixels are opaque and lit, as the sphere's dots are.
  int lit = 0;
  for (std::size_t i = 0; i < icon->rgba.size(); i += 4)
    lit += icon->rgba[i + 3] != 0 && (icon->rgba[i] | icon->rgba[i + 1] | icon->rgba[i + 2]) != 0;
  EXPECT_GT(lit, 20);
}

TEST_F(DisplaylessWindow, FaultPromptWaitsForAKeyAfterDiscardingEarlierOnes) {
  pushKey(SDLK_a);  // typed before the prompt appeared: discarded
  SDL_Event later{};
  later.type = SDL_KEYDOWN;
  later.key.keysym.sym = SDLK_b;
  // Push the answering key once the delay is under way, from a timer callback.
  const SDL_TimerID timer = SDL_AddTimer(
      800,
      [](Uint32, void* event) -> Uint32 {
        SDL_PushEvent(static_cast<SDL_Event*>(event));
        return 0;
      },
      &later);
  const auto start = ShowClock::now();
  display->showFault(true);
  const auto took = ShowClock::now() - start;
  SDL_RemoveTimer(timer);
  EXPECT_GE(took, 700ms);  // the first key did not answer
  EXPECT_LT(took, 5s);

  // Closing the window answers it too, even during the delay.
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  const auto closing = ShowClock::now();
  display->showFault(true);
  EXPECT_LT(ShowClock::now() - closing, 400ms);

  const auto noPrompt = ShowClock::now();
  display->showFault(false);
  EXPECT_LT(ShowClock::now() - noPrompt, 200ms);
}

}  // namespace
}  // namespace mg
