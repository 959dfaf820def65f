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

//
// Beside the named requests there is one per demonstration, "show demonstration k"
// (requestForDemo), for a display that lets the user choose one. Previous, restart,
// Home and that choice are all one jump (jumpTarget): a jump back plays the show
// again from the start with the same clock, unseen up to the target, so every
// number comes out as in the whole show.
enum class UserRequest : int {
  None,
  EndPause,      // Space: the pause under way ends now
  SkipDemo,      // N, Right arrow: the rest of the demonstration runs without waiting
  Quit,          // Q, Escape, closing the window: end the program
  Faster,        // + (also =): a count lasts half as long, from the next pause on
  Slower,        // -: a count lasts twice as long, from the next pause on
  ToggleFreeze,  // P, the Pause key: freeze the show where it is, or go on again
  PreviousDemo,  // Left arrow, B: the demonstration before this one (this one on the first)
  RestartDemo,   // R: this demonstration again from its start
  RestartShow,   // Home: the show again from its first demonstration
};

// The request "show demonstration `number`" (from 1; jumpTarget keeps it within
// the demonstrations the show plays).
UserRequest requestForDemo(int number);

// The demonstration a request for one names, or nothing for every other request.
std::optional<int> requestedDemo(UserRequest request);

// Where a jump goes, for the jump requests (PreviousDemo, RestartDemo, RestartShow,
// requestForDemo) while demonstration `current` is under way and the show plays
// `first` to `last`: the demonstration to show next, kept within first..last.
// Nothing for every other request. SkipDemo is not a jump: N lets the rest of the
// demonstration run, unseen, into the next.
std::optional<int> jumpTarget(UserRequest request, int current, int first, int last);

// The request of the key that types `key`: ' ', 'q' / 'Q', 'n' / 'N', 'p' / 'P',
// 'b' / 'B', 'r' / 'R', '+', '=', '-', and '\x1b' for Escape. None for every other
// key. Keys that type no character are named by the character of their twin: the
// keypad's + and - by '+' and '-', the Pause key by 'p'; the arrows and Home by
// requestForMoveKey.
UserRequest requestForKey(char key);

// The keys that move in the show and type no character.
enum class MoveKey { Right, Left, Home };
UserRequest requestForMoveKey(MoveKey key);

// Whether a held key that repeats asks again: only Space and the pace keys do, so
// that holding N, P or an arrow does not skip demonstrations or flicker the freeze.
bool repeatsWhenHeld(UserRequest request);

// The count length after - (Slower) or + (Faster): doubled or halved, doubling
// stopping at 1 s and halving at 1 ns, and never moving a length the other way than
// asked. So 0 ns (no waiting) becomes 1 ns on - and stays 0 on +, and a length
// above 1 s is only ever halved.
std::chrono::nanoseconds changedCountLength(std::chrono::nanoseconds length, UserRequest request);

// The length of one pause count when the command line does not choose one: speed 1×.
inline constexpr std::chrono::nanoseconds kDefaultCountLength{1000};

// The longest and shortest count length the pace keys reach.
inline constexpr std::chrono::nanoseconds kShortestPacedCount{1};
inline constexpr std::chrono::nanoseconds kLongestPacedCount = std::chrono::seconds(1);

// What the user's requests left the show in, for a display to show beside the
// picture (window title, terminal's last line, page hint).
struct ShowStatus {
  // The demonstration on the screen, from 1; 0 before the first is shown.
  int demo = 0;
  bool frozen = false;
  // Set for a second after + or -: the count length that now applies.
  std::optional<std::chrono::nanoseconds> newCountLength;
  friend bool operator==(const ShowStatus&, const ShowStatus&) = default;
};

// How long a new count length stays shown.
inline constexpr std::chrono::seconds kCountLengthShownFor{1};

// The status in words, such as "frozen (P goes on)" or "speed 2×"; empty when
// there is nothing to say.
std::string statusText(const ShowStatus& status);

// The pace of a count length as a factor of the default 1000 ns, faster above 1:
// a factor of 1 or more (once rounded) as a number, "speed 1×", "speed 2×", "speed 16.13×"
// (62 ns), and a smaller one as one over a number, "speed 1/16×", "speed 1/3×"
// (3000 ns), "speed 1/1.5×", with ½, ¼ and ⅛ for the common fractions; numbers to at
// most two decimals. "speed ∞×" for 0 ns (no waiting). Also written on standard
// error.
std::string speedText(std::chrono::nanoseconds length);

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
