// What the keys of the page do: the browser's key names (KeyboardEvent.key) mapped
// to the requests the show understands, as in the window. Full screen and saving a
// picture are the page's own business and never reach the show.
#pragma once

#include <chrono>
#include <string_view>

namespace mg {

enum class PageAction {
  None,
  Quit,           // Escape, Q
  EndPause,       // Space
  SkipDemo,       // N
  LongerCounts,   // + (also =): the show runs at half speed
  ShorterCounts,  // -: the show runs at double speed
  Freeze,         // P: the show stands still until P again
};

// The action of a key press; `repeat` is set for the presses a held key repeats,
// which only Space and the pace keys act on.
PageAction pageKeyAction(std::string_view key, bool repeat);

// A modifier pressed on its own (Shift, Control, Alt, ...): not "any key" at the
// fault prompt.
bool isPageModifierKey(std::string_view key);

// The count length after + and -, kept between 1 ns and 1 s a count.
std::chrono::nanoseconds pageLongerCount(std::chrono::nanoseconds length);
std::chrono::nanoseconds pageShorterCount(std::chrono::nanoseconds length);

}  // namespace mg
