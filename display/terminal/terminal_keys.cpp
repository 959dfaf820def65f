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

std::vector<UserRequest> decodeKeys(std::string_view bytes) {
  std::vector<UserRequest> requests;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == kEscape) {
      const std::size_t end = endOfEscape(bytes, i);
      if (end == i + 1) requests.push_back(requestForKey(kEscape));
      i = end;
      continue;
    }
    if (const UserRequest request = requestForKey(bytes[i]); request != UserRequest::None)
      requests.push_back(request);
    ++i;
  }
  return requests;
}

}  // namespace mg
