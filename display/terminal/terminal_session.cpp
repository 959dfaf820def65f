#include "display/terminal/terminal_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace mg {

namespace {

constexpr std::string_view kTakeOver =
    "\x1b[?1049h"  // alternate screen, the user's screen and cursor saved
    "\x1b[?25l"    // cursor hidden
    "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view kGiveBack =
    "\x1b[0m"       // default colours
    "\x1b[?25h"     // cursor shown
    "\x1b[?1049l";  // the user's screen and cursor back

// Signals that end the program. One the program catches itself (Ctrl+C and
// SIGTERM stop the show at its next pause) is left to it: it wakes the sleep, the
// show stops and the display is closed on the way out. One that would kill the
// program outright gets a handler that gives the terminal back first, then exits
// with 128 + the signal's number, as a shell reports a program it killed.
constexpr std::array<int, 4> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What a signal handler needs to give the terminal back; set before the handlers
// are installed and left alone while they are.
struct HeldTerminal {
  volatile sig_atomic_t held = 0;
  volatile sig_atomic_t resized = 0;
  int fd = -1;
  termios original{};
  std::array<bool, kEndingSignals.size()> handled{};  // the handler below is installed
  std::array<struct sigaction, kEndingSignals.size()> previousEnding{};
  struct sigaction previousResize {};
  sigset_t previousMask{};  // the program's signal mask before the terminal was taken
  sigset_t runningMask{};   // while the show runs: none of the signals below come in
  sigset_t waitMask{};      // while it sleeps: they do
};

HeldTerminal heldTerminal;

// The signals taken in only while the display sleeps, so that each one wakes the
// sleep and none slips in between a check and the sleep, nor into the middle of an
// escape sequence being written.
sigset_t sleepOnlySignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGWINCH);
  return set;
}

// `mask` with the sleep-only signals added to it (`add`) or taken out of it.
sigset_t withSleepOnlySignals(sigset_t mask, bool add) {
  const sigset_t signals = sleepOnlySignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&signals, signal) != 1) continue;
    if (add) {
      sigaddset(&mask, signal);
    } else {
      sigdelset(&mask, signal);
    }
  }
  return mask;
}

// Async-signal-safe: write() and tcsetattr() only.
void giveBackFromHandler() {
  if (heldTerminal.held == 0) return;
  heldTerminal.held = 0;
  std::size_t done = 0;
  while (done < kGiveBack.size()) {
    const ssize_t n = ::write(heldTerminal.fd, kGiveBack.data() + done, kGiveBack.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  tcsetattr(heldTerminal.fd, TCSADRAIN, &heldTerminal.original);
}

extern "C" void onEndingSignal(int signal) {
  giveBackFromHandler();
  _exit(128 + signal);
}

extern "C" void onResize(int) { heldTerminal.resized = 1; }

termios keysWithoutEchoOrWaiting(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  // Ctrl+Z would stop the program with the terminal still taken over; Ctrl+C and
  // Ctrl+\ keep working and give it back.
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  return mode;
}

void installHandlers() {
  struct sigaction ending {};
  ending.sa_handler = onEndingSignal;
  sigfillset(&ending.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], nullptr, &heldTerminal.previousEnding[i]);
    heldTerminal.handled[i] = heldTerminal.previousEnding[i].sa_handler == SIG_DFL;
    if (heldTerminal.handled[i]) sigaction(kEndingSignals[i], &ending, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = onResize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &heldTerminal.previousResize);
}

void removeHandlers() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (heldTerminal.handled[i]) {
      sigaction(kEndingSignals[i], &heldTerminal.previousEnding[i], nullptr);
    }
  }
  sigaction(SIGWINCH, &heldTerminal.previousResize, nullptr);
}

void writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the terminal has gone; nothing more can be shown
    }
  }
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::take(int outFd, int inFd, std::string& whyNot) {
  if (!isatty(outFd)) {
    whyNot = "standard output is not a terminal";
    return nullptr;
  }
  if (heldTerminal.held != 0) {
    whyNot = "the terminal is already in use";
    return nullptr;
  }
  termios original{};
  if (tcgetattr(outFd, &original) != 0) {
    whyNot = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<TerminalSession> session(new TerminalSession(outFd, isatty(inFd) ? inFd : -1));
  sigprocmask(SIG_SETMASK, nullptr, &heldTerminal.previousMask);
  heldTerminal.runningMask = withSleepOnlySignals(heldTerminal.previousMask, true);
  heldTerminal.waitMask = withSleepOnlySignals(heldTerminal.previousMask, false);
  sigprocmask(SIG_SETMASK, &heldTerminal.runningMask, nullptr);
  heldTerminal.fd = outFd;
  heldTerminal.original = original;
  heldTerminal.resized = 0;
  installHandlers();
  const termios raw = keysWithoutEchoOrWaiting(original);
  tcsetattr(outFd, TCSADRAIN, &raw);
  heldTerminal.held = 1;
  writeAll(outFd, kTakeOver);
  return session;
}

TerminalSession::~TerminalSession() { restore(); }

void TerminalSession::restore() {
  if (restored_) return;
  restored_ = true;
  sigprocmask(SIG_SETMASK, &heldTerminal.runningMask, nullptr);
  if (heldTerminal.held != 0) {
    heldTerminal.held = 0;
    writeAll(outFd_, kGiveBack);
    tcsetattr(outFd_, TCSADRAIN, &heldTerminal.original);
  }
  removeHandlers();
  // A signal that came in meanwhile now takes its course, the terminal given back.
  sigprocmask(SIG_SETMASK, &heldTerminal.previousMask, nullptr);
}

TerminalSize TerminalSession::size() const {
  winsize ws{};
  TerminalSize size;
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
  }
  return size;
}

bool TerminalSession::takeResized() {
  if (heldTerminal.resized == 0) return false;
  heldTerminal.resized = 0;
  return true;
}

void TerminalSession::write(std::string_view bytes) {
  if (restored_ || bytes.empty()) return;
  writeAll(outFd_, bytes);
}

namespace {

// Sleeps in ppoll() for `keys` (none when null) until `timeout`, with the
// sleep-only signals let in. Returns whether `keys` has news.
bool sleepFor(pollfd* keys, std::chrono::nanoseconds timeout) {
  const long long ns = std::max<long long>(timeout.count(), 0);
  const timespec span{static_cast<time_t>(ns / 1'000'000'000),
                      static_cast<long>(ns % 1'000'000'000)};
  const int ready = ppoll(keys, keys != nullptr ? 1 : 0, &span, &heldTerminal.waitMask);
  return ready > 0 && keys != nullptr;
}

}  // namespace

bool TerminalSession::waitForKeys(std::chrono::nanoseconds timeout) {
  pollfd keys{inFd_, POLLIN, 0};
  if (!sleepFor(inFd_ >= 0 ? &keys : nullptr, timeout)) return false;
  if ((keys.revents & POLLIN) != 0) return true;
  inFd_ = -1;  // hung up: no more keys will come
  return false;
}

void TerminalSession::sleep(std::chrono::nanoseconds span) { sleepFor(nullptr, span); }

std::string TerminalSession::readKeys() {
  std::string keys;
  if (inFd_ < 0) return keys;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(inFd_, buffer, sizeof buffer);
    if (n > 0) {
      keys.append(buffer, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof buffer) break;
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  return keys;
}

void TerminalSession::discardKeys() {
  if (inFd_ >= 0) tcflush(inFd_, TCIFLUSH);
}

}  // namespace mg
