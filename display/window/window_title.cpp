/*
 * Composes the window's title and passes the embedded icon to SDL. setWindowIcon takes its pixels
 * from windowIconPixels, which decodes the PNG anew on each call. If decoding or the surface
 * fails, the window is left as it was.
 */
#include "display/window/window_title.h"

#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_surface.h>

#include <cstddef>

#include "display/show_caption.h"
#include "outputs/png_decoding.h"

// The icon's PNG, built in by cmake/embed_file.cmake.
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPng_size;

namespace mg {

std::string windowTitle(const ShowStatus& status, std::string_view savedPicture) {
  std::string title = namedCaption(status);
  if (!savedPicture.empty()) {
    // A bare program name takes the dash before its first detail; a title that already has details
    // takes the dot.
    title += title == "mathgallery" ? " \u2014 " : " \u00b7 ";
    title += "saved ";
    title += savedPicture;
  }
  return title;
}

std::optional<IconPixels> windowIconPixels() {
  const std::optional<RgbaImage> image = decodePng({kWindowIconPng, kWindowIconPng_size});
  if (!image) return std::nullopt;
  return IconPixels{image->width, image->height, image->rgba};
}

void nameTheApplication() {
  SDL_SetHint("SDL_VIDEO_X11_WMCLASS", kApplicationId);
  SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId);
}

void setWindowIcon(SDL_Window* window) {
  std::optional<IconPixels> icon = windowIconPixels();
  if (!icon) return;
  // The surface borrows the pixels, so `icon` must outlive it. A row is width * 4 bytes: 128 for a
  // width of 32.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon->rgba.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps a copy
  SDL_FreeSurface(surface);
}

}  // namespace mg
