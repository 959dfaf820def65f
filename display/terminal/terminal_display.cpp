#include "display/terminal/terminal_display.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "display/frame_pacing.h"
#include "display/terminal/cell_picture.h"
#include "display/terminal/terminal_display_on.h"
#include "display/terminal/terminal_keys.h"
#include "display/terminal/terminal_session.h"
#include "frame/stop_signals.h"

namespace mg {

namespace {

using namespace std::chrono_literals;

// The longest sleep: a signal taken by another thread (a library's, say) still
// ends a long hold within this.
constexpr std::chrono::milliseconds kLongestSleep{100};
// Before a fault's key is awaited: keys typed while the show ran are not the answer.
constexpr std::chrono::milliseconds kFaultKeyDelay{500};
// The status line: dark letters on a light bar, readable over any picture.
constexpr Rgb kStatusInk{0, 0, 0};
constexpr Rgb kStatusPaper{0xAA, 0xAA, 0xAA};

class TerminalDisplay final : public Display, private WaitPort {
 public:
  TerminalDisplay(const Screen& screen, std::unique_ptr<TerminalSession> session, ColourDepth depth,
                  CharacterSet characters)
      : screen_(screen),
        session_(std::move(session)),
        composer_(characters),
        encoder_(depth),
        pacing_(kTerminalFrameInterval) {
    refit();
  }
  ~TerminalDisplay() override { close(); }

  UserRequest waitUntil(ShowClock::time_point deadline) override {
    return pacing_.waitUntil(deadline, *this);
  }
  void showStatus(const ShowStatus& status) override;
  void showFault(bool prompt) override;
  void close() override { session_->restore(); }

 private:
  // WaitPort
  ShowClock::time_point now() override { return ShowClock::now(); }
  void pollEvents() override { readKeys(0ns); }
  void waitForEvents(std::chrono::nanoseconds timeout) override {
    readKeys(std::min<std::chrono::nanoseconds>(timeout, kLongestSleep));
  }
  void sleep(std::chrono::nanoseconds timeout) override {
    session_->sleep(timeout);
    takeResize();
  }
  UserRequest takeRequest() override;
  std::uint64_t generation() override { return screen_.generation() + redraws_; }
  void present() override { draw(); }

  void readKeys(std::chrono::nanoseconds timeout);
  void refit();
  void takeResize();
  void draw();
  void drawStatusLine(CellGrid& grid) const;
  void redrawOnResize();

  const Screen& screen_;
  std::unique_ptr<TerminalSession> session_;
  CellComposer composer_;
  CellEncoder encoder_;
  FramePacing pacing_;
  RequestQueue requests_;
  std::string statusLine_;
  ShowStatus status_;
  CellGrid shown_;  // what the terminal shows
  CellGrid next_;
  std::string bytes_;
  bool redrawAll_ = true;
  // Bumped when the terminal needs drawing again although the screen did not change.
  std::uint64_t redraws_ = 0;
};

void TerminalDisplay::readKeys(std::chrono::nanoseconds timeout) {
  if (session_->waitForKeys(timeout)) {
    for (UserRequest request : decodeKeys(session_->readKeys())) requests_.push(request);
  }
  takeResize();
}

UserRequest TerminalDisplay::takeRequest() {
  // Back from a suspension (Ctrl+Z, then fg): time the show from now rather than
  // hurry to catch up. A frozen show stays frozen.
  if (session_->takeResumed() && !status_.frozen) return UserRequest::EndPause;
  return requests_.take();
}

void TerminalDisplay::refit() {
  const TerminalSize size = session_->size();
  shown_.resize(size.columns, size.rows);
  next_.resize(size.columns, size.rows);
  redrawAll_ = true;
  ++redraws_;
}

void TerminalDisplay::takeResize() {
  if (session_->takeResized()) refit();
}

void TerminalDisplay::draw() {
  composer_.compose(viewOf(screen_), next_);
  drawStatusLine(next_);
  bytes_.clear();
  encoder_.encode(shown_, next_, redrawAll_, bytes_);
  const bool complete = session_->write(bytes_);
  std::swap(shown_, next_);
  // Cut short by a signal: what the terminal shows is not known, so the next frame
  // draws it all.
  redrawAll_ = !complete;
  if (!complete) ++redraws_;
}

void TerminalDisplay::drawStatusLine(CellGrid& grid) const {
  if (statusLine_.empty() || grid.rows == 0) return;
  const std::string text = " " + statusLine_ + " ";
  const int row = grid.rows - 1;
  for (int column = 0; column < grid.columns && column < static_cast<int>(text.size()); ++column) {
    Cell& cell = grid.at(column, row);
    cell.kind = CellKind::Text;
    cell.ch = text[column];
    cell.upper = kStatusPaper;
    cell.lower = kStatusInk;
  }
}

void TerminalDisplay::showStatus(const ShowStatus& status) {
  // Standard error is mostly this very terminal: written there only when it is not.
  if (bringsNewCountLength(status_, status) && !::isatty(STDERR_FILENO))
    std::cerr << "mathgallery: " << speedText(*status.newCountLength) << "\n";
  status_ = status;
  statusLine_ = statusText(status);
  ++redraws_;  // shown with the next frame
}

void TerminalDisplay::redrawOnResize() {
  if (!session_->takeResized()) return;
  refit();
  draw();
}

void TerminalDisplay::showFault(bool prompt) {
  draw();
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
