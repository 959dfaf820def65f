// The terminal display on any pair of file descriptors, for tests and benchmarks
// that run it against a pseudo-terminal.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "display/terminal/cell_picture.h"
#include "frame/display.h"
#include "screen/screen.h"

namespace mg {

// The terminal is redrawn at most this often, and only when the screen changed.
inline constexpr std::chrono::nanoseconds kTerminalFrameInterval{1'000'000'000 / 30};

std::unique_ptr<Display> openTerminalDisplayOn(const Screen& screen, int outFd, int inFd,
                                               ColourDepth depth, std::string& whyNot,
                                               CharacterSet characters = CharacterSet::Unicode);

// Unicode when the user's locale (LC_ALL, LC_CTYPE, LANG) writes UTF-8, else ASCII.
CharacterSet characterSetOfLocale();

}  // namespace mg
