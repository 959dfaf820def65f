#include "display/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "frame/stop_signals.h"

namespace mg {

namespace {

constexpr std::string_view kAlternateScreen = "\x1b[?1049h";  // the user's screen saved
constexpr std::string_view kBlankScreen =
    "\x1b[?25l"  // cursor hidden
    "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view kGiveBack =
    "\x1b[0m"       // default colours
    "\x1b[?25h"     // cursor shown
    "\x1b[?1049l";  // the user's screen and cursor back

// How long the terminal may take to accept the few bytes that take it over or give
// it back: a stalled terminal keeps the program no longer than this.
constexpr long kPatienceNs = 1'000'000'000;

// The signals that end the program are stopSignals(). One the program catches
// itself (the show stops at its next pause) is left to it: it wakes the wait, the
// show stops and the display is closed on the way out. One that would end the
// program outright gets a handler that gives the terminal back first, then exits
// with 128 + the signal's number, as a shell reports a program it killed. The
// faults of the program itself (faultSignals()) give the terminal back, then take
// their course (a core dump where the system keeps them).

// Whether `signal` waits for the display to wait: a fault never does, as the system
// ends a program whose fault it cannot deliver.
bool waitsForTheDisplay(int signal) { return !isFaultSignal(signal); }

// What a signal handler needs to give the terminal back; set before the handlers
// are installed and left alone while they are.
struct HeldTerminal {
  volatile sig_atomic_t held = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t suspendAsked = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t resumed = 0;
  int fd = -1;       // the terminal, for its modes
  int writeFd = -1;  // where the picture goes; never blocks unless it is `fd`
  bool ownWriteFd = false;
  termios original{};
  std::array<bool, NSIG> handled{};  // by signal number: a handler below is installed
  std::array<struct sigaction, NSIG> previous{};
  struct sigaction previousResize {};
  struct sigaction previousSuspend {};
  struct sigaction previousContinue {};
  bool suspendHandled = false;
  sigset_t previousMask{};  // the program's signal mask before the terminal was taken
  sigset_t runningMask{};   // while the show runs: none of the signals below come in
  sigset_t waitMask{};      // while it waits: they do
};

HeldTerminal heldTerminal;

// The signals taken in only while the display waits, so that each one wakes the
// wait and none slips in between a check and the wait, nor into the middle of an
// escape sequence being written.
sigset_t waitOnlySignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : stopSignals())
    if (waitsForTheDisplay(signal)) sigaddset(&set, signal);
  for (int signal : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&set, signal);
  return set;
}

// `mask` with the wait-only signals added to it (`add`) or taken out of it.
sigset_t withWaitOnlySignals(sigset_t mask, bool add) {
  const sigset_t signals = waitOnlySignals();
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

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

enum class Patience {
  // Waits for the terminal with the wait-only signals let in; gives up when one
  // comes in.
  UntilASignal,
  // Waits at most kPatienceNs, signals left as they are. Async-signal-safe.
  Brief,
};

// Writes `bytes` to the held terminal; returns whether all of them went out.
bool writeAll(std::string_view bytes, Patience patience) {
  const bool blocking = !heldTerminal.ownWriteFd;
  const long long giveUp = monotonicNs() + kPatienceNs;
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (blocking && patience == Patience::Brief) {
      // Only what the terminal says it takes: a write must not block here.
      pollfd out{heldTerminal.writeFd, POLLOUT, 0};
      const long long left = giveUp - monotonicNs();
      if (left <= 0 || poll(&out, 1, static_cast<int>(left / 1'000'000) + 1) <= 0) return false;
    }
    // A terminal written without a description of its own blocks: let the signals in
    // while it does, so that a stalled one cannot hold them off.
    const bool letSignalsIn = blocking && patience == Patience::UntilASignal;
    if (letSignalsIn) sigprocmask(SIG_SETMASK, &heldTerminal.waitMask, nullptr);
    const ssize_t n = ::write(heldTerminal.writeFd, bytes.data() + done, bytes.size() - done);
    const int error = errno;
    if (letSignalsIn) sigprocmask(SIG_SETMASK, &heldTerminal.runningMask, nullptr);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      if (letSignalsIn && done < bytes.size()) return false;  // a signal cut the write short
      continue;
    }
    if (n < 0 && error == EINTR) {
      if (patience == Patience::UntilASignal) return false;
      continue;
    }
    if (!(n < 0 && (error == EAGAIN || error == EWOULDBLOCK))) return false;  // gone
    pollfd out{heldTerminal.writeFd, POLLOUT, 0};
    if (patience == Patience::Brief) {
      const long long left = giveUp - monotonicNs();
      if (left <= 0 || poll(&out, 1, static_cast<int>(left / 1'000'000) + 1) < 0) return false;
    } else if (ppoll(&out, 1, nullptr, &heldTerminal.waitMask) < 0 && errno == EINTR) {
      return false;
    }
  }
  return true;
}

