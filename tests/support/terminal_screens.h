// Screens for the terminal tests: a mode 7 (or text mode) screen drawn on by hand,
// its picture composed into cells, and a small terminal that plays the encoded bytes
// back so that a test can see what the terminal ends up showing.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/terminal/cell_picture.h"
#include "screen/font.h"
#include "screen/screen.h"

namespace mg::test {

// The colours the fake screen's palette gives its numbers 0, 15, 3 and 5.
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kCyan{0x55, 0xFF, 0xFF};
inline constexpr Rgb kMagenta{0xFF, 0x55, 0xFF};

// A mode 7 screen made by hand, drawn on as a demonstration would.
struct FakeScreen {
  int mode = 7;
  int width = 320;
  int height = 200;
  int columns = 40;
  std::vector<std::uint8_t> pixels;
  std::array<std::string, kTextRows> text;
  std::array<std::vector<std::uint8_t>, kTextRows> colours;

  explicit FakeScreen(int m = 7, int w = 320, int c = 40) : mode(m), width(w), columns(c) {
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int r = 0; r < kTextRows; ++r) {
      text[r] = std::string(columns, ' ');
      colours[r].assign(columns, 0);
    }
  }
  void plot(int x, int y, int colour) { pixels[y * width + x] = static_cast<std::uint8_t>(colour); }
  // Prints `s` at text row `row`, column `column` (both from 1), glyphs and all.
  void print(int row, int column, std::string_view s, int colour) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const int c = column - 1 + static_cast<int>(i);
      text[row - 1][c] = s[i];
      colours[row - 1][c] = static_cast<std::uint8_t>(colour);
      const auto& bits = glyph(s[i]);
      for (int y = 0; y < kCellSize; ++y) {
        for (int x = 0; x < kCellSize; ++x) {
          plot(c * kCellSize + x, (row - 1) * kCellSize + y, (bits[y] & (0x80 >> x)) ? colour : 0);
        }
      }
    }
  }
  ScreenView view() const {
    ScreenView v;
    v.mode = mode;
    v.width = width;
    v.height = height;
    v.columns = columns;
    v.pixels = pixels.data();
    for (int i = 0; i < kPaletteSize; ++i) v.palette[i] = Rgb{0, 0, static_cast<std::uint8_t>(i)};
    v.palette[0] = kBlack;
    v.palette[3] = kCyan;
    v.palette[5] = kMagenta;
    v.palette[15] = kWhite;
    for (int r = 0; r < kTextRows; ++r) {
      v.text[r] = text[r];
      v.textColours[r] = colours[r].data();
    }
    return v;
  }
};

// The picture of `view` on a terminal of `columns` x `rows` cells.
inline CellGrid composed(const ScreenView& view, int columns, int rows) {
  CellGrid grid;
  grid.resize(columns, rows);
  CellComposer().compose(view, grid);
  return grid;
}

// What a terminal shows in one cell.
struct Shown {
  std::string glyph;
  std::optional<Rgb> foreground;  // only where a glyph shows it
  std::optional<Rgb> background;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// A terminal that plays back the bytes the encoder sends: cursor moves, colours
// (true colour, or the 256 colours' indices of the colours above) and glyphs.
class PlaybackTerminal {
 public:
  PlaybackTerminal(int columns, int rows)
      : columns_(columns), cells_(static_cast<std::size_t>(columns) * rows, Shown{" ", {}, {}}) {}

  void play(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (!(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (const auto lead = static_cast<unsigned char>(bytes[i]); lead >= 0x80) {
        // One character of UTF-8: its first byte says how many bytes it takes.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        put(std::string(bytes.substr(i, length)));
        i += length;
      } else {
        put(std::string(1, bytes[i]));
        ++i;
      }
    }
  }
  const Shown& at(int column, int row) const { return cells_[row * columns_ + column]; }
  std::optional<Rgb> foreground, background;

 private:
  static std::vector<int> numbers(std::string_view s) {
    std::vector<int> n{0};
    for (char c : s) {
      if (c == ';') {
        n.push_back(0);
      } else {
        n.back() = n.back() * 10 + (c - '0');
      }
    }
    return n;
  }
  void control(std::string_view parameters, char command) {
    const std::vector<int> n = numbers(parameters);
    if (command == 'H') {
      row_ = n[0] - 1;
      column_ = n[1] - 1;
    } else if (command == 'C') {
      column_ += n[0];
    } else if (command == 'm') {
      for (std::size_t k = 0; k < n.size();) {
        if (n[k] == 0) {
          foreground.reset();
          background.reset();
          ++k;
        } else if (n[k + 1] == 2) {
          (n[k] == 38 ? foreground : background) =
              Rgb{std::uint8_t(n[k + 2]), std::uint8_t(n[k + 3]), std::uint8_t(n[k + 4])};
          k += 5;
        } else {
          // 256 colours: look the index up among the colours this test uses.
          const Rgb colours[] = {kBlack, kWhite, kCyan, kMagenta};
          for (Rgb c : colours) {
            if (nearestPaletteColour(c) == n[k + 2]) (n[k] == 38 ? foreground : background) = c;
          }
          k += 3;
        }
      }
    }
  }
  void put(const std::string& glyph) {
    ASSERT_LT(column_, columns_);
    Shown& cell = cells_[row_ * columns_ + column_];
    cell.glyph = glyph;
    cell.background = background;
    cell.foreground = glyph == " " ? std::nullopt : foreground;
    ++column_;
  }

  int columns_;
  std::vector<Shown> cells_;
  int column_ = 0;
  int row_ = 0;
};

// The last row a terminal of `columns` x `rows` shows after the display wrote `out`,
// played from the screen's first clearing on (the take-over before it is no cell).
inline std::string lastRowShown(std::string_view out, int columns, int rows) {
  const std::string_view cleared = "\x1b[2J";
  const std::size_t at = out.find(cleared);
  if (at == std::string_view::npos) return {};
  PlaybackTerminal terminal(columns, rows);
  terminal.play(out.substr(at + cleared.size()));
  std::string row;
  for (int column = 0; column < columns; ++column) row += terminal.at(column, rows - 1).glyph;
  return row;
}

}  // namespace mg::test
