// Holding a terminal for the length of the show: keys without echo and without
// waiting, the alternate screen, no cursor; and giving it back exactly as it was,
// whichever way the program ends, Ctrl+C and SIGTERM included.
//
// While the terminal is held, resizes and the signals that end the program are
// taken in only while the display sleeps in waitForKeys() or sleep(); the display
// sleeps in every pause, so they are answered within a pause.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace mg {

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

class TerminalSession {
 public:
  // Takes over the terminal on `outFd`, reading keys from `inFd` when that is a
  // terminal. Returns null, and says why in `whyNot`, when `outFd` is no terminal
  // or another session holds one. Only one session can be open at a time: the
  // signal handlers that give the terminal back are the process's.
  static std::unique_ptr<TerminalSession> take(int outFd, int inFd, std::string& whyNot);
  ~TerminalSession();

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Gives the terminal back: screen, cursor, modes and signal handlers. Safe to call
  // more than once.
  void restore();

  TerminalSize size() const;
  // Whether the terminal was resized since the last call.
  bool takeResized();
  bool hasKeyboard() const { return inFd_ >= 0; }

  // Writes all of `bytes`; a Ctrl+C arriving meanwhile waits until they are out,
  // so the terminal is never given back in the middle of an escape sequence.
  void write(std::string_view bytes);

  // Sleeps until a key arrives, a signal comes in or `timeout` passes. Returns
  // whether there are keys to read.
  bool waitForKeys(std::chrono::nanoseconds timeout);
  // Sleeps until `span` passes or a signal comes in, leaving keys alone.
  void sleep(std::chrono::nanoseconds span);
  // The bytes of the keys typed so far; empty when none.
  std::string readKeys();
  // Throws away keys typed but not yet read.
  void discardKeys();

 private:
  TerminalSession(int outFd, int inFd) : outFd_(outFd), inFd_(inFd) {}

  int outFd_;
  int inFd_;  // -1 without a keyboard
  bool restored_ = false;
};

}  // namespace mg
