// The values of the options that the command line and the web page's address both
// take, each checked one way wherever it comes from, with the same words for what a
// bad value should have been. Needs nothing but the standard library.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "frame/numerics.h"

namespace mg {

inline constexpr const char* kCountLengthAccepted = "a whole number of nanoseconds, 0 or more";
inline constexpr const char* kClockAccepted = "HH:MM:SS.CC, a time of day such as 12:34:56.78";

// --count-ns: up to 12 decimal digits, nothing else.
std::optional<std::chrono::nanoseconds> parseCountLength(std::string_view text);

// --clock: exactly HH:MM:SS.CC with two digits each, a time that a day has.
std::optional<TimeOfDay> parseClock(std::string_view text);

// "NAME: expected ACCEPTED, got 'GIVEN'", the line that refuses a bad value.
std::string badValueMessage(std::string_view name, std::string_view accepted,
                            std::string_view given);

}  // namespace mg
