// The keys the show answers to in a terminal, read from the bytes the terminal sends.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

namespace mg {

enum class KeyCommand {
  Quit,          // Q or Escape
  EndPause,      // Space
  SkipDemo,      // N
  LongerCount,   // +
  ShorterCount,  // -
};

// The commands in `bytes`, in order. Other keys, and the escape sequences of
// arrows and function keys, are passed over; an Escape alone is a key of its own.
std::vector<KeyCommand> decodeKeys(std::string_view bytes);

// The count length after + (`longer`) or -: doubled or halved, kept between 1 ns
// and 1 s so the show never stops waiting altogether nor stands still.
std::chrono::nanoseconds changedCountLength(std::chrono::nanoseconds length, bool longer);

}  // namespace mg