termios keysWithoutEchoOrWaiting(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Only input modes change, so setting them never waits for output to drain: a
// stalled terminal cannot hold the program here.
void applyModes(const termios& mode) { tcsetattr(heldTerminal.fd, TCSANOW, &mode); }

// Async-signal-safe: write(), poll() and tcsetattr() only.
void giveBack() {
  if (heldTerminal.held == 0) return;
  heldTerminal.held = 0;
  writeAll(kGiveBack, Patience::Brief);
  applyModes(heldTerminal.original);
}

void takeAgain(bool fromBlank) {
  applyModes(keysWithoutEchoOrWaiting(heldTerminal.original));
  heldTerminal.held = 1;
  if (fromBlank) writeAll(kAlternateScreen, Patience::Brief);
  writeAll(kBlankScreen, Patience::Brief);
  heldTerminal.resized = 1;  // everything is drawn anew
  heldTerminal.resumed = 1;
}

extern "C" void onEndingSignal(int signal) {
  giveBack();
  _exit(128 + signal);
}

// A fault that another process sent (SIGTRAP, SIGSYS) goes to the program's own
// handler, which stops the show.
extern "C" void onFaultSignal(int signal, siginfo_t* info, void* context) {
  const struct sigaction& previous = heldTerminal.previous[static_cast<std::size_t>(signal)];
  const bool previousIsAFunction = previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
  if (sentByAProcess(*info) && previousIsAFunction) {
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
      previous.sa_sigaction(signal, info, context);
    } else {
      previous.sa_handler(signal);
    }
    return;
  }
  giveBack();
  // Once this returns, the fault happens again, or the signal raised here arrives,
  // with its default action.
  restoreDefaultAction(signal);
  raise(signal);
}

extern "C" void onResize(int) { heldTerminal.resized = 1; }
extern "C" void onSuspend(int) { heldTerminal.suspendAsked = 1; }
extern "C" void onContinue(int) { heldTerminal.continued = 1; }

void install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, previous);
}

