/*
 * Maps keys to requests, and requests to what they bring about: a demonstration to jump to, a new
 * count length, or the words for a display. Nothing here keeps state, so each result follows from
 * the arguments alone. A demonstration's number travels inside the UserRequest itself, as an int
 * value above the last named request: requestForDemo writes that encoding, requestedDemo reads it
 * back, and jumpTarget relies on it.
 */
#include "frame/user_request.h"

#include <algorithm>
#include <cstdint>

namespace mg {

namespace {

// The requests for demonstrations follow the named ones.
constexpr int kFirstDemoRequest = static_cast<int>(UserRequest::RestartShow) + 1;

// `hundredths` / 100 with at most two decimals and no trailing zeros: 1613 → "16.13",
// 150 → "1.5", 300 → "3".
std::string decimalText(std::int64_t hundredths) {
  std::string text = std::to_string(hundredths / 100);
  const int fraction = static_cast<int>(hundredths % 100);
  if (fraction != 0) {
    text += '.';
    // The tens digit is written even when it is 0, so 105 gives "1.05" and not "1.5".
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

// `numerator` / `denominator` rounded to hundredths, halves up.
std::int64_t hundredthsOf(std::int64_t numerator, std::int64_t denominator) {
  return (numerator * 200 + denominator) / (2 * denominator);
}

}  // namespace

UserRequest requestForDemo(int number) {
  // Numbers below 1 count as 1, so they cannot land on a named request.
  return static_cast<UserRequest>(kFirstDemoRequest - 1 + std::max(number, 1));
}

std::optional<int> requestedDemo(UserRequest request) {
  const int value = static_cast<int>(request);
  if (value < kFirstDemoRequest) return std::nullopt;
  return value - kFirstDemoRequest + 1;
}

std::optional<int> jumpTarget(UserRequest request, int current, int first, int last) {
  std::optional<int> target = requestedDemo(request);
  if (request == UserRequest::PreviousDemo) target = current - 1;
  if (request == UserRequest::RestartDemo) target = current;
  if (request == UserRequest::RestartShow) target = first;
  if (!target) return std::nullopt;
  // std::clamp needs ordered bounds, so a `last` below `first` is raised to it. PreviousDemo on
  // the first demonstration gives first - 1, which comes back as `first`.
  return std::clamp(*target, first, std::max(first, last));
}

UserRequest requestForKey(char key) {
  switch (key) {
    case ' ':
      return UserRequest::EndPause;
    case 'n':
    case 'N':
      return UserRequest::SkipDemo;
    case 'q':
    case 'Q':
    case '\x1b':
      return UserRequest::Quit;
    case '+':
    case '=':
      return UserRequest::Faster;
    case '-':
      return UserRequest::Slower;
    case 'p':
    case 'P':
      return UserRequest::ToggleFreeze;
    case 'b':
    case 'B':
      return UserRequest::PreviousDemo;
    case 'r':
    case 'R':
      return UserRequest::RestartDemo;
    default:
      return UserRequest::None;
  }
}

UserRequest requestForMoveKey(MoveKey key) {
  switch (key) {
    case MoveKey::Right:
      return UserRequest::SkipDemo;
    case MoveKey::Left:
      return UserRequest::PreviousDemo;
    case MoveKey::Home:
      return UserRequest::RestartShow;
  }
  return UserRequest::None;
}

bool repeatsWhenHeld(UserRequest request) {
  return request == UserRequest::EndPause || request == UserRequest::Faster ||
         request == UserRequest::Slower;
}

std::chrono::nanoseconds changedCountLength(std::chrono::nanoseconds length, UserRequest request) {
  // The guard keeps a length above 1 s from being pulled down by the clamp; 600 ms becomes 1 s.
  if (request == UserRequest::Slower && length < kLongestPacedCount)
    return std::clamp(length * 2, kShortestPacedCount, kLongestPacedCount);
  // Integer division drops the half: 125 ns becomes 62, and Slower then gives 124.
  if (request == UserRequest::Faster && length > kShortestPacedCount)
    return std::max(length / 2, kShortestPacedCount);
  return length;
}

std::string speedText(std::chrono::nanoseconds length) {
  const std::int64_t ns = length.count();
  const std::int64_t standard = kDefaultCountLength.count();
  // Must come before the division by `ns` below.
  if (ns <= 0) return "speed \u221e\u00d7";
  const std::int64_t factor = hundredthsOf(standard, ns);
  // The rounded factor decides: 1004 ns rounds to 100 and reads "speed 1×".
  if (factor >= 100) return "speed " + decimalText(factor) + "\u00d7";
  const std::int64_t inverse = hundredthsOf(ns, standard);
  if (inverse == 200) return "speed \u00bd\u00d7";
  if (inverse == 400) return "speed \u00bc\u00d7";
  if (inverse == 800) return "speed \u215b\u00d7";
  return "speed 1/" + decimalText(inverse) + "\u00d7";
}

bool bringsNewCountLength(const ShowStatus& before, const ShowStatus& after) {
  // Optionals compare by presence too, so a length after none counts as new, while the same length
  // shown again does not.
  return after.newCountLength && after.newCountLength != before.newCountLength;
}

std::string statusText(const ShowStatus& status) {
  std::string text;
  if (status.frozen) text = "frozen (P goes on)";
  if (status.newCountLength) {
    if (!text.empty()) text += ", ";
    text += speedText(*status.newCountLength);
  }
  return text;
}

}  // namespace mg
