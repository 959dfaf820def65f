// What the window's title and the terminal's last line say about the show: which
// demonstration is on the screen, and what the user put the show in.
#pragma once

#include <string>

#include "frame/user_request.h"

namespace mg {

// "5/7 Five-point polynomial fit", then " · frozen" and " · speed 2×" while they
// apply; only these two before the first demonstration is shown, and empty when
// there is nothing to say. UTF-8.
std::string showCaption(const ShowStatus& status);

// The caption after the program's name, "mathgallery — 5/7 Five-point polynomial
// fit", or the name alone when the caption is empty.
std::string namedCaption(const ShowStatus& status);

}  // namespace mg