void installFaultHandler(int signal) {
  struct sigaction action {};
  action.sa_sigaction = onFaultSignal;
  action.sa_flags = SA_SIGINFO;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// A fault that stops the show when another process sends it (SIGTRAP, SIGSYS).
bool stopsWhenSent(int signal) {
  return isFaultSignal(signal) && std::ranges::find(stopSignals(), signal) != stopSignals().end();
}

// Ignored signals stay ignored, and those the program handles stay its own; but the
// program's handler of a fault that stops the show when sent is wrapped, so that a
// real fault gives the terminal back.
void installHandler(int signal) {
  auto& previous = heldTerminal.previous[static_cast<std::size_t>(signal)];
  sigaction(signal, nullptr, &previous);
  const bool byDefault = previous.sa_handler == SIG_DFL;
  const bool programs = !byDefault && previous.sa_handler != SIG_IGN;
  bool& handled = heldTerminal.handled[static_cast<std::size_t>(signal)];
  handled = byDefault || (programs && stopsWhenSent(signal));
  if (!handled) return;
  if (isFaultSignal(signal)) {
    installFaultHandler(signal);
  } else {
    install(signal, onEndingSignal, nullptr);
  }
}

void installHandlers() {
  heldTerminal.handled = {};
  for (int signal : stopSignals())
    if (!isFaultSignal(signal)) installHandler(signal);
  for (int signal : faultSignals()) installHandler(signal);
  install(SIGWINCH, onResize, &heldTerminal.previousResize);
  sigaction(SIGTSTP, nullptr, &heldTerminal.previousSuspend);
  heldTerminal.suspendHandled = heldTerminal.previousSuspend.sa_handler == SIG_DFL;
  if (heldTerminal.suspendHandled) install(SIGTSTP, onSuspend, nullptr);
  install(SIGCONT, onContinue, &heldTerminal.previousContinue);
}

void removeHandlers() {
  for (int signal = 1; signal < NSIG; ++signal) {
    const auto i = static_cast<std::size_t>(signal);
    if (heldTerminal.handled[i]) sigaction(signal, &heldTerminal.previous[i], nullptr);
  }
  sigaction(SIGWINCH, &heldTerminal.previousResize, nullptr);
  if (heldTerminal.suspendHandled) sigaction(SIGTSTP, &heldTerminal.previousSuspend, nullptr);
  sigaction(SIGCONT, &heldTerminal.previousContinue, nullptr);
}

// A description of the terminal of its own, whose writes never block, so that a
// stalled terminal is waited for with the signals let in. Setting O_NONBLOCK on the
// descriptor the program was given would change it for the shell too.
int openWriteDescriptor(int fd) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  return ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Stops the program as Ctrl+Z would have, the terminal given back meanwhile, and
// takes it again when the program is resumed.
void suspend() {
  giveBack();
  restoreDefaultAction(SIGTSTP);
  sigset_t suspendSignal;
  sigemptyset(&suspendSignal);
  sigaddset(&suspendSignal, SIGTSTP);
  raise(SIGTSTP);
  // The program stops here (the kernel drops the signal instead when no shell is
  // left to resume it), and goes on when resumed.
  sigprocmask(SIG_UNBLOCK, &suspendSignal, nullptr);
  sigprocmask(SIG_BLOCK, &suspendSignal, nullptr);
  install(SIGTSTP, onSuspend, nullptr);
  // The resumption is answered here: its SIGCONT, still pending, is dropped.
  sigset_t continueSignal;
  sigemptyset(&continueSignal);
  sigaddset(&continueSignal, SIGCONT);
  const timespec none{};
  while (sigtimedwait(&continueSignal, nullptr, &none) == SIGCONT) {
  }
  heldTerminal.continued = 0;
  // The modes the shell left while the program was stopped are the ones to give back.
  termios now{};
  if (tcgetattr(heldTerminal.fd, &now) == 0) heldTerminal.original = now;
  takeAgain(true);
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::take(int outFd, int inFd, std::string& whyNot) {
  if (!isatty(outFd)) {
    whyNot = "standard output is not a terminal";
    return nullptr;
  }
  if (heldTerminal.fd >= 0) {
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
  heldTerminal.runningMask = withWaitOnlySignals(heldTerminal.previousMask, true);
  heldTerminal.waitMask = withWaitOnlySignals(heldTerminal.previousMask, false);
  sigprocmask(SIG_SETMASK, &heldTerminal.runningMask, nullptr);
  heldTerminal.fd = outFd;
  heldTerminal.writeFd = openWriteDescriptor(outFd);
  heldTerminal.ownWriteFd = heldTerminal.writeFd >= 0;
  if (!heldTerminal.ownWriteFd) heldTerminal.writeFd = outFd;
  heldTerminal.original = original;
  heldTerminal.suspendAsked = 0;
  heldTerminal.continued = 0;
  installHandlers();
  takeAgain(true);
  heldTerminal.resized = 0;
  heldTerminal.resumed = 0;
  return session;
}

TerminalSession::~TerminalSession() { restore(); }

void TerminalSession::restore() {
  if (restored_) return;
  restored_ = true;
  sigprocmask(SIG_SETMASK, &heldTerminal.runningMask, nullptr);
  giveBack();
  removeHandlers();
  if (heldTerminal.ownWriteFd) ::close(heldTerminal.writeFd);
  heldTerminal.fd = -1;
  heldTerminal.writeFd = -1;
  heldTerminal.ownWriteFd = false;
  // A signal that came in meanwhile now takes its course, the terminal given back.
  sigprocmask(SIG_SETMASK, &heldTerminal.previousMask, nullptr);
}

TerminalSize TerminalSession::size() const {
  winsize ws{};
  TerminalSize size;
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.columns = std::min<int>(ws.ws_col, kMostCells);
    size.rows = std::min<int>(ws.ws_row, kMostCells);
  }
  return size;
}

bool TerminalSession::takeResized() {
  if (heldTerminal.resized == 0) return false;
  heldTerminal.resized = 0;
  return true;
}

bool TerminalSession::takeResumed() {
  if (heldTerminal.resumed == 0) return false;
  heldTerminal.resumed = 0;
  return true;
}

bool TerminalSession::write(std::string_view bytes) {
  if (restored_ || bytes.empty()) return true;
  return writeAll(bytes, Patience::UntilASignal);
}

void TerminalSession::followJobControl() {
  if (restored_) return;
  if (heldTerminal.suspendAsked != 0) {
    heldTerminal.suspendAsked = 0;
    suspend();
  }
  if (heldTerminal.continued != 0) {
    // Stopped without a word (SIGSTOP): the shell may have set its own modes and
    // written over the picture.
    heldTerminal.continued = 0;
    takeAgain(false);
  }
}

namespace {

// Sleeps in ppoll() for `keys` (none when null) until `timeout`, with the
// wait-only signals let in. Returns whether `keys` has news.
bool sleepFor(pollfd* keys, std::chrono::nanoseconds timeout) {
  const long long ns = std::max<long long>(timeout.count(), 0);
  const timespec span{static_cast<time_t>(ns / 1'000'000'000),
                      static_cast<long>(ns % 1'000'000'000)};
  const int ready = ppoll(keys, keys != nullptr ? 1 : 0, &span, &heldTerminal.waitMask);
  return ready > 0 && keys != nullptr;
}

}  // namespace

bool TerminalSession::waitForKeys(std::chrono::nanoseconds timeout) {
  followJobControl();
  pollfd keys{inFd_, POLLIN, 0};
  const bool news = sleepFor(inFd_ >= 0 ? &keys : nullptr, timeout);
  followJobControl();
  if (!news) return false;
  if ((keys.revents & POLLIN) != 0) return true;
  inFd_ = -1;  // hung up: no more keys will come
  return false;
}

void TerminalSession::sleep(std::chrono::nanoseconds span) {
  followJobControl();
  sleepFor(nullptr, span);
  followJobControl();
}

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
