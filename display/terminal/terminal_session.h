// Holding a terminal for the length of the show: keys without echo and without
// waiting, the alternate screen, no cursor; and giving it back exactly as it was,
// whichever way the program ends: Ctrl+C, SIGTERM, a hangup, Ctrl+\, any signal
// that ends a program, and a fault of the program itself included. Ctrl+Z gives it
// back for the time the program is suspended, and `fg` takes it again.
//
// While the terminal is held, resizes and the signals that end or suspend the
// program are taken in only while the display waits: in waitForKeys(), sleep(), or
// write() when the terminal takes no more. The display waits in every pause, so
// they are answered within a pause, and a stalled terminal (a frozen remote login)
// cannot keep a stop signal out.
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
  // more than once. A terminal that takes nothing for a second is given back its
  // modes only.
  void restore();

  // The terminal's size, at most kMostCells each way: more than anyone can see, and
  // a terminal that claims 65535 × 65535 would have the picture take gigabytes.
  TerminalSize size() const;
  static constexpr int kMostCells = 1000;
  // Whether the terminal must be drawn anew from a blank screen since the last
  // call: it was resized, or taken again after the program was suspended.
  bool takeResized();
  // Whether the program was suspended (Ctrl+Z, SIGSTOP) and has been resumed since
  // the last call.
  bool takeResumed();
  bool hasKeyboard() const { return inFd_ >= 0; }

  // Writes `bytes`; a signal arriving meanwhile waits until they are out, so the
  // terminal is never given back in the middle of an escape sequence. When the
  // terminal takes no more, waits for it with the signals let in, and gives up when
  // one comes: then returns false, and the terminal needs drawing anew.
  bool write(std::string_view bytes);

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
  // Suspends and resumes the program when asked to, at a moment when no bytes are
  // half written.
  void followJobControl();

  int outFd_;
  int inFd_;  // -1 without a keyboard
  bool restored_ = false;
};

}  // namespace mg
