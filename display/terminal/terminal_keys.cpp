#include "display/terminal/terminal_keys.h"

#include <algorithm>

namespace mg {

namespace {

constexpr char kEscape = '\x1b';

// Where the escape sequence that starts at `bytes[at]` (an Escape) ends, or `at + 1`
// when the Escape stands alone.
std::size_t endOfEscape(std::string_view bytes, std::size_t at) {
  std::size_t i = at + 1;
  if (i >= bytes.size()) return i;
  if (bytes[i] == '[') {
    // Control sequence: parameters and intermediates up to a final byte @ .. ~.
    for (++i; i < bytes.size(); ++i) {
      if (bytes[i] >= '@' && bytes[i] <= '~') return i + 1;
    }
    return i;
  }
  if (bytes[i] == 'O') return std::min(i + 2, bytes.size());  // F1-F4, keypad
  if (bytes[i] == kEscape) return i;                          // the first Escape stands alone
  return i + 1;                                               // Alt and a key
}

}  // namespace

std::vector<KeyCommand> decodeKeys(std::string_view bytes) {
  std::vector<KeyCommand> commands;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == kEscape) {
      const std::size_t end = endOfEscape(bytes, i);
      if (end == i + 1) commands.push_back(KeyCommand::Quit);
      i = end;
      continue;
    }
    switch (c) {
      case 'q':
      case 'Q':
        commands.push_back(KeyCommand::Quit);
        break;
      case ' ':
        commands.push_back(KeyCommand::EndPause);
        break;
      case 'n':
      case 'N':
        commands.push_back(KeyCommand::SkipDemo);
        break;
      case '+':
      case '=':
        commands.push_back(KeyCommand::LongerCount);
        break;
      case '-':
        commands.push_back(KeyCommand::ShorterCount);
        break;
      default:
        break;
    }
    ++i;
  }
  return commands;
}

std::chrono::nanoseconds changedCountLength(std::chrono::nanoseconds length, bool longer) {
  using std::chrono::nanoseconds;
  constexpr nanoseconds kShortest{1};
  constexpr nanoseconds kLongest{1'000'000'000};
  if (length.count() == 0) return length;  // pauses are instant: nothing waits to change
  return longer ? std::min(length * 2, kLongest) : std::max(length / 2, kShortest);
}

}  // namespace mg
