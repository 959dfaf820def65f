// The values of the options that the command line and the web page's address both
// take, each checked one way wherever it comes from, with the same words for what a
// bad value should have been. Needs nothing but the standard library.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/numerics.h"

namespace mg {

// The longest pause count: a second, the longest the pace keys reach too. At that
// the show's 95 million counts still fit in the 64-bit nanoseconds of its pauses
// and of its recording, with room to spare.
inline constexpr std::chrono::nanoseconds kLongestCountLength = std::chrono::seconds(1);
inline constexpr const char* kCountLengthAccepted =
    "a whole number of nanoseconds from 0 to 1000000000 (one second)";
inline constexpr const char* kClockAccepted = "HH:MM:SS.CC, a time of day such as 12:34:56.78";

// --count-ns: decimal digits only, at most kLongestCountLength.
std::optional<std::chrono::nanoseconds> parseCountLength(std::string_view text);

// --clock: exactly HH:MM:SS.CC with two digits each, a time that a day has.
std::optional<TimeOfDay> parseClock(std::string_view text);

// The time of day as --clock writes it, HH:MM:SS.CC (the fields of a time a day has).
std::string clockText(const TimeOfDay& time);

// "NAME: expected ACCEPTED, got 'GIVEN'", the line that refuses a bad value.
std::string badValueMessage(std::string_view name, std::string_view accepted,
                            std::string_view given);

}  // namespace mg
