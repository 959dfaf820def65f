// How the window names itself to the person and to the desktop: its title, its
// icon and its application id. Pure, apart from the two calls into SDL at the end.
#pragma once

#include <SDL2/SDL_video.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/user_request.h"

namespace mg {

// The name the desktop knows the program by: its X11 window class, its Wayland app
// id, and the StartupWMClass of its desktop entry.
inline constexpr const char* kApplicationId = MATHGALLERY_APP_ID;

// How long the title says where F12's picture went.
inline constexpr std::chrono::seconds kSavedPictureShownFor{1};

// "mathgallery — 5/7 Five-point polynomial fit · frozen · speed 2×", and
// " · saved mathgallery-001.png" after it while F12's picture is to be told.
std::string windowTitle(const ShowStatus& status, std::string_view savedPicture = {});

// The window's icon: a picture the program drew, built into the program.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, four bytes a pixel
};
std::optional<IconPixels> windowIconPixels();

// The application id as the window's class, for X11 and Wayland: before SDL_Init.
void nameTheApplication();

// Gives `window` the icon; without one the desktop shows its own.
void setWindowIcon(SDL_Window* window);

}  // namespace mg
