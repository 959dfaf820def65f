// Where the picture goes in the window, and how big the window opens.
#pragma once

#include "display/window/window_display.h"

namespace mg {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Every mode of the screen filled a 4:3 tube, whatever its pixel count: 320 x 200 and
// 640 x 200 pixels are taller than wide.
inline constexpr int kPictureAspectWidth = 4;
inline constexpr int kPictureAspectHeight = 3;

// The largest 4:3 rectangle that fits an output of `width` x `height`, centred; the
// rest of the output stays black.
PixelRect fitPicture(int width, int height);

// Room kept below a window's client area for its title bar and frame.
inline constexpr int kWindowFrameAllowance = 32;

// The largest window opened, whatever the desktop says: that of an 8K display.
inline constexpr int kLargestWindowWidth = 7680;
inline constexpr int kLargestWindowHeight = 4320;

// The requested client size, shrunk with its proportions kept when it does not fit a
// desktop whose usable area is `usableWidth` x `usableHeight` (0 when unknown, and
// the frame's allowance left out when the desktop is lower than that), nor the
// largest window.
WindowSettings startingWindowSize(const WindowSettings& requested, int usableWidth,
                                  int usableHeight);

}  // namespace mg
