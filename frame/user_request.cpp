#include "frame/user_request.h"

#include <algorithm>

namespace mg {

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
      return UserRequest::LongerCounts;
    case '-':
      return UserRequest::ShorterCounts;
    case 'p':
    case 'P':
      return UserRequest::ToggleFreeze;
    default:
      return UserRequest::None;
  }
}

bool repeatsWhenHeld(UserRequest request) {
  return request == UserRequest::EndPause || request == UserRequest::LongerCounts ||
         request == UserRequest::ShorterCounts;
}

std::chrono::nanoseconds changedCountLength(std::chrono::nanoseconds length, UserRequest request) {
  if (request == UserRequest::LongerCounts && length < kLongestPacedCount)
    return std::clamp(length * 2, kShortestPacedCount, kLongestPacedCount);
  if (request == UserRequest::ShorterCounts && length > kShortestPacedCount)
    return std::max(length / 2, kShortestPacedCount);
  return length;
}

std::string countLengthLine(std::chrono::nanoseconds length) {
  return "a count now lasts " + std::to_string(length.count()) + " ns";
}

bool bringsNewCountLength(const ShowStatus& before, const ShowStatus& after) {
  return after.newCountLength && after.newCountLength != before.newCountLength;
}

std::string statusText(const ShowStatus& status) {
  std::string text;
  if (status.frozen) text = "frozen (P goes on)";
  if (status.newCountLength) {
    if (!text.empty()) text += ", ";
    text += countLengthLine(*status.newCountLength);
  }
  return text;
}

}  // namespace mg
