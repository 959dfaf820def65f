/*
 * Turns option text into checked values, a pause length in nanoseconds or a time of day, and gives
 * an empty optional for text it refuses. Both parsers check the shape of the text before they
 * convert it, so the arithmetic sees only digits. The remaining functions go the other way,
 * writing a time back as text and wording the line for a refused value.
 */
#include "app/option_values.h"

#include <algorithm>

namespace mg {

namespace {

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of two decimal digits at `at`, or -1.
int twoDigits(std::string_view text, std::size_t at) {
  const std::string_view digits = text.substr(at, 2);
  if (digits.size() != 2 || !allDigits(digits)) return -1;
  return (digits[0] - '0') * 10 + (digits[1] - '0');
}

}  // namespace

std::optional<std::chrono::nanoseconds> parseCountLength(std::string_view text) {
  if (text.empty() || !allDigits(text)) return std::nullopt;
  // Leading zeros do not count towards the digit limit. For "000" the search gives npos, which
  // std::min cuts to the size, so substr yields an empty view and the value stays 0 instead of
  // throwing.
  const std::string_view significant =
      text.substr(std::min(text.find_first_not_of('0'), text.size()));
  // More digits than the longest length has cannot be read without overflow.
  if (significant.size() > 10) return std::nullopt;
  long long value = 0;
  for (char c : significant) value = value * 10 + (c - '0');
  if (value > kLongestCountLength.count()) return std::nullopt;
  return std::chrono::nanoseconds(value);
}

std::optional<TimeOfDay> parseClock(std::string_view text) {
  // HH:MM:SS.CC
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return std::nullopt;
  const TimeOfDay t{twoDigits(text, 0), twoDigits(text, 3), twoDigits(text, 6), twoDigits(text, 9)};
  if (t.hours < 0 || t.minutes < 0 || t.seconds < 0 || t.hundredths < 0) return std::nullopt;
  // Hundredths need no upper check, since two digits end at 99. A leap second such as 23:59:60.00
  // is refused.
  if (t.hours > 23 || t.minutes > 59 || t.seconds > 59) return std::nullopt;
  return t;
}

std::string clockText(const TimeOfDay& time) {
  const auto twoDigitText = [](int value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  return twoDigitText(time.hours) + ":" + twoDigitText(time.minutes) + ":" +
         twoDigitText(time.seconds) + "." + twoDigitText(time.hundredths);
}

std::string badValueMessage(std::string_view name, std::string_view accepted,
                            std::string_view given) {
  std::string message(name);
  message += ": expected ";
  message += accepted;
  message += ", got '";
  message += given;
  message += "'";
  return message;
}

}  // namespace mg
