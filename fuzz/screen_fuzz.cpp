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
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "numbers/numerics.h"
#include "screen/font.h"
#include "screen/screen.h"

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
class Listener : public mg::ShowListener {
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

// The checks run after every operation, so they are kept out of the coverage the
// fuzzer steers by (and out of its comparison tracing, which would slow them most).
// (gcc, which builds the corpus replay, has no coverage to keep them out of.)
#if defined(__clang__)
#define NO_COVERAGE __attribute__((no_sanitize("coverage", "address", "undefined")))
#else
#define NO_COVERAGE __attribute__((no_sanitize("address", "undefined")))
#endif

// The screen as it was before an operation. Kept from step to step, so copying it
// allocates nothing once the buffers have grown.
struct State {
  int mode = 0, colour = 0, columns = 0, width = 0, height = 0;
  mg::TextCursor cursor;
  std::vector<std::uint8_t> pixels;
  std::array<std::string, mg::kTextRows> text;
  std::array<std::vector<std::uint8_t>, mg::kTextRows> textColours;

  NO_COVERAGE void take(const mg::Screen& s) {
    mode = s.mode();
    colour = s.colour();
    columns = s.columns();
    width = s.width();
    height = s.height();
    cursor = s.cursor();
    pixels.assign(s.pixels().begin(), s.pixels().end());
    for (int r = 1; r <= mg::kTextRows; ++r) {
      text[r - 1].assign(s.textRow(r));
      textColours[r - 1].assign(s.textColours(r).begin(), s.textColours(r).end());
    }
  }
  bool sameShape(const mg::Screen& s) const {
    return mode == s.mode() && columns == s.columns() && width == s.width() &&
           height == s.height() && pixels.size() == s.pixels().size();
  }
};

// Which text rows (bands of 8 pixel rows, with their text record) an operation
// changed; every row when the picture changed shape.
struct Changes {
  std::array<bool, mg::kTextRows> row{};
  bool any = false;
};

NO_COVERAGE Changes changesSince(const State& before, const mg::Screen& s) {
  Changes c;
  const bool reshaped = !before.sameShape(s);
  const std::size_t band = static_cast<std::size_t>(s.width()) * mg::kCellSize;
  for (int r = 0; r < mg::kTextRows; ++r) {
    c.row[r] =
        reshaped ||
        std::memcmp(before.pixels.data() + r * band, s.pixels().data() + r * band, band) != 0 ||
        before.text[r] != s.textRow(r + 1) || before.textColours[r] != s.textColours(r + 1);
    c.any = c.any || c.row[r];
  }
  return c;
}

NO_COVERAGE bool unchanged(const State& before, const mg::Screen& s) {
  return before.sameShape(s) && !changesSince(before, s).any && before.colour == s.colour() &&
         before.cursor.row == s.cursor().row && before.cursor.column == s.cursor().column;
}

bool validMode(int mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 7; }

int coloursOf(const mg::Screen& s) {
  return std::min(mg::Screen::modeInfo(s.mode(), s.columns()).colours, 16);
}

// One palette entry for each colour number of the mode, and rgb() reads it.
NO_COVERAGE void checkPalette(const mg::Screen& s) {
  const std::span<const mg::Rgb> palette = s.palette();
  EXPECT(static_cast<int>(palette.size()) == mg::Screen::modeInfo(s.mode(), s.columns()).colours,
         "mode %d: %zu palette entries", s.mode(), palette.size());
  for (int c = 0; c < coloursOf(s); ++c) EXPECT(s.rgb(c) == palette[c], "colour %d", c);
}

NO_COVERAGE void checkShape(const mg::Screen& s, const Changes& changes) {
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
  const int colours = coloursOf(s);
  EXPECT(s.colour() >= 0 && s.colour() < colours, "foreground %d in mode %d", s.colour(), s.mode());

  const mg::TextCursor c = s.cursor();
  EXPECT(c.row >= 1 && c.row <= mg::kTextRows, "cursor row %d", c.row);
  EXPECT(c.column >= 1 && c.column <= s.columns() + 1, "cursor column %d of %d", c.column,
         s.columns());
  const std::size_t band = static_cast<std::size_t>(s.width()) * mg::kCellSize;
  for (int r = 1; r <= mg::kTextRows; ++r) {
    EXPECT(s.textRow(r).size() == static_cast<std::size_t>(s.columns()), "row %d: %zu characters",
           r, s.textRow(r).size());
    EXPECT(s.textColours(r).size() == static_cast<std::size_t>(s.columns()), "row %d: %zu colours",
           r, s.textColours(r).size());
    if (!changes.row[r - 1]) continue;  // unchanged rows were checked when they changed
    const std::uint8_t* textColours = s.textColours(r).data();
    for (int c = 0; c < s.columns(); ++c)
      EXPECT(textColours[c] < colours, "row %d: text colour %d", r, textColours[c]);
    // Colour counts are powers of two: a pixel is in range when it has no higher bit.
    const std::uint8_t* pixels = s.pixels().data();
    std::uint8_t bits = 0;
    for (std::size_t i = (r - 1) * band; i < r * band; ++i) bits |= pixels[i];
    if ((bits & ~(colours - 1)) == 0) continue;
    for (std::size_t i = (r - 1) * band; i < r * band; ++i)
      EXPECT(pixels[i] < colours, "pixel %zu is %d in mode %d", i, pixels[i], s.mode());
  }
}

// Rows 1..24 hold no text and no picture, and the cursor is home.
NO_COVERAGE void checkCleared(const mg::Screen& s) {
  EXPECT(s.cursor().row == 1 && s.cursor().column == 1, "cursor %d,%d after a clear",
         s.cursor().row, s.cursor().column);
  for (int r = 1; r <= mg::kTextAreaRows; ++r) {
    EXPECT(s.textRow(r) == std::string(s.columns(), ' '), "row %d not blank after a clear", r);
    for (std::uint8_t colour : s.textColours(r))
      EXPECT(colour == 0, "row %d keeps a text colour after a clear", r);
  }
  const std::size_t area = static_cast<std::size_t>(s.width()) * mg::kTextAreaRows * mg::kCellSize;
  const std::size_t whole = s.mode() == 0 ? area : s.pixels().size();
  const std::uint8_t* pixels = s.pixels().data();
  std::uint8_t bits = 0;
  for (std::size_t i = 0; i < whole; ++i) bits |= pixels[i];
  EXPECT(bits == 0, "pixels lit after a clear in mode %d", s.mode());
}

// With nothing drawn since the last clear, the picture of rows 1..24 is the text
// record, each cell its character's glyph in the colour it was printed in.
NO_COVERAGE void checkPictureIsText(const mg::Screen& s, const Changes& changes) {
  for (int r = 1; r <= mg::kTextAreaRows; ++r) {
    if (!changes.row[r - 1]) continue;
    const char* row = s.textRow(r).data();
    const std::uint8_t* colours = s.textColours(r).data();
    const std::uint8_t* pixels = s.pixels().data();
    for (int c = 0; c < s.columns(); ++c) {
      const std::uint8_t* glyph = mg::glyph(row[c]).data();
      bool differs = false;
      for (int y = 0; y < mg::kCellSize; ++y) {
        const std::uint8_t* line = pixels + ((r - 1) * mg::kCellSize + y) * s.width();
        for (int x = 0; x < mg::kCellSize; ++x) {
          const int expected = (glyph[y] >> (7 - x)) & 1 ? colours[c] : 0;
          differs |= line[c * mg::kCellSize + x] != expected;
        }
      }
      if (!differs) continue;
      for (int y = 0; y < mg::kCellSize; ++y) {
        const std::uint8_t* line = pixels + ((r - 1) * mg::kCellSize + y) * s.width();
        for (int x = 0; x < mg::kCellSize; ++x) {
          const int expected = (glyph[y] >> (7 - x)) & 1 ? colours[c] : 0;
          const int actual = line[c * mg::kCellSize + x];
          EXPECT(actual == expected, "cell %d,%d ('%c' in %d): pixel %d,%d is %d, not %d", r, c + 1,
                 row[c], colours[c], c * mg::kCellSize + x, (r - 1) * mg::kCellSize + y, actual,
                 expected);
        }
      }
    }
  }
}

// Pixels that differ between two pictures of the same size, looked for only in the
// rows that changed.
NO_COVERAGE std::vector<std::size_t> changedPixels(const State& before, const mg::Screen& s,
                                                   const Changes& changes) {
  std::vector<std::size_t> changed;
  if (!before.sameShape(s)) return changed;
  const std::size_t band = static_cast<std::size_t>(s.width()) * mg::kCellSize;
  for (int r = 0; r < mg::kTextRows; ++r) {
    if (!changes.row[r]) continue;
    const std::uint8_t* was = before.pixels.data();
    const std::uint8_t* is = s.pixels().data();
    for (std::size_t i = r * band; i < (r + 1) * band; ++i)
      if (was[i] != is[i]) changed.push_back(i);
  }
  return changed;
}

bool printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

// A print item that fits on its row: its characters are where the screen says they
// landed, in the foreground colour, and (with ";") the cursor is just after them.
void checkPrintLanded(const mg::Screen& s, const Listener::Print& p, int colour) {
  const int length = static_cast<int>(p.text.size());
  // An empty item has no first character: it is reported where the cursor stood,
  // which may be just past the end of a full row.
  const int lastColumn = length == 0 ? s.columns() + 1 : s.columns();
  EXPECT(p.row >= 1 && p.row <= mg::kTextRows && p.column >= 1 && p.column <= lastColumn,
         "item \"%s\" printed at %d,%d", p.text.c_str(), p.row, p.column);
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
  Driver() {
    observers_.add(&listener_);
    Changes everything;
    everything.row.fill(true);
    checkShape(screen_, everything);
    checkPictureIsText(screen_, everything);
  }

  void step(Input& in) {
    before_.take(screen_);
    listener_.point.reset();
    listener_.points = 0;
    listener_.print.reset();
    switch (in.byte() % 9) {
      case 0:
        setMode(in);
        break;
      case 1:
        setWindow(in);
        break;
      case 2:
        setColour(in);
        break;
      case 3: {
        const Single x = in.single(), y = in.single();
        drawnSinceClear_ = true;
        attempt([&] { screen_.PlotPoint(x, y); });
        checkPoint();
        break;
      }
      case 4: {
        const Single x1 = in.single(), y1 = in.single(), x2 = in.single(), y2 = in.single();
        drawnSinceClear_ = true;
        attempt([&] { screen_.DrawLine(x1, y1, x2, y2); });
        checkLine();
        break;
      }
      case 5: {
        const std::string text = in.text();
        const Separator sep = in.separator();
        checkPrint(text, attempt([&] { screen_.PrintText(text, sep); }));
        break;
      }
      case 6: {
        const Single v = in.single();
        const Separator sep = in.separator();
        checkPrint(mg::NumberText(v) + " ", attempt([&] { screen_.PrintNumber(v, sep); }));
        break;
      }
      case 7: {
        const Double v = in.dbl();
        const Separator sep = in.separator();
        checkPrint(mg::NumberText(v) + " ", attempt([&] { screen_.PrintNumber(v, sep); }));
        break;
      }
      case 8:
        EXPECT(!attempt([&] { screen_.ClearScreen(); }), "ClearScreen raised a fault");
        drawnSinceClear_ = false;
        checkCleared(screen_);
        break;
    }
    const Changes changes = changesSince(before_, screen_);
    checkShape(screen_, changes);
    if (!drawnSinceClear_) checkPictureIsText(screen_, changes);
    checkPalette(screen_);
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

  void setMode(Input& in) {
    const int mode = kModes[in.byte() % kModes.size()];
    attempt([&] { screen_.SetMode(mode); });
    if (!validMode(mode) || mode == before_.mode) {
      EXPECT(unchanged(before_, screen_), "SetMode(%d) in mode %d changed the screen", mode,
             before_.mode);
      return;
    }
    EXPECT(screen_.mode() == mode, "SetMode(%d) left mode %d", mode, screen_.mode());
    const mg::ModeInfo info = mg::Screen::modeInfo(mode, before_.columns);
    EXPECT(screen_.colour() == info.defaultColour, "mode %d foreground %d, not %d", mode,
           screen_.colour(), info.defaultColour);
    if (mode == 0)
      EXPECT(screen_.columns() == (before_.columns == 40 ? 40 : 80),
             "mode 0 after %d columns has %d", before_.columns, screen_.columns());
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
    EXPECT(unchanged(before_, screen_), "SetWorldWindow changed the screen");
  }

  void setColour(Input& in) {
    const int colour = in.colour();
    const bool faulted = attempt([&] { screen_.SetColour(colour); });
    if (before_.mode != 7) return;
    if (colour >= 0 && colour <= 15) {
      EXPECT(!faulted && screen_.colour() == colour, "SetColour(%d) gave %d", colour,
             screen_.colour());
    } else {
      EXPECT(faulted, "SetColour(%d) accepted in mode 7", colour);
      EXPECT(screen_.colour() == before_.colour, "refused SetColour(%d) changed the colour",
             colour);
    }
  }

  NO_COVERAGE void checkPoint() {
    const std::vector<std::size_t> changed =
        changedPixels(before_, screen_, changesSince(before_, screen_));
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

  NO_COVERAGE void checkLine() {
    for (std::size_t i : changedPixels(before_, screen_, changesSince(before_, screen_)))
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

  mg::Observers observers_;
  mg::Screen screen_{observers_};
  Listener listener_;
  State before_;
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
