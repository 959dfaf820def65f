// A libFuzzer target for the screen model. The input bytes are read as a sequence of
// screen operations (mode changes, windows, colours, points and lines from far inside
// to far outside the window, print items of every length with every separator,
// clears); after every operation the model must still hold together:
//
// - the mode is one of 0, 1, 2, 7, with that mode's picture size and text grid;
// - the cursor is on row 1..25, column 1..columns + 1;
// - every text row has `columns()` characters and colours, every pixel and the
//   foreground are colour numbers of the mode;
// - a clear leaves rows 1..24 blank in both the text record and the picture;
// - while nothing has been drawn since the last clear, the picture is exactly the
//   text record rendered in its glyphs and colours;
// - a point changes at most one pixel and a line only pixels, both to the foreground;
// - a print item that fits on its row lands there as its text, the cursor after it;
// - equal window corners and mode 7 colours outside 0..15 are refused with a fault,
//   and a refused or repeated mode change leaves the screen as it was.
//
// Faults (mg::Fault) are the model's own answers and expected; anything else that
// escapes, any sanitizer report or a broken invariant is a finding.
//
// Input layout: one byte picks the operation (its value modulo 9); the operation's
// arguments follow. See Input below for how numbers and texts are read.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "frame/numerics.h"
#include "frame/screen.h"

namespace {

using mg::Double;
using mg::Separator;
using mg::Single;

// Break an invariant: say which and stop, so the fuzzer keeps the input.
#define EXPECT(condition, ...)                                          \
  do {                                                                  \
    if (!(condition)) {                                                 \
      std::fprintf(stderr, "screen_fuzz: broken: %s: ", #condition);    \
      std::fprintf(stderr, __VA_ARGS__);                                \
      std::fprintf(stderr, " (after operation %d)\n", operationNumber); \
      std::abort();                                                     \
    }                                                                   \
  } while (0)

int operationNumber = 0;

constexpr float kSingleMax = std::numeric_limits<Single>::max();
constexpr double kDoubleMax = std::numeric_limits<Double>::max();

// Values that matter to the window mapping, the clipping and the number text.
constexpr std::array<Single, 48> kSingles = {0.0f,
                                             -0.0f,
                                             1.0f,
                                             -1.0f,
                                             0.5f,
                                             20.0f,
                                             -20.0f,
                                             35.0f,
                                             -22.0f,
                                             15.0f,
                                             -15.0f,
                                             22.0f,
                                             1e30f,
                                             -1e30f,
                                             kSingleMax,
                                             -kSingleMax,
                                             1.17549435e-38f,
                                             1.4e-45f,
                                             -1.4e-45f,
                                             1e-30f,
                                             159.5f,
                                             319.0f,
                                             320.0f,
                                             639.0f,
                                             640.0f,
                                             199.0f,
                                             200.0f,
                                             0.1f,
                                             16777216.0f,
                                             2147483648.0f,
                                             -2147483648.0f,
                                             4294967296.0f,
                                             32767.5f,
                                             -32768.5f,
                                             1e10f,
                                             -1e10f,
                                             9.9999996f,
                                             12345678.0f,
                                             0.01234567f,
                                             1.5e-8f,
                                             1e7f,
                                             551.0f,
                                             1e-7f,
                                             9.5367431640625e-07f,
                                             1.00000012f,
                                             100.0f,
                                             -100.0f,
                                             0.49999997f};

constexpr std::array<Double, 24> kDoubles = {0.0,
                                             -0.0,
                                             1.0,
                                             -1.0,
                                             0.5,
                                             0.1,
                                             1e16,
                                             -1e16,
                                             1e300,
                                             -1e300,
                                             kDoubleMax,
                                             -kDoubleMax,
                                             2.2250738585072014e-308,
                                             4.9e-324,
                                             2251799813685248.5,
                                             9.999999999999999e22,
                                             123456789012345678.0,
                                             1e-5,
                                             -1e-300,
                                             3.141592653589793,
                                             1e15,
                                             999999999999999.9,
                                             0.3,
                                             1e100};

constexpr std::array<int, 12> kModes = {0, 1, 2, 7, -1,  3,
                                        4, 5, 6, 8, 255, std::numeric_limits<int>::min()};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return size_ == 0; }
  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  template <class Bits>
  Bits bits() {
    Bits b = 0;
    for (std::size_t i = 0; i < sizeof(Bits); ++i) b = static_cast<Bits>(b << 8 | byte());
    return b;
  }

