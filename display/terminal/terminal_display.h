// The show inside the terminal the program runs in.
#pragma once

#include <memory>
#include <string>

#include "frame/display.h"
#include "screen/screen.h"

namespace mg {

// Takes over the terminal on standard output, or returns null and says why in
// `whyNot` when standard output is not a terminal.
std::unique_ptr<Display> openTerminalDisplay(const Screen& screen, std::string& whyNot);

}  // namespace mg
