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

// The request of the escape sequence `sequence` (from its Escape to its end): the
// arrows and Home as terminals send them (ESC [ C, ESC O C, ESC [ 1 ~, ...); None for
// every other sequence.
UserRequest sequenceRequest(std::string_view sequence) {
  if (sequence.size() < 3) return UserRequest::None;
  const char final = sequence.back();
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  const bool plain = parameters.empty() || parameters == "1";
  if (final == 'C' && plain) return requestForMoveKey(MoveKey::Right);
  if (final == 'D' && plain) return requestForMoveKey(MoveKey::Left);
  if (final == 'H' && plain) return requestForMoveKey(MoveKey::Home);
  if (final == '~' && sequence[1] == '[' && (parameters == "1" || parameters == "7"))
    return requestForMoveKey(MoveKey::Home);
  return UserRequest::None;
}

}  // namespace

std::vector<UserRequest> decodeKeys(std::string_view bytes) {
  std::vector<UserRequest> requests;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == kEscape) {
      const std::size_t end = endOfEscape(bytes, i);
      const UserRequest request =
          end == i + 1 ? requestForKey(kEscape) : sequenceRequest(bytes.substr(i, end - i));
      if (request != UserRequest::None) requests.push_back(request);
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
