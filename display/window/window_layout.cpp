/*
 * Pure arithmetic on sizes, with no window touched and no state kept: one function centres the
 * largest 4:3 area in an output, the other cuts a requested window size down to the room
 * available.
 */
#include "display/window/window_layout.h"

#include <algorithm>
#include <cmath>

namespace mg {

PixelRect fitPicture(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  PixelRect rect;
  // Integer products decide which side limits, so an exact 4:3 output has no bars.
  if (static_cast<long long>(width) * kPictureAspectHeight >=
      static_cast<long long>(height) * kPictureAspectWidth) {
    // At 1920 x 1080, 5760 >= 4320, so height limits: the picture is 1440 x 1080 at x = 240.
    rect.height = height;
    rect.width =
        static_cast<int>(std::lround(height * double(kPictureAspectWidth) / kPictureAspectHeight));
  } else {
    rect.width = width;
    rect.height =
        static_cast<int>(std::lround(width * double(kPictureAspectHeight) / kPictureAspectWidth));
  }
  rect.width = std::clamp(rect.width, 1, width);
  rect.height = std::clamp(rect.height, 1, height);
  // An odd spare pixel goes to the right or bottom bar.
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

WindowSettings startingWindowSize(const WindowSettings& requested, int usableWidth,
                                  int usableHeight) {
  int roomWidth = kLargestWindowWidth;
  int roomHeight = kLargestWindowHeight;
  if (usableWidth > 0 && usableHeight > 0) {
    // A desktop too low for a title bar still takes a window of its own height.
    const int belowFrame = usableHeight - kWindowFrameAllowance;
    roomWidth = std::min(roomWidth, usableWidth);
    roomHeight = std::min(roomHeight, belowFrame > 0 ? belowFrame : usableHeight);
  }
  if (requested.width <= roomWidth && requested.height <= roomHeight) return requested;
  // The tighter side scales both: 1600 x 1200 in a room of 1366 x 736 gets about 0.613, so width
  // 981.
  const double scale =
      std::min(double(roomWidth) / requested.width, double(roomHeight) / requested.height);
  WindowSettings size;
  // Truncation never rounds up past the room; the minimum of 1 keeps a very flat or narrow request
  // from vanishing.
  size.width = std::max(1, static_cast<int>(requested.width * scale));
  size.height = std::max(1, static_cast<int>(requested.height * scale));
  return size;
}

}  // namespace mg
