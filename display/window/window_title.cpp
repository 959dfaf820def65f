#include "display/window/window_title.h"

#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_surface.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>

#include "display/show_caption.h"
#include "outputs/png_decoding.h"

// The icon's PNG, built in by cmake/embed_file.cmake.
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPng_size;

namespace mg {

std::string windowTitle(const ShowStatus& status, std::string_view savedPicture) {
  std::string title = namedCaption(status);
  if (!savedPicture.empty()) {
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
  // SDL reads these from the environment when it starts its video driver (later
  // versions also as hints).
  for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
    ::setenv(name, kApplicationId, 0);
    SDL_SetHint(name, std::getenv(name));
  }
}

namespace {

// `utf8` in Latin-1, the encoding of the older WM_NAME: characters beyond it as "-".
std::string latin1Of(const std::string& utf8) {
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      latin1 += static_cast<char>(lead);
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size()) {
      latin1 += static_cast<char>((lead & 0x03) << 6 | (utf8[++i] & 0x3F));
    } else if (lead >= 0xC0) {
      latin1 += '-';
    }  // the other bytes of a character beyond Latin-1 are passed over
  }
  return latin1;
}

// The window's names, set through SDL's own Xlib: SDL sets the UTF-8 _NET_WM_NAME
// desktops show only when Xlib can convert the title in the program's locale, which
// stays C, and WM_NAME then in UTF-8 as if it were Latin-1.
void setNamesOnX11(SDL_Window* window, const std::string& title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using InternAtom = Atom (*)(::Display*, const char*, Bool);
  using ChangeProperty =
      int (*)(::Display*, ::Window, Atom, Atom, int, int, const unsigned char*, int);
  const auto internAtom = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  const auto changeProperty = reinterpret_cast<ChangeProperty>(dlsym(xlib, "XChangeProperty"));
  if (internAtom != nullptr && changeProperty != nullptr) {
    ::Display* display = info.info.x11.display;
    const auto set = [&](const char* property, const char* type, const std::string& text) {
      changeProperty(display, info.info.x11.window, internAtom(display, property, False),
                     internAtom(display, type, False), 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*>(text.data()),
                     static_cast<int>(text.size()));
    };
    set("_NET_WM_NAME", "UTF8_STRING", title);
    set("WM_NAME", "STRING", latin1Of(title));
  }
  dlclose(xlib);  // SDL's own reference keeps it loaded
}

}  // namespace

void setWindowTitle(SDL_Window* window, const std::string& title) {
  SDL_SetWindowTitle(window, title.c_str());
  setNamesOnX11(window, title);
}

void setWindowIcon(SDL_Window* window) {
  std::optional<IconPixels> icon = windowIconPixels();
  if (!icon) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon->rgba.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps a copy
  SDL_FreeSurface(surface);
}

}  // namespace mg