  // A number: below 64 one of the values above; 64..191 a quarter step in -16..15.75,
  // mid-window; 192 and up, any finite bit pattern that follows.
  template <class T, std::size_t N>
  T number(const std::array<T, N>& table) {
    const std::uint8_t kind = byte();
    if (kind < 64) return table[kind % N];
    if (kind < 192) return static_cast<T>(kind - 128) / 4;
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    const T v = std::bit_cast<T>(bits<Bits>());
    return std::isfinite(v) ? v : T(0);
  }
  Single single() { return number(kSingles); }
  Double dbl() { return number(kDoubles); }

  // A colour number: -8..231, or an extreme.
  int colour() {
    const std::uint8_t b = byte();
    if (b < 240) return b - 8;
    return b % 2 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  }

  Separator separator() {
    switch (byte() % 3) {
      case 0:
        return Separator::Semicolon;
      case 1:
        return Separator::Zone;
      default:
        return Separator::NewLine;
    }
  }

  // A text of 0..200 characters: printable ones, or (odd kind byte) any bytes.
  std::string text() {
    const int length = byte() % 201;
    const bool anyBytes = byte() % 2 == 1;
    std::string s;
    for (int i = 0; i < length; ++i) {
      const std::uint8_t b = byte();
      s += static_cast<char>(anyBytes ? b : 32 + b % 95);
    }
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// What the screen reports of its own operations.
class Listener : public mg::ShowObserver {
 public:
  void pointPlotted(Single, Single, std::optional<mg::Pixel> pixel, int colour) override {
    point = pixel;
    pointColour = colour;
    ++points;
  }
  void printed(int row, int column, Separator separator, std::string_view text) override {
    print = Print{row, column, separator, std::string(text)};
  }

  struct Print {
    int row, column;
    Separator separator;
    std::string text;
  };
  std::optional<mg::Pixel> point;
  int pointColour = -1;
  int points = 0;
  std::optional<Print> print;
};

struct State {
  int mode, colour, columns, width, height;
  mg::TextCursor cursor;
  std::vector<std::uint8_t> pixels;
  std::vector<std::string> text;
};

State stateOf(const mg::Screen& s) {
  State st{s.mode(), s.colour(), s.columns(), s.width(), s.height(), s.cursor(), s.pixels(), {}};
  for (int r = 1; r <= mg::kTextRows; ++r) st.text.push_back(s.textRow(r));
  return st;
}

bool same(const State& a, const State& b) {
  return a.mode == b.mode && a.colour == b.colour && a.columns == b.columns && a.width == b.width &&
         a.height == b.height && a.cursor.row == b.cursor.row &&
         a.cursor.column == b.cursor.column && a.pixels == b.pixels && a.text == b.text;
}

bool validMode(int mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 7; }

void checkShape(const mg::Screen& s) {
  EXPECT(validMode(s.mode()), "mode %d", s.mode());
  const mg::ModeInfo info = mg::Screen::modeInfo(s.mode(), s.columns());
  EXPECT(s.columns() == info.columns, "mode %d: %d columns, its mode says %d", s.mode(),
         s.columns(), info.columns);
  EXPECT(s.mode() != 0 || s.columns() == 40 || s.columns() == 80, "%d columns", s.columns());
  EXPECT(s.width() == info.width && s.height() == info.height, "mode %d: %d x %d", s.mode(),
         s.width(), s.height());
  EXPECT(s.height() == mg::kTextRows * mg::kCellSize, "height %d", s.height());
  EXPECT(s.mode() != 0 || s.width() == s.columns() * mg::kCellSize, "width %d", s.width());
  EXPECT(s.pixels().size() == static_cast<std::size_t>(s.width()) * s.height(), "%zu pixels",
         s.pixels().size());
  const int colours = std::min(info.colours, 16);
  EXPECT(s.colour() >= 0 && s.colour() < colours, "foreground %d in mode %d", s.colour(), s.mode());
  const auto bad = std::find_if(s.pixels().begin(), s.pixels().end(),
                                [&](std::uint8_t p) { return p >= colours; });
  EXPECT(bad == s.pixels().end(), "pixel %zu is %d in mode %d", bad - s.pixels().begin(), *bad,
         s.mode());

  const mg::TextCursor c = s.cursor();
  EXPECT(c.row >= 1 && c.row <= mg::kTextRows, "cursor row %d", c.row);
  EXPECT(c.column >= 1 && c.column <= s.columns() + 1, "cursor column %d of %d", c.column,
         s.columns());
  for (int r = 1; r <= mg::kTextRows; ++r) {
    EXPECT(s.textRow(r).size() == static_cast<std::size_t>(s.columns()), "row %d: %zu characters",
           r, s.textRow(r).size());
    EXPECT(s.textColours(r).size() == static_cast<std::size_t>(s.columns()), "row %d: %zu colours",
           r, s.textColours(r).size());
    for (std::uint8_t colour : s.textColours(r))
      EXPECT(colour < colours, "row %d: text colour %d", r, colour);
  }
}

// Rows 1..24 hold no text and no picture, and the cursor is home.
void checkCleared(const mg::Screen& s) {
  EXPECT(s.cursor().row == 1 && s.cursor().column == 1, "cursor %d,%d after a clear",
         s.cursor().row, s.cursor().column);
  for (int r = 1; r <= mg::kTextAreaRows; ++r) {
    EXPECT(s.textRow(r) == std::string(s.columns(), ' '), "row %d not blank after a clear", r);
    for (std::uint8_t colour : s.textColours(r))
      EXPECT(colour == 0, "row %d keeps a text colour after a clear", r);
  }
  const std::size_t area = static_cast<std::size_t>(s.width()) * mg::kTextAreaRows * mg::kCellSize;
  const std::size_t lit = static_cast<std::size_t>(
      std::count_if(s.pixels().begin(), s.pixels().begin() + area, [](auto p) { return p != 0; }));
  EXPECT(lit == 0, "%zu pixels of rows 1 to 24 lit after a clear", lit);
  if (s.mode() != 0) {
    EXPECT(std::all_of(s.pixels().begin(), s.pixels().end(), [](auto p) { return p == 0; }),
           "graphics mode %d not wholly cleared", s.mode());
  }
}

// With nothing drawn since the last clear, the picture of rows 1..24 is the text
// record, each cell its character's glyph in the colour it was printed in.
void checkPictureIsText(const mg::Screen& s) {
  for (int r = 1; r <= mg::kTextAreaRows; ++r) {
    const std::string& row = s.textRow(r);
    const std::vector<std::uint8_t>& colours = s.textColours(r);
    for (int c = 0; c < s.columns(); ++c) {
      const auto& glyph = mg::glyph(row[c]);
      for (int y = 0; y < mg::kCellSize; ++y) {
        for (int x = 0; x < mg::kCellSize; ++x) {
          const bool on = (glyph[y] >> (7 - x)) & 1;
          const int px = c * mg::kCellSize + x;
          const int py = (r - 1) * mg::kCellSize + y;
          const int expected = on ? colours[c] : 0;
          EXPECT(s.pixel(px, py) == expected, "cell %d,%d ('%c' in %d): pixel %d,%d is %d, not %d",
                 r, c + 1, row[c], colours[c], px, py, s.pixel(px, py), expected);
        }
      }
    }
  }
}

// Pixels that differ between two pictures of the same size.
std::vector<std::size_t> changedPixels(const std::vector<std::uint8_t>& before,
                                       const std::vector<std::uint8_t>& after) {
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (before[i] != after[i]) changed.push_back(i);
  return changed;
}

bool printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

// A print item that fits on its row: its characters are where the screen says they
// landed, in the foreground colour, and (with ";") the cursor is just after them.
void checkPrintLanded(const mg::Screen& s, const Listener::Print& p, int colour) {
  const int length = static_cast<int>(p.text.size());
  EXPECT(p.row >= 1 && p.row <= mg::kTextRows && p.column >= 1 && p.column <= s.columns(),
         "item printed at %d,%d", p.row, p.column);
  if (length == 0 || p.column + length - 1 > s.columns() || p.separator != Separator::Semicolon ||
      !printable(p.text))
    return;
  EXPECT(s.textRow(p.row).compare(p.column - 1, length, p.text) == 0,
         "\"%s\" printed at %d,%d, row reads \"%s\"", p.text.c_str(), p.row, p.column,
         s.textRow(p.row).c_str());
  for (int i = 0; i < length; ++i)
    EXPECT(s.textColours(p.row)[p.column - 1 + i] == colour, "cell %d,%d colour %d, not %d", p.row,
           p.column + i, s.textColours(p.row)[p.column - 1 + i], colour);
  EXPECT(s.cursor().row == p.row && s.cursor().column == p.column + length,
         "cursor %d,%d after \"%s\" at %d,%d", s.cursor().row, s.cursor().column, p.text.c_str(),
         p.row, p.column);
}

class Driver {
 public:
  Driver() { screen_.observers().add(&listener_); }

  void step(Input& in) {
    const State before = stateOf(screen_);
    listener_.point.reset();
    listener_.points = 0;
    listener_.print.reset();
    bool faulted = false;
    const int op = in.byte() % 9;
    switch (op) {
      case 0:
        setMode(in, before);
        break;
      case 1:
        setWindow(in);
        break;
      case 2:
        setColour(in, before);
        break;
      case 3: {
        const Single x = in.single(), y = in.single();
        drawnSinceClear_ = true;
        faulted = attempt([&] { screen_.PlotPoint(x, y); });
        checkPoint(before);
        break;
      }
      case 4: {
        const Single x1 = in.single(), y1 = in.single(), x2 = in.single(), y2 = in.single();
        drawnSinceClear_ = true;
        faulted = attempt([&] { screen_.DrawLine(x1, y1, x2, y2); });
        checkLine(before);
        break;
      }
      case 5: {
        const std::string text = in.text();
        const Separator sep = in.separator();
        faulted = attempt([&] { screen_.PrintText(text, sep); });
        checkPrint(text, faulted);
        break;
      }
      case 6: {
        const Single v = in.single();
        const Separator sep = in.separator();
        faulted = attempt([&] { screen_.PrintNumber(v, sep); });
        checkPrint(mg::NumberText(v) + " ", faulted);
        break;
      }
      case 7: {
        const Double v = in.dbl();
        const Separator sep = in.separator();
        faulted = attempt([&] { screen_.PrintNumber(v, sep); });
        checkPrint(mg::NumberText(v) + " ", faulted);
        break;
      }
      case 8:
        faulted = attempt([&] { screen_.ClearScreen(); });
        EXPECT(!faulted, "ClearScreen raised a fault");
        drawnSinceClear_ = false;
        checkCleared(screen_);
        break;
    }
    checkShape(screen_);
    if (!drawnSinceClear_) checkPictureIsText(screen_);
    for (int c = 0;
         c < std::min(mg::Screen::modeInfo(screen_.mode(), screen_.columns()).colours, 16); ++c)
      (void)screen_.rgb(c);
  }

 private:
  template <class Operation>
  bool attempt(Operation operation) {
    try {
      operation();
      return false;
    } catch (const mg::Fault&) {
      return true;
    }
  }

  void setMode(Input& in, const State& before) {
    const int mode = kModes[in.byte() % kModes.size()];
    attempt([&] { screen_.SetMode(mode); });
    if (!validMode(mode) || mode == before.mode) {
      EXPECT(same(before, stateOf(screen_)), "SetMode(%d) in mode %d changed the screen", mode,
             before.mode);
      return;
    }
    EXPECT(screen_.mode() == mode, "SetMode(%d) left mode %d", mode, screen_.mode());
    const mg::ModeInfo info = mg::Screen::modeInfo(mode, before.columns);
    EXPECT(screen_.colour() == info.defaultColour, "mode %d foreground %d, not %d", mode,
           screen_.colour(), info.defaultColour);
    if (mode == 0)
      EXPECT(screen_.columns() == (before.columns == 40 ? 40 : 80),
             "mode 0 after %d columns has %d", before.columns, screen_.columns());
    drawnSinceClear_ = false;
    checkCleared(screen_);
  }

  void setWindow(Input& in) {
    const std::uint8_t equal = in.byte();
    const Single x1 = in.single(), y1 = in.single();
    const Single x2 = equal & 1 ? x1 : in.single();
    const Single y2 = equal & 2 ? y1 : in.single();
    const bool faulted = attempt([&] { screen_.SetWorldWindow(x1, y1, x2, y2); });
    if (x1 == x2 || y1 == y2)
      EXPECT(faulted, "window (%g, %g)-(%g, %g) with equal corners accepted", x1, y1, x2, y2);
  }

  void setColour(Input& in, const State& before) {
    const int colour = in.colour();
    const bool faulted = attempt([&] { screen_.SetColour(colour); });
    if (before.mode != 7) return;
    if (colour >= 0 && colour <= 15) {
      EXPECT(!faulted && screen_.colour() == colour, "SetColour(%d) gave %d", colour,
             screen_.colour());
    } else {
      EXPECT(faulted, "SetColour(%d) accepted in mode 7", colour);
      EXPECT(screen_.colour() == before.colour, "refused SetColour(%d) changed the colour", colour);
    }
  }

  void checkPoint(const State& before) {
    const std::vector<std::size_t> changed = changedPixels(before.pixels, screen_.pixels());
    EXPECT(changed.size() <= 1, "a point changed %zu pixels", changed.size());
    for (std::size_t i : changed)
      EXPECT(screen_.pixels()[i] == screen_.colour(), "a point drew colour %d, foreground %d",
             screen_.pixels()[i], screen_.colour());
    if (listener_.points == 1 && listener_.point) {
      const mg::Pixel p = *listener_.point;
      EXPECT(p.column >= 0 && p.column < screen_.width() && p.row >= 0 && p.row < screen_.height(),
             "point reported at pixel %d,%d", p.column, p.row);
      EXPECT(screen_.pixel(p.column, p.row) == listener_.pointColour,
             "pixel %d,%d is %d after a point in colour %d", p.column, p.row,
             screen_.pixel(p.column, p.row), listener_.pointColour);
    }
  }

  void checkLine(const State& before) {
    for (std::size_t i : changedPixels(before.pixels, screen_.pixels()))
      EXPECT(screen_.pixels()[i] == screen_.colour(), "a line drew colour %d, foreground %d",
             screen_.pixels()[i], screen_.colour());
  }

  void checkPrint(const std::string& text, bool faulted) {
    EXPECT(!faulted, "printing raised a fault");
    if (!listener_.print) return;
    EXPECT(listener_.print->text == text, "printed \"%s\" reported as \"%s\"", text.c_str(),
           listener_.print->text.c_str());
    checkPrintLanded(screen_, *listener_.print, screen_.colour());
  }

  mg::Screen screen_;
  Listener listener_;
  bool drawnSinceClear_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Driver driver;
  operationNumber = 0;
  while (!in.empty() && operationNumber < 4096) {
    ++operationNumber;
    driver.step(in);
  }
  return 0;
}
