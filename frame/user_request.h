// What the person watching can ask of the show, the same in every display: the
// keys and what they mean, the rule for the pace keys, and the words a display
// shows about the state the user put the show in.
//
// A display only turns its own key events into a UserRequest and returns it from
// Display::waitUntil(); the pacer applies it. A web page, a window and a terminal
// therefore answer the same keys the same way.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

namespace mg {

enum class UserRequest {
  None,
  EndPause,       // Space: the pause under way ends now
  SkipDemo,       // N: the rest of the demonstration runs without waiting
  Quit,           // Q, Escape, closing the window: end the program
  LongerCounts,   // + (also =): a count lasts twice as long, from the next pause on
  ShorterCounts,  // -: a count lasts half as long, from the next pause on
  ToggleFreeze,   // P, the Pause key: freeze the show where it is, or go on again
};

// The request of the key that types `key`: ' ', 'q' / 'Q', 'n' / 'N', 'p' / 'P',
// '+', '=', '-', and '\x1b' for Escape. None for every other key. Keys that type no
// character are named by the character of their twin: the keypad's + and - by '+'
// and '-', the Pause key by 'p'.
UserRequest requestForKey(char key);

// Whether a held key that repeats asks again: only Space and the pace keys do, so
// that holding N or P does not skip demonstrations or flicker the freeze.
bool repeatsWhenHeld(UserRequest request);

// The count length after + (LongerCounts) or - (ShorterCounts): doubled or halved,
// doubling stopping at 1 s and halving at 1 ns, and never moving a length the other
// way than asked. So 0 ns (no waiting) becomes 1 ns on + and stays 0 on -, and a
// length above 1 s is only ever halved.
std::chrono::nanoseconds changedCountLength(std::chrono::nanoseconds length, UserRequest request);

// The longest and shortest count length the pace keys reach.
inline constexpr std::chrono::nanoseconds kShortestPacedCount{1};
inline constexpr std::chrono::nanoseconds kLongestPacedCount = std::chrono::seconds(1);

// What the user's requests left the show in, for a display to show beside the
// picture (window title, terminal's last line, page hint).
struct ShowStatus {
  bool frozen = false;
  // Set for a second after + or -: the count length that now applies.
  std::optional<std::chrono::nanoseconds> newCountLength;
  friend bool operator==(const ShowStatus&, const ShowStatus&) = default;
};

// How long a new count length stays shown.
inline constexpr std::chrono::seconds kCountLengthShownFor{1};

// The status in words, such as "frozen (P goes on)" or "a count now lasts 2000 ns";
// empty when there is nothing to say.
std::string statusText(const ShowStatus& status);

// The words for a new count length, also written on standard error.
std::string countLengthLine(std::chrono::nanoseconds length);

// Whether `after` shows a count length that `before` did not: the moment to write
// it on standard error.
bool bringsNewCountLength(const ShowStatus& before, const ShowStatus& after);

// Requests that arrived together (several keys read at once), handed out one at a
// time in the order they came.
class RequestQueue {
 public:
  void push(UserRequest request) {
    if (request != UserRequest::None) pending_.push_back(request);
  }
  // The oldest request, or None.
  UserRequest take() {
    if (pending_.empty()) return UserRequest::None;
    const UserRequest request = pending_.front();
    pending_.pop_front();
    return request;
  }
  bool empty() const { return pending_.empty(); }

 private:
  std::deque<UserRequest> pending_;
};

}  // namespace mg
