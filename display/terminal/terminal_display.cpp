#include "display/terminal/terminal_display.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "display/terminal/cell_picture.h"
#include "display/terminal/terminal_display_on.h"
#include "display/terminal/terminal_keys.h"
#include "display/terminal/terminal_session.h"
#include "frame/stop_signals.h"

namespace mg {

namespace {

using namespace std::chrono_literals;

// The terminal is redrawn at most this often, and only when the screen changed.
constexpr std::chrono::nanoseconds kFrameInterval = 1'000'000'000ns / 30;
// When pauses come faster than they can be slept, the keys are still looked at
// this often.
constexpr std::chrono::milliseconds kKeyCheckInterval{10};
// The longest sleep: a signal taken by another thread (a library's, say) still
// ends a long hold within this.
constexpr std::chrono::milliseconds kLongestSleep{100};
// Before a fault's key is awaited: keys typed while the show ran are not the answer.
constexpr std::chrono::milliseconds kFaultKeyDelay{500};

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(const Screen& screen, std::unique_ptr<TerminalSession> session, ColourDepth depth,
                  CharacterSet characters)
      : screen_(screen), session_(std::move(session)), composer_(characters), encoder_(depth) {
    refit();
  }
  ~TerminalDisplay() override { close(); }

  void waitUntil(ShowClock::time_point deadline, Pacer& pacer) override;
  void showFault(bool prompt) override;
  void close() override { session_->restore(); }

 private:
  bool changed() const { return redrawAll_ || screen_.generation() != shownGeneration_; }
  void refit();
  void takeResize();
  void draw(ShowClock::time_point now);
  void answerKeys(Pacer& pacer);
  void redrawOnResize();

  const Screen& screen_;
  std::unique_ptr<TerminalSession> session_;
  CellComposer composer_;
  CellEncoder encoder_;
  CellGrid shown_;  // what the terminal shows
  CellGrid next_;
  std::string bytes_;
  bool redrawAll_ = true;
  std::uint64_t shownGeneration_ = 0;
  ShowClock::time_point nextFrame_{};
  ShowClock::time_point lastKeyCheck_{};
};

void TerminalDisplay::refit() {
  const TerminalSize size = session_->size();
  shown_.resize(size.columns, size.rows);
  next_.resize(size.columns, size.rows);
  redrawAll_ = true;
}

void TerminalDisplay::takeResize() {
  if (session_->takeResized()) refit();
}

void TerminalDisplay::draw(ShowClock::time_point now) {
  const std::uint64_t generation = screen_.generation();
  composer_.compose(viewOf(screen_), next_);
  bytes_.clear();
  encoder_.encode(shown_, next_, redrawAll_, bytes_);
  const bool complete = session_->write(bytes_);
  std::swap(shown_, next_);
  // Cut short by a signal: what the terminal shows is not known.
  redrawAll_ = !complete;
  shownGeneration_ = generation;
  nextFrame_ = now + kFrameInterval;
}

void TerminalDisplay::answerKeys(Pacer& pacer) {
  for (KeyCommand command : decodeKeys(session_->readKeys())) {
    switch (command) {
      case KeyCommand::Quit:
        pacer.quit();
        break;
      case KeyCommand::EndPause:
        pacer.endCurrentPause();
        break;
      case KeyCommand::SkipDemo:
        pacer.skipToNextDemo();
        break;
      case KeyCommand::LongerCount:
      case KeyCommand::ShorterCount:
        pacer.setCountLength(
            changedCountLength(pacer.countLength(), command == KeyCommand::LongerCount));
        break;
    }
  }
}

void TerminalDisplay::waitUntil(ShowClock::time_point deadline, Pacer& pacer) {
  for (;;) {
    takeResize();
    ShowClock::time_point now = ShowClock::now();
    if (changed() && now >= nextFrame_) {
      draw(now);
      now = ShowClock::now();
    }
    if (now >= deadline) {
      // Behind time: no sleep, but keys are still answered now and then.
      if (now - lastKeyCheck_ >= kKeyCheckInterval) {
        lastKeyCheck_ = now;
        if (session_->waitForKeys(0ns)) answerKeys(pacer);
      }
      return;
    }
    ShowClock::time_point wake = std::min(deadline, now + kLongestSleep);
    if (changed()) wake = std::min(wake, nextFrame_);
    lastKeyCheck_ = now;
    if (session_->waitForKeys(wake - now)) answerKeys(pacer);
    // Back from a suspension: time the show from now rather than hurry to catch up.
    if (session_->takeResumed()) pacer.endCurrentPause();
    if (pacer.pauseEnding()) return;
  }
}

void TerminalDisplay::redrawOnResize() {
  if (!session_->takeResized()) return;
  refit();
  draw(ShowClock::now());
}

void TerminalDisplay::showFault(bool prompt) {
  draw(ShowClock::now());
  if (!prompt || !session_->hasKeyboard()) return;
  const ShowClock::time_point end = ShowClock::now() + kFaultKeyDelay;
  for (ShowClock::time_point now = ShowClock::now(); now < end; now = ShowClock::now()) {
    session_->sleep(end - now);
    if (pendingStopSignal() != 0) return;
    redrawOnResize();
  }
  session_->discardKeys();
  while (session_->hasKeyboard()) {
    if (session_->waitForKeys(kLongestSleep) && !session_->readKeys().empty()) return;
    if (pendingStopSignal() != 0) return;  // Ctrl+C answers the prompt too
    redrawOnResize();
  }
}

}  // namespace

std::unique_ptr<Display> openTerminalDisplayOn(const Screen& screen, int outFd, int inFd,
                                               ColourDepth depth, std::string& whyNot,
                                               CharacterSet characters) {
  std::unique_ptr<TerminalSession> session = TerminalSession::take(outFd, inFd, whyNot);
  if (!session) return nullptr;
  return std::make_unique<TerminalDisplay>(screen, std::move(session), depth, characters);
}

CharacterSet characterSetOfLocale() {
  // The character set of the locale the user chose, read without making it the
  // program's: the program's own texts never depend on a locale.
  if (locale_t chosen = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    const char* codeset = nl_langinfo_l(CODESET, chosen);
    const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    freelocale(chosen);
    return utf8 ? CharacterSet::Unicode : CharacterSet::Ascii;
  }
  // A locale named but not installed: its name still says what the terminal expects.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name == nullptr || *name == '\0') continue;
    return strcasestr(name, "UTF-8") != nullptr || strcasestr(name, "UTF8") != nullptr
               ? CharacterSet::Unicode
               : CharacterSet::Ascii;
  }
  return CharacterSet::Ascii;
}

std::unique_ptr<Display> openTerminalDisplay(const Screen& screen, std::string& whyNot) {
  const char* term = std::getenv("TERM");
  if (isatty(STDOUT_FILENO) && term != nullptr && std::strcmp(term, "dumb") == 0) {
    whyNot = "the terminal cannot move its cursor (TERM=dumb)";
    return nullptr;
  }
  return openTerminalDisplayOn(screen, STDOUT_FILENO, STDIN_FILENO,
                               colourDepthFor(std::getenv("COLORTERM")), whyNot,
                               characterSetOfLocale());
}

}  // namespace mg
