// The window's start-up choices, decided on what the environment and SDL report,
// without a display.
#include "display/window/window_startup.h"

#include <gtest/gtest.h>

namespace mg {
namespace {

// Checks the start-up helpers with plain strings and a DesktopEnvironment filled by hand, so no
// test needs a window and none depends on another. The first two tests go together: the driver
// list that chooseVideoDrivers returns has the form that cannotReachDisplay takes to word a
// failure. The rest cover single questions, asked of a driver name, a renderer name or an error
// text, with inputs picked to fail a match that is too loose.
TEST(WindowStartup, AsksOnlyForTheDesktopsTheEnvironmentNames) {
  struct Case {
    bool driverChosenByUser;
    const char* x11Display;
    const char* waylandDisplay;
    const char* waylandUnreachable;
    const char* drivers;
    const char* whyNot;
  };
  const Case cases[] = {
      {true, nullptr, nullptr, "", "", ""},  // SDL_VIDEODRIVER decides, even with none named
      {false, nullptr, nullptr, "", "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {false, ":0", nullptr, "", "x11", ""},
      {false, nullptr, "wayland-0", "", "wayland", ""},
      {false, ":0", "wayland-0", "", "x11,wayland", ""},
      // A Wayland display without a socket is left out when X is there...
      {false, ":1", "wayland-0", "no socket", "x11", ""},
      // ... and said when it is all there is.
      {false, nullptr, "wayland-9", "XDG_RUNTIME_DIR is not set", "",
       "cannot reach the Wayland display wayland-9: XDG_RUNTIME_DIR is not set"},
  };
  for (const Case& c : cases) {
    // The braces fill the fields by position; both display names are plain strings, so swapping
    // them would still compile.
    const VideoDriverChoice choice = chooseVideoDrivers(
        {c.driverChosenByUser, c.x11Display, c.waylandDisplay, c.waylandUnreachable});
    EXPECT_EQ(choice.drivers, c.drivers) << c.whyNot;
    EXPECT_EQ(choice.whyNot, c.whyNot) << c.drivers;
  }
}

TEST(WindowStartup, AFailedStartNamesTheDisplaysAskedFor) {
  // Both displays are set in every check here, so it is the driver list alone that decides which
  // of them the message names.
  const DesktopEnvironment both{false, ":3", "wayland-1", ""};
  EXPECT_EQ(cannotReachDisplay(both, "x11,wayland"),
            "cannot reach the X display :3 or the Wayland display wayland-1");
  EXPECT_EQ(cannotReachDisplay(both, "x11"), "cannot reach the X display :3");
  EXPECT_EQ(cannotReachDisplay(both, "wayland"), "cannot reach the Wayland display wayland-1");
}

TEST(WindowStartup, OnlyX11AndWaylandShowOnADesktop) {
  for (const char* driver : {"x11", "wayland"}) EXPECT_TRUE(showsOnADesktop(driver)) << driver;
  // The joined list is rejected too: the function judges one driver name, not a list such as
  // chooseVideoDrivers returns.
  for (const char* driver : {"offscreen", "dummy", "kmsdrm", "evdev", "", "x11,wayland"})
    EXPECT_FALSE(showsOnADesktop(driver)) << driver;
}

TEST(WindowStartup, EmulatedOpenGlIsRecognised) {
  for (const char* name : {"opengl", "opengles2", "opengles"})
    EXPECT_TRUE(drawsThroughOpenGl(name)) << name;
  // "opengl2" begins with "opengl" and is still expected to be false, so a prefix test would not
  // do.
  for (const char* name : {"software", "direct3d", "metal", "opengl2", ""})
    EXPECT_FALSE(drawsThroughOpenGl(name)) << name;
  for (const char* renderer :
       {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "Software Rasterizer"})
    EXPECT_TRUE(openGlIsEmulated(renderer)) << renderer;
  // "Mesa" also occurs in the swrast name above, so that word alone must not count as emulation.
  for (const char* renderer : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600",
                               "NVIDIA GeForce GTX 1080/PCIe/SSE2", ""})
    EXPECT_FALSE(openGlIsEmulated(renderer)) << renderer;
}

TEST(WindowStartup, TheFirstLineSaidIsTheOneQuoted) {
  EXPECT_EQ(firstLine(""), "");
  EXPECT_EQ(firstLine("\n \t\r\n"), "");
  EXPECT_EQ(firstLine("Error: no display\nmore"), "Error: no display");
  // Blank lines before the text are skipped, and the indentation and the carriage return are
  // trimmed from the line that is kept.
  EXPECT_EQ(firstLine("\n\n  Authorization required\r\nmore\n"), "Authorization required");
  EXPECT_EQ(firstLine("no line end"), "no line end");
}

}  // namespace
}  // namespace mg
