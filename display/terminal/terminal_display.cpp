#include "display/terminal/terminal_display.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "display/frame_pacing.h"
#include "display/show_caption.h"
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
// The status line: dark letters on a light bar, readable over any picture.
constexpr Rgb kStatusInk{0, 0, 0};
constexpr Rgb kStatusPaper{0xAA, 0xAA, 0xAA};
// How long the last line names a new demonstration: it covers the picture's last
// row, so it goes again unless the show is frozen or a new speed is to be told.
constexpr std::chrono::seconds kDemoNamedFor{3};

// The characters of UTF-8 `text`, one a cell.
std::u32string codePoints(std::string_view text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < text.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points += c;
    i += static_cast<std::size_t>(length);
  }
  return points;
}

// The caption for a terminal that shows only ASCII: the few other characters it
// uses, spelt out.
std::string asciiCaption(std::string_view text) {
  constexpr std::pair<std::string_view, std::string_view> kSpelt[] = {
      {"\u221e\u00d7", "max"}, {"\u2014", "-"},   {"\u00b7", "-"},
      {"\u00d7", "x"},         {"\u00f6", "o"},   {"\u00bd", "1/2"},
      {"\u00bc", "1/4"},       {"\u215b", "1/8"}, {"\u221e", "max"},
  };
  std::string ascii(text);
  for (const auto& [from, to] : kSpelt) {
    for (std::size_t at; (at = ascii.find(from)) != std::string::npos;)
      ascii.replace(at, from.size(), to);
  }
  return ascii;
}

class TerminalDisplay final : public Display, private WaitPort {
 public:
  TerminalDisplay(const Screen& screen, std::unique_ptr<TerminalSession> session, ColourDepth depth,
                  CharacterSet characters)
      : screen_(screen),
        session_(std::move(session)),
        characters_(characters),
        composer_(characters),
        encoder_(depth),
        pacing_(kTerminalFrameInterval) {
    refit();
  }
  ~TerminalDisplay() override { close(); }

  UserRequest waitUntil(ShowClock::time_point deadline) override {
    dropDemoNameIfDue();
    // Woken when the demonstration's name is to go; the caller waits on.
    return pacing_.waitUntil(demoNamedUntil_ ? std::min(deadline, *demoNamedUntil_) : deadline,
                             *this);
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
  void updateStatusLine();
  void dropDemoNameIfDue();
  void redrawOnResize();

  const Screen& screen_;
  std::unique_ptr<TerminalSession> session_;
  CharacterSet characters_;
  CellComposer composer_;
  CellEncoder encoder_;
  FramePacing pacing_;
  RequestQueue requests_;
  std::u32string statusLine_;
  ShowStatus status_;
  std::optional<ShowClock::time_point> demoNamedUntil_;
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
  const std::u32string text = U" " + statusLine_ + U" ";
  const int row = grid.rows - 1;
  // Over the picture's last row, from its left edge; further left where it would not
  // fit there.
  const int length = static_cast<int>(text.size());
  const int left = fitScreen(grid.columns, grid.rows, screen_.mode(), screen_.columns()).left;
  const int start = std::max(0, std::min(left, grid.columns - length));
  for (int i = 0; i < length && start + i < grid.columns; ++i) {
    const int column = start + i;
    Cell& cell = grid.at(column, row);
    cell.kind = CellKind::Text;
    cell.ch = text[i];
    cell.upper = kStatusPaper;
    cell.lower = kStatusInk;
  }
}

void TerminalDisplay::showStatus(const ShowStatus& status) {
  // Standard error is mostly this very terminal: written there only when it is not.
  if (bringsNewCountLength(status_, status) && !::isatty(STDERR_FILENO))
    std::cerr << "mathgallery: " << speedText(*status.newCountLength) << "\n";
  if (status.demo != status_.demo) demoNamedUntil_ = ShowClock::now() + kDemoNamedFor;
  status_ = status;
  updateStatusLine();
}

void TerminalDisplay::updateStatusLine() {
  const bool named = demoNamedUntil_ || status_.frozen || status_.newCountLength;
  const std::string caption = named ? namedCaption(status_) : std::string();
  statusLine_ = codePoints(characters_ == CharacterSet::Ascii ? asciiCaption(caption) : caption);
  ++redraws_;  // shown with the next frame
}

void TerminalDisplay::dropDemoNameIfDue() {
  if (!demoNamedUntil_ || ShowClock::now() < *demoNamedUntil_) return;
  demoNamedUntil_.reset();
  updateStatusLine();
}

void TerminalDisplay::redrawOnResize() {
  if (!session_->takeResized()) return;
  refit();
  draw();
}

void TerminalDisplay::showFault(bool prompt) {
  draw();
  if (!prompt || !session_->hasKeyboard()) return;
  const ShowClock::time_point end = ShowClock::now() + kFaultPromptDelay;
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
